#pragma once

#include <QLocale>
#include <QString>

namespace korvel {

class S;

// Brings the running application in line with an interface language: loads it into the message
// catalogue (which also sets QLocale's default), lays the application out right to left for Persian
// and installs Qt's own translations for its standard dialogs and context menus.
class AppLanguage {
public:
  static const S& apply(const QLocale& locale);
  static const S& apply(const QString& languageCode);

  // Keeps the application in the language of the global state: applies KorvelGlobal's appLocale now
  // and again whenever it changes. Calling it again replaces the earlier binding.
  static void followAppLocale();

  static Qt::LayoutDirection layoutDirectionFor(const QString& localeName);
  // The language whose Qt translations are installed now, or an empty text.
  static QString installedQtTranslation();
};

}  // namespace korvel
