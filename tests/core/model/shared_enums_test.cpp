/*
 * Checks the free functions around the model enums: their text and name forms, lookups from names
 * and stored codes with how each one fails, tag colours, currency names by language, display texts
 * and two small value records. Name lookups match case exactly. An unknown stored code either
 * throws or, for the rounding, backup-count and backup-period codes, falls back to one fixed
 * member. Currency names without a language argument follow the global app locale, so the test
 * that changes it restores the value it found, and the display-text test ends with English in
 * place again.
 */
#include "global/korvel_global.h"
#include "generated/l10n.h"
#include "model/backup_max_file_enum.h"
#include "model/backup_period_enum.h"
#include "model/color_tag_type.h"
#include "model/currency_enum.h"
#include "model/import_form_type.h"
#include "model/list_sort_type.h"
#include "model/operation_log_type.h"
#include "model/range_model.h"
#include "model/round_type.h"
#include "model/settlement_period_model.h"

#include <gtest/gtest.h>

using namespace korvel;

// A failing comparison of QString values prints through this overload, so gtest shows the text in
// quotes rather than raw object bytes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

TEST(SharedEnums, TextFormsAndNames)
{
    // enumText gives the qualified Type.member form, while enumName gives the bare member name,
    // with the trailing underscore of delete_ dropped.
    EXPECT_EQ(enumText(RoundType::up), "RoundType.up");
    EXPECT_EQ(enumText(CurrencyEnum::Rial), "CurrencyEnum.Rial");
    EXPECT_EQ(enumName(OperationLogType::delete_), "delete");
    EXPECT_EQ(enumName(OperationLogType::softDelete), "softDelete");
    // tryEnumByName returns an empty optional when nothing matches, whereas enumByName throws
    // std::invalid_argument; both compare case-sensitively, so "Pink" misses.
    EXPECT_EQ(tryEnumByName<ColorTagType>(u"pink"), ColorTagType::pink);
    EXPECT_FALSE(tryEnumByName<ColorTagType>(u"Pink"));
    EXPECT_THROW(enumByName<ImportFormType>(u""), std::invalid_argument);
    // mirosta maps to its upper-case legacy code and none maps to the empty string.
    EXPECT_EQ(importFormLegacyCode(ImportFormType::mirosta), "MIROSTA");
    EXPECT_EQ(importFormLegacyCode(ImportFormType::none), "");
}

TEST(SharedEnums, ConversionsFromStoredCodes)
{
    // 11 reads as CAD, while 12 and -1 throw UnimplementedCaseError instead of falling back to a
    // default currency.
    EXPECT_EQ(currencyFromValue(11), CurrencyEnum::CAD);
    EXPECT_THROW(currencyFromValue(12), UnimplementedCaseError);
    EXPECT_THROW(currencyFromValue(-1), UnimplementedCaseError);
    // Settlement periods are read from their lower-case names, and the match is case-sensitive, so
    // "Daily" throws.
    EXPECT_EQ(settlementPeriodFromValue("daily"), SettlementPeriodEnum::daily);
    EXPECT_EQ(settlementPeriodFromValue("monthly"), SettlementPeriodEnum::monthly);
    EXPECT_THROW(settlementPeriodFromValue("Daily"), UnimplementedCaseError);

    // Codes 1 to 3 map one to one and roundTypeValue inverts them; any other code, 0 or 99 here,
    // falls back to down, which is why the round trip is checked only for 1 to 3.
    const std::vector<std::pair<qint64, RoundType>> rounds{{1, RoundType::none}, {2, RoundType::up}, {3, RoundType::down},
                                                           {0, RoundType::down}, {99, RoundType::down}};
    for (const auto &[code, type] : rounds) {
        EXPECT_EQ(roundTypeFromCode(code), type) << code;
        if (code >= 1 && code <= 3)
            EXPECT_EQ(roundTypeValue(type), code);
    }
    // Counts of 1, 5 and 10 map to their members, and a count such as 3 that matches none falls
    // back to ten.
    const std::vector<std::pair<qint64, BackupMaxFileEnum>> counts{
        {1, BackupMaxFileEnum::one}, {5, BackupMaxFileEnum::five}, {10, BackupMaxFileEnum::ten}, {3, BackupMaxFileEnum::ten}};
    for (const auto &[count, max] : counts)
        EXPECT_EQ(backupMaxFileFromCount(count), max) << count;
    // Periods are read from a number of days: 1, 7 and 30 map to their members and 14 falls back
    // to daily; backupPeriodDays turns a member back into its day count.
    const std::vector<std::pair<qint64, BackupPeriodEnum>> days{
        {1, BackupPeriodEnum::daily}, {7, BackupPeriodEnum::weekly}, {30, BackupPeriodEnum::monthly}, {14, BackupPeriodEnum::daily}};
    for (const auto &[d, period] : days)
        EXPECT_EQ(backupPeriodFromDays(d), period) << d;
    EXPECT_EQ(backupPeriodDays(BackupPeriodEnum::monthly), 30);
}

