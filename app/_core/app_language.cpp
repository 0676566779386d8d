/*
 * Applies an interface language to the running application: the message catalogue is loaded first,
 * and the locale it ends up on, not the requested code, drives the rest. The short form of that
 * locale picks Qt's own translation file, and the full name picks the layout direction.
 * installQtTranslation keeps the one installed translator and its language in a function-local
 * static. followAppLocale ties this to KorvelGlobal's appLocale through a single stored
 * connection.
 */
#include "_core/app_language.h"

#include "global/korvel_global.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace korvel {

namespace {

struct QtTranslation {
  std::unique_ptr<QTranslator> translator;
  QString language;
};

// Lives until the process ends; installedQtTranslation reads the language from here.
QtTranslation& qtTranslation() {
  static QtTranslation t;
  return t;
}

// Qt ships "qtbase_<language>.qm" beside its libraries; English needs none.
void installQtTranslation(const QString& language) {
  QtTranslation& current = qtTranslation();
  // Same language again is a no-op, so repeated applies do not reload the file.
  if (current.language == language) return;
  if (current.translator) {
    QCoreApplication::removeTranslator(current.translator.get());
    current.translator.reset();
    current.language.clear();
  }
  // The old translator is already removed here, so English or a missing application instance
  // leaves none installed and an empty language.
  if (language == u"en" || !QCoreApplication::instance()) return;
  auto translator = std::make_unique<QTranslator>();
  // A file that fails to load leaves no translator and an empty language.
  if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  QCoreApplication::installTranslator(translator.get());
  current.translator = std::move(translator);
  current.language = language;
}

}  // namespace

Qt::LayoutDirection AppLanguage::layoutDirectionFor(const QString& localeName) {
  return intl::shortLocale(localeName) == u"fa" ? Qt::RightToLeft : Qt::LeftToRight;
}

const S& AppLanguage::apply(const QLocale& locale) { return apply(S::localeNameOf(locale)); }

const S& AppLanguage::apply(const QString& languageCode) {
  const S& s = S::load(languageCode);
  // Read back from the catalogue, so a code it falls back from still gets matching Qt texts and
  // direction.
  const QString name = intl::currentLocaleName();
  installQtTranslation(intl::shortLocale(name));
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setLayoutDirection(layoutDirectionFor(name));
  return s;
}

void AppLanguage::followAppLocale() {
  // Static, so each call disconnects the previous binding before making a new one and applies
  // never stack.
  static QMetaObject::Connection binding;
  QObject::disconnect(binding);
  KorvelGlobal* global = KorvelGlobal::instance();
  binding = QObject::connect(global, &KorvelGlobal::appLocaleChanged, global,
                             [](const QString& language) { apply(language); });
  apply(global->appLocale());
}

QString AppLanguage::installedQtTranslation() { return qtTranslation().language; }

}  // namespace korvel
