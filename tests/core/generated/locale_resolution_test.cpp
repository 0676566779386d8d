// Loading a language and resolving a text in it, on catalogues of their own so that each case starts
// with nothing loaded.

#include "generated/intl/messages_all.h"
#include "generated/l10n.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace korvel::intl {
namespace {

// An unknown key records a failure and yields -1 rather than stopping the test.
int key(std::string_view k) {
  const int i = messageKeyIndex(k);
  EXPECT_GE(i, 0) << k;
  return i;
}

// The braced arguments are passed to resolve as a span over the initializer list.
QString text(MessageCatalogue& c, std::string_view k, std::initializer_list<QString> args = {}) {
  return c.resolve(key(k), std::span<const QString>(args.begin(), args.size()));
}

// A catalogue with nothing loaded gives each key's English text. Placeholder arguments "<0>",
// "<1>" are filled in, and neither a registry nor a locale name exists yet.
TEST(MessageCatalogueResolutionTest, BeforeAnyLoadEveryKeyAnswersItsEnglishText) {
  MessageCatalogue c;
  for (int i = 0; i < int(messageKeys().size()); ++i) {
    const Message* en = messagesEn().message(i);
    std::vector<QString> args;
    for (int a = 0; a < en->slotCount(); ++a) args.push_back(QStringLiteral("<%1>").arg(a));
    ASSERT_EQ(c.resolve(i, args), en->fill(args)) << messageKeys()[size_t(i)].key;
  }
  EXPECT_EQ(c.lookup(), nullptr);
  EXPECT_TRUE(c.currentLocaleName().isNull());
}

// Switching back and forth reuses the tables from messagesFa() and messagesEn() instead of
// building new ones.
TEST(MessageCatalogueResolutionTest, SwitchingLanguagesKeepsEachTableBuiltOnce) {
  MessageCatalogue c;
  c.load(QStringLiteral("fa"));
  EXPECT_EQ(text(c, "accept"), QStringLiteral("تایید"));
  c.load(QStringLiteral("en"));
  EXPECT_EQ(text(c, "accept"), QStringLiteral("Accept"));
  c.load(QStringLiteral("fa"));
  EXPECT_EQ(text(c, "accept"), QStringLiteral("تایید"));
  // The registered tables are the ones built at first use, not new ones.
  EXPECT_EQ(c.lookup()->lookupFor(QStringLiteral("fa")), &messagesFa());
  EXPECT_EQ(c.lookup()->lookupFor(QStringLiteral("en")), &messagesEn());
  EXPECT_EQ(findExact(QStringLiteral("fa")), &messagesFa());
}

// "fa-ir" is stored in canonical form, but only its language table "fa" is registered. The full
// name is what resolution caches.
TEST(MessageCatalogueResolutionTest, CountryLocaleRegistersItsLanguageAndStaysCurrentByFullName) {
  MessageCatalogue c;
  EXPECT_EQ(c.load(QStringLiteral("fa-ir")), QStringLiteral("fa_IR"));
  EXPECT_EQ(c.currentLocaleName(), QStringLiteral("fa_IR"));
  EXPECT_TRUE(c.lookup()->localeExists(QStringLiteral("fa")));
  EXPECT_FALSE(c.lookup()->localeExists(QStringLiteral("en")));
  EXPECT_EQ(text(c, "selected", {QStringLiteral("3")}), QStringLiteral("3 مورد انتخاب شده"));
  EXPECT_EQ(c.lookup()->cachedName(), QStringLiteral("fa_IR"));
}

// initializeMessages reports false and creates no registry for a language with no table. load
// still accepts "de" and makes it current.
TEST(MessageCatalogueResolutionTest, UnsupportedLanguageLoadsButAnswersEnglish) {
  MessageCatalogue c;
  EXPECT_FALSE(c.initializeMessages(QStringLiteral("de")));
  EXPECT_EQ(c.lookup(), nullptr);  // nothing registered, not even an empty registry
  EXPECT_EQ(c.load(QStringLiteral("de")), QStringLiteral("de"));
  EXPECT_EQ(c.currentLocaleName(), QStringLiteral("de"));
  EXPECT_EQ(text(c, "accept"), QStringLiteral("Accept"));
  // After a real language was registered, de still finds no table of its own.
  c.load(QStringLiteral("fa"));
  c.load(QStringLiteral("de"));
  EXPECT_EQ(text(c, "accept"), QStringLiteral("Accept"));
}

// A hand-built table holds only "accept". "de_AT" finds it through its language part, and
// "selected", absent there, is filled from English with its argument.
TEST(MessageCatalogueResolutionTest, KeyMissingFromTheCurrentTableFallsBackToEnglishWithArguments) {
  const int sel = key("selected");
  std::vector<std::optional<Message>> partial(messageKeys().size());
  partial[size_t(key("accept"))] = Message({QStringLiteral("Annehmen")}, {});
  const MessageLookup german(QStringLiteral("de"), std::move(partial));

  MessageCatalogue c;
  c.ensureLookup().addLocale(QStringLiteral("de"), &german);
  c.setCurrentLocaleName(QStringLiteral("de_AT"));  // resolved to "de" by its language part
  EXPECT_EQ(text(c, "accept"), QStringLiteral("Annehmen"));
  const QString args[] = {QStringLiteral("7")};
  EXPECT_EQ(c.resolve(sel, args), QStringLiteral("7 items selected"));
}

// The replacement "selected" has two slots but is given one argument, so resolve uses the English
// text instead.
TEST(MessageCatalogueResolutionTest, MessageWhoseSlotsDoNotFitTheArgumentsFallsBackToEnglish) {
  std::vector<std::optional<Message>> broken(messageKeys().size());
  broken[size_t(key("selected"))] = Message({QString(), QStringLiteral(" / "), QString()}, {0, 1});
  const MessageLookup table(QStringLiteral("xx"), std::move(broken));
  MessageCatalogue c;
  c.ensureLookup().addLocale(QStringLiteral("xx"), &table);
  c.setCurrentLocaleName(QStringLiteral("xx"));
  EXPECT_EQ(text(c, "selected", {QStringLiteral("2")}), QStringLiteral("2 items selected"));
}

// Resolving "fa" with no table registered caches that miss. Registering "fa" must clear the cached
// name, or "accept" would stay English.
TEST(MessageCatalogueResolutionTest, RegisteringTheCachedNameDropsTheStaleCacheEntry) {
  MessageCatalogue c;
  c.load(QStringLiteral("en"));
  // Asked for Persian before its table was registered: the cache remembers "fa" → no table.
  c.setCurrentLocaleName(QStringLiteral("fa"));
  EXPECT_EQ(text(c, "accept"), QStringLiteral("Accept"));
  EXPECT_EQ(c.lookup()->cachedName(), QStringLiteral("fa"));
  EXPECT_TRUE(c.initializeMessages(QStringLiteral("fa")));
  EXPECT_FALSE(c.lookup()->cachedName().has_value());
  EXPECT_EQ(text(c, "accept"), QStringLiteral("تایید"));
}

// An input name, its expected canonical form and its expected language part.
struct NameCase {
  const char* name;
  const char* canonical;
  const char* language;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class LocaleNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LocaleNameTest, CanonicalFormAndLanguagePart) {
  const NameCase& c = GetParam();
  EXPECT_EQ(canonicalizedLocale(QString::fromUtf8(c.name)), QString::fromUtf8(c.canonical));
  EXPECT_EQ(shortLocale(QString::fromUtf8(c.name)), QString::fromUtf8(c.language));
}

// Canonical form turns '-' into '_' and upper-cases a two-letter country ("EN-gb" to "EN_GB"). The
// language part keeps its case there, while shortLocale lower-cases it; "zh-Hant" keeps its
// script's case, and "de_" keeps its trailing underscore.
INSTANTIATE_TEST_SUITE_P(Names, LocaleNameTest,
                         ::testing::Values(NameCase{"fa-ir", "fa_IR", "fa"}, NameCase{"fa_IR", "fa_IR", "fa"},
                                           NameCase{"fa", "fa", "fa"}, NameCase{"en", "en", "en"},
                                           NameCase{"EN", "EN", "en"}, NameCase{"EN-gb", "EN_GB", "en"},
                                           NameCase{"fil-ph", "fil_PH", "fil"},
                                           NameCase{"zh-Hant", "zh_Hant", "zh"},
                                           NameCase{"abcdef", "abcdef", "abcdef"},
                                           NameCase{"de_", "de_", "de"}));

// verifiedLocale tries the name as given, then its canonical form, then its language part. It
// returns the first one the predicate knows, or nothing when none is known.
TEST(LocaleNameTest, VerifiedLocaleTriesNameThenCanonicalThenLanguage) {
  const auto known = [](std::initializer_list<const char*> names) {
    QStringList l;
    for (auto n : names) l << QString::fromUtf8(n);
    return [l](const QString& n) { return l.contains(n); };
  };
  EXPECT_EQ(verifiedLocale(QStringLiteral("fa-ir"), known({"fa-ir", "fa_IR", "fa"})), QStringLiteral("fa-ir"));
  EXPECT_EQ(verifiedLocale(QStringLiteral("fa-ir"), known({"fa_IR", "fa"})), QStringLiteral("fa_IR"));
  EXPECT_EQ(verifiedLocale(QStringLiteral("FA-ir"), known({"fa"})), QStringLiteral("fa"));
  EXPECT_FALSE(verifiedLocale(QStringLiteral("de_DE"), known({"en", "fa"})).has_value());
  // Generated tables are found by the language part, while messagesExistFor accepts only an exact
  // table name.
  EXPECT_EQ(findGeneratedMessagesFor(QStringLiteral("fa_AF")), &messagesFa());
  EXPECT_EQ(findGeneratedMessagesFor(QStringLiteral("ar")), nullptr);
  EXPECT_FALSE(messagesExistFor(QStringLiteral("en_US")));  // exact names only
}

// Support depends only on the language, so any country of English or Persian passes. The list
// holds English first, then Persian.
TEST(AppLocalizationDelegateTest, SupportsEnglishAndPersianWhateverTheCountry) {
  struct Case {
    const char* locale;
    bool supported;
  };
  for (const Case& c : {Case{"fa_AF", true}, Case{"en_GB", true}, Case{"fa", true}, Case{"en", true},
                        Case{"ar", false}, Case{"de_DE", false}})
    EXPECT_EQ(AppLocalizationDelegate::isSupported(QLocale(QString::fromUtf8(c.locale))), c.supported) << c.locale;
  EXPECT_FALSE(AppLocalizationDelegate().shouldReload(AppLocalizationDelegate()));
  const auto supported = AppLocalizationDelegate::supportedLocales();
  ASSERT_EQ(supported.size(), 2);
  EXPECT_EQ(supported[0].language(), QLocale::English);
  EXPECT_EQ(supported[1].language(), QLocale::Persian);
}

// The country is dropped when it is the language's default (fa_IR gives "fa", en_US gives "en")
// and kept otherwise (fa_AF, en_GB).
TEST(AppLocalizationDelegateTest, LocaleNamesKeepOnlyACountryThatIsNotTheLanguageDefault) {
  EXPECT_EQ(S::localeNameOf(QLocale(QLocale::Persian)), QStringLiteral("fa"));
  EXPECT_EQ(S::localeNameOf(QLocale(QStringLiteral("fa_IR"))), QStringLiteral("fa"));
  EXPECT_EQ(S::localeNameOf(QLocale(QStringLiteral("fa_AF"))), QStringLiteral("fa_AF"));
  EXPECT_EQ(S::localeNameOf(QLocale(QStringLiteral("en_GB"))), QStringLiteral("en_GB"));
  EXPECT_EQ(S::localeNameOf(QLocale(QStringLiteral("en_US"))), QStringLiteral("en"));
  EXPECT_EQ(S::localeNameOf(QLocale(QStringLiteral("de"))), QStringLiteral("de"));
}

}  // namespace
}  // namespace korvel::intl
