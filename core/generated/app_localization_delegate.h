#pragma once

#include <QLocale>

namespace korvel {

class S;

// Tells the root view which languages the catalogue serves and loads one of them.
class AppLocalizationDelegate {
public:
  // The catalogue's languages, English and Persian, by language code alone.
  static QList<QLocale> supportedLocales();
  // True for any locale whose language is English or Persian, whatever its country or script.
  static bool isSupported(const QLocale& locale);
  const S& load(const QLocale& locale) const;
  // A new delegate object is no reason to reload; a change of locale is.
  bool shouldReload(const AppLocalizationDelegate&) const { return false; }
};

}  // namespace korvel