TEST(SharedEnums, ColoursOfTheTags)
{
    // colorTagColor returns an optional colour that is empty for none, so it is asserted present
    // before its components are read; alpha must be fully opaque.
    const auto red = colorTagColor(ColorTagType::red);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->red(), 0xF0);
    EXPECT_EQ(red->green(), 0x44);
    EXPECT_EQ(red->blue(), 0x38);
    EXPECT_EQ(red->alpha(), 255);
    EXPECT_FALSE(colorTagColor(ColorTagType::none));
    // The hex form is upper case with a leading #.
    EXPECT_EQ(colorTagHexColor(ColorTagType::pink), QString("#DD2590"));
}

TEST(SharedEnums, CurrencyNamesFollowTheLiveLanguageForRialAndTomanOnly)
{
    // With an explicit language only Toman and Rial change their names; USD gives the same fixed
    // full name even when en is asked for, and short forms are symbols.
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::Toman, CurrencyForm::Full, "fa"), "تومان");
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::Toman, CurrencyForm::Full, "en"), "Tooman");
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::Rial, CurrencyForm::Full, "en"), "Rial");
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::USD, CurrencyForm::Full, "en"), "دلار");
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::USD, CurrencyForm::Short, "fa"), "$");
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::JPY, CurrencyForm::Short, "en"), "JP¥");

    // Without a language argument the name follows the global app locale, so the locale is
    // switched here and the previous value is put back so later tests are unaffected.
    KorvelGlobal *global = KorvelGlobal::instance();
    const QString before = global->appLocale();
    global->setAppLocale("en");
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::Toman), "Tooman");
    global->setAppLocale("fa");
    EXPECT_EQ(currencyLocalizedName(CurrencyEnum::Toman), "تومان");
    global->setAppLocale(before);
}

TEST(SharedEnums, DisplayTextsComeFromTheCatalogue)
{
    S::load(QStringLiteral("en"));
    EXPECT_EQ(colorTagText(ColorTagType::red), "Red");
    // A tag of none has an empty display text rather than a placeholder.
    EXPECT_EQ(colorTagText(ColorTagType::none), "");
    EXPECT_EQ(settlementPeriodText(SettlementPeriodEnum::daily), "Day");
    EXPECT_EQ(settlementPeriodText(SettlementPeriodEnum::monthly), "Month");
    EXPECT_EQ(roundTypeText(RoundType::none), "No rounding");
    EXPECT_EQ(roundTypeText(RoundType::down), "Rounding down");
    EXPECT_EQ(listSortText(ListSortType::date), "Date");
    EXPECT_EQ(backupPeriodText(BackupPeriodEnum::weekly), "Weekly");

    S::load(QStringLiteral("fa"));
    // In the other language the rounding text must differ from the English one yet not be empty,
    // which catches an untranslated or missing entry; English is put back afterwards for later
    // tests.
    EXPECT_NE(roundTypeText(RoundType::up), "Rounding up");
    EXPECT_FALSE(roundTypeText(RoundType::up).isEmpty());
    S::load(QStringLiteral("en"));
}

TEST(SmallRecords, SettlementPeriodAndRange)
{
    // copyWith replaces only the period count and keeps the type, so 3 monthly becomes 45 monthly.
    const SettlementPeriodModel monthly{3, SettlementPeriodEnum::monthly};
    const auto changed = monthly.copyWith(45);
    EXPECT_EQ(changed.period, 45);
    EXPECT_EQ(changed.type, SettlementPeriodEnum::monthly);

    // A missing bound leaves that side open and a given bound is inclusive: 100 is inside and
    // 100.5 is not, and setting from to 10 then excludes 9.99.
    RangeModel<double> amount{std::nullopt, 100.0};
    EXPECT_TRUE(amount.contains(-5));
    EXPECT_TRUE(amount.contains(100));
    EXPECT_FALSE(amount.contains(100.5));
    amount.from = 10;
    EXPECT_FALSE(amount.contains(9.99));
    // A default-built range has neither bound and reports itself open.
    EXPECT_TRUE(RangeModel<qint64>{}.isOpen());
}
