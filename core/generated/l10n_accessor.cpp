#include "generated/l10n.h"

#include "generated/intl/messages_all.h"

namespace korvel {

namespace {
const S* g_current = nullptr;
}

const S& S::current() {
  // The accessor holds no state: before the first load it answers the English texts, which is what
  // every member falls back to while no language is loaded.
  static const S accessor;
  return g_current ? *g_current : accessor;
}

bool S::isLoaded() { return g_current != nullptr; }

QString S::localeNameOf(const QLocale& locale) {
  if (locale.language() == QLocale::C) return QStringLiteral("en");
  const QString language = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
  // QLocale always carries a territory (QLocale("fa") is fa_IR), so a locale in its language's
  // default territory is taken as the language alone, the form the root view hands over.
  const QLocale languageOnly(locale.language());
  if (locale.territory() == QLocale::AnyTerritory || locale.territory() == languageOnly.territory())
    return language;
  return language + u'_' + QLocale::territoryToCode(locale.territory());
}

const S& S::load(const QLocale& locale) { return load(localeNameOf(locale)); }

const S& S::load(const QString& localeName) {
  QString name = localeName;
  // A country code that is present but empty ("fa_") counts as none.
  if (name.endsWith(u'_') || name.endsWith(u'-')) name.chop(1);
  const QString canonical = intl::MessageCatalogue::process().load(name);
  // Number and date formatters made without an explicit locale follow the interface language.
  QLocale::setDefault(QLocale(canonical));
  static const S accessor;
  g_current = &accessor;
  return accessor;
}

QList<QLocale> AppLocalizationDelegate::supportedLocales() {
  return {QLocale(QLocale::English), QLocale(QLocale::Persian)};
}

bool AppLocalizationDelegate::isSupported(const QLocale& locale) {
  return locale.language() == QLocale::English || locale.language() == QLocale::Persian;
}

const S& AppLocalizationDelegate::load(const QLocale& locale) const { return S::load(locale); }

}  // namespace korvel
