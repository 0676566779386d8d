/*
 * Checks the KorvelUtils and DateTimeUtils helpers under the Asia/Tehran zone: day starts, Persian
 * normalising, comparison and sort keys, Jalali differences, number, price and colour text, width
 * classes and date texts. Most checks are value-parameterised suites that compare one call's
 * output with a literal. The sort-key test ties persianSortKey to persianCompare pair by pair and
 * through group_query::sortByIndex, so the two must change together. The last test runs initSP
 * inside a TempHome before setting the app locale, because the one-argument formatters follow that
 * locale.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "database/dao/group_query_support.h"
#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "utils/date_time_utils.h"
#include "utils/korvel_utils.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {
// Epoch milliseconds of a wall-clock time in the process's local zone, so day starts are compared
// without hard-coded instants.
qint64 localMs(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toMSecsSinceEpoch();
}
// Left-to-right mark that the expected texts below put before negative numbers.
const QString kLrm = QStringLiteral("\u200E");
} // namespace

TEST(KorvelUtilsDayStart, DropsTheTimeOfDayInLocalTime)
{
    // Every expected day start depends on the system zone, so the suite stops here under any other
    // zone rather than report misleading failures.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Tehran"));
    EXPECT_EQ(KorvelUtils::get12OfDay(localMs(2024, 7, 28, 15, 30)), localMs(2024, 7, 28));
    EXPECT_EQ(KorvelUtils::get12OfDay(localMs(2024, 7, 28)), localMs(2024, 7, 28));
    // One millisecond before midnight still belongs to the previous local day.
    EXPECT_EQ(KorvelUtils::get12OfDay(localMs(2024, 7, 28) - 1), localMs(2024, 7, 27));
    // Before 1970 too.
    EXPECT_EQ(KorvelUtils::get12OfDay(localMs(1965, 1, 2, 23, 59)), localMs(1965, 1, 2));
    // Tehran kept summer time until 2022: on 21 March 2020 the clock jumped from 00:00 to 01:00,
    // so that day starts at 01:00 (+04:30).
    const qint64 dstDayStart = QDateTime(QDate(2020, 3, 21), QTime(1, 0), QTimeZone(16200)).toMSecsSinceEpoch();
    EXPECT_EQ(KorvelUtils::get12OfDay(localMs(2020, 3, 21, 12)), dstDayStart);
    // The epoch instant lies on 1 January 1970 local time.
    EXPECT_EQ(KorvelUtils::get12OfDay(0), localMs(1970, 1, 1));
}

TEST(KorvelUtilsPersian, NormalisesLettersSpacesAndJoiners)
{
    // Arabic yeh and kaf become their Persian forms, the inner run of spaces collapses to one, and
    // the outer spaces and the trailing zero-width non-joiner are dropped.
    EXPECT_EQ(KorvelUtils::normalizePersian(QStringLiteral("  عليرضا  كاظمي\u200C ")),
              QStringLiteral("علیرضا کاظمی"));
    // Hamza and madda alefs become plain alef, heh-with-yeh and teh marbuta become heh, and tab
    // and newline count as spaces that collapse to one.
    EXPECT_EQ(KorvelUtils::normalizePersian(QStringLiteral("أإآ ۀة\t\n x")), QStringLiteral("ااا هه x"));
}

// One comparison case: two UTF-8 texts and the expected sign of persianCompare(a, b).
struct CompareCase {
    const char *a;
    const char *b;
    int sign;
};

class PersianCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(PersianCompare, OrdersByTheAlphabetAndOthersByCodePoint)
{
    const CompareCase c = GetParam();
    const int r = KorvelUtils::persianCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
    // Only the sign is checked, so any magnitude passes; the swapped call must give the opposite
    // sign, and 0 for ties.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    const int reverse = KorvelUtils::persianCompare(QString::fromUtf8(c.b), QString::fromUtf8(c.a));
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
}

// For example, "آب" ties with "اب" because madda alef counts as plain alef, and "ا" sorts before
// "اا" because a prefix comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersianCompare,
    ::testing::Values(CompareCase{"آب", "اب", 0}, CompareCase{"ب", "ا", 1}, CompareCase{"ی", "ه", 1},
                      CompareCase{"ا", "اا", -1},
                      // پ follows ب in the Persian alphabet though its code point is far higher.
                      CompareCase{"پ", "ت", -1}, CompareCase{"گ", "ل", -1}, CompareCase{"ک", "گ", -1},
                      CompareCase{"كتاب", "کتاب", 0},
                      // Latin names sort among themselves; everything outside the alphabet comes first.
                      CompareCase{"abc", "xyz", -1}, CompareCase{"Ali", "Bob", -1}, CompareCase{"abc", "abc", 0},
                      CompareCase{"12", "9", -1}, CompareCase{"zebra", "الف", -1}, CompareCase{"", "a", -1}));

namespace {
// Reduces a comparison result to -1, 0 or 1.
int signOf(int r)
{
    return (r > 0) - (r < 0);
}
// Orders two texts by comparing their UTF-32 sort keys lexicographically, giving the same -1, 0 or
// 1 scale as signOf.
int keySign(const QString &a, const QString &b)
{
    const std::u32string x = KorvelUtils::persianSortKey(a);
    const std::u32string y = KorvelUtils::persianSortKey(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}
} // namespace

// The sort key must order every pair as the comparison does, ties included: the list sorts by
// keys and must show the same order the comparison gave.
TEST(PersianSortKey, OrdersEveryPairAsTheComparison)
{
    // Edge cases: an empty text, a lone space or joiner, several Unicode spaces, ASCII, Persian
    // and Arabic-Indic digits, Arabic letter variants, an emoji outside the BMP and U+FFFF.
    const QStringList tricky = {
        QString(), QStringLiteral(" "), QStringLiteral("\u200C"), QStringLiteral("a"), QStringLiteral("A"),
        QStringLiteral("a "), QStringLiteral(" a"), QStringLiteral("a  b"), QStringLiteral("a b"),
        QStringLiteral("a\u200C b"), QStringLiteral("a \u200C b"), QStringLiteral("a\tb"), QStringLiteral("a\u00A0b"),
        QStringLiteral("a\u2003b"), QStringLiteral("a\u3000b"), QStringLiteral("a\u2028b"), QStringLiteral("a\u0085b"),
        QStringLiteral("12"), QStringLiteral("9"), QStringLiteral("۱۲"), QStringLiteral("١٢"), QStringLiteral("آب"),
        QStringLiteral("اب"), QStringLiteral("أب"), QStringLiteral("إب"), QStringLiteral("ب"), QStringLiteral("پ"),
        QStringLiteral("ت"), QStringLiteral("كتاب"), QStringLiteral("کتاب"), QStringLiteral("کتاب\u200Cها"),
        QStringLiteral("کتابها"), QStringLiteral("خانهٔ"), QStringLiteral("خانۀ"), QStringLiteral("خانه"),
        QStringLiteral("خانة"), QStringLiteral("علي"), QStringLiteral("علی"), QStringLiteral("على"),
        QStringLiteral("  عليرضا  كاظمي\u200C "), QStringLiteral("علیرضا کاظمی"), QStringLiteral("zebra"),
        QStringLiteral("الف"), QStringLiteral("ی"), QStringLiteral("ه"), QStringLiteral("و"), QStringLiteral("😀"),
        QStringLiteral("a😀"), QStringLiteral("a\uFFFF"), QStringLiteral("گروه ۱"), QStringLiteral("گروه 1"),
        QStringLiteral("گروه\u200C۱"), QStringLiteral("Group 10"), QStringLiteral("Group 9")};
    // Every ordered pair, each text against itself included: 54 × 54 = 2,916 checks.
    for (const QString &a : tricky)
        for (const QString &b : tricky)
            EXPECT_EQ(keySign(a, b), signOf(KorvelUtils::persianCompare(a, b))) << a.toStdString() << " | " << b.toStdString();

    // Random texts over letters, their Arabic forms, digits, Latin, spaces and joiners, short
    // enough to meet often with equal prefixes and ties.
    const std::u16string pool = u"اآأإبپتکكگیيىهۀةو ي\u200C\t\u00A0\u2009aZ09۰۹٠";
    // A fixed seed makes the random texts, and any failure they show, the same on every run.
    std::mt19937 rng(35);
    // Lengths run from 0 to 5, so empty texts occur too.
    std::uniform_int_distribution<int> length(0, 5);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::vector<QString> texts;
    for (int i = 0; i < 600; ++i) {
        QString t;
        for (int n = length(rng); n > 0; --n)
            t.append(QChar(pool[pick(rng)]));
        texts.push_back(t);
    }
    int ties = 0;
    // Only neighbouring pairs are compared: 599 checks over the 600 texts.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        const int expected = signOf(KorvelUtils::persianCompare(texts[i], texts[i + 1]));
        ties += expected == 0;
        ASSERT_EQ(keySign(texts[i], texts[i + 1]), expected)
            << texts[i].toStdString() << " | " << texts[i + 1].toStdString();
    }
    // Proves that some random pairs compared equal, so ties were checked as well as strict orders.
    EXPECT_GT(ties, 0);

    // The loader's index sort over both gives one order, whatever it does with ties.
    std::vector<QString> byCompare = texts;
    std::vector<QString> byKey = texts;
    // The predicates index texts, not the vector being sorted, so each index stands for a position
    // in the original list.
    group_query::sortByIndex(byCompare, true, [&](int a, int b) {
        return KorvelUtils::persianCompare(texts[std::size_t(a)], texts[std::size_t(b)]) < 0;
    });
    // Keys are made once, at the same indices as texts, so the key predicate looks each one up by
    // that index.
    std::vector<std::u32string> keys;
    for (const QString &t : texts)
        keys.push_back(KorvelUtils::persianSortKey(t));
    group_query::sortByIndex(byKey, true, [&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    // Equal results mean that tied texts also ended up in the same places under both predicates.
    EXPECT_EQ(byKey, byCompare);
    const auto before = [](const QString &a, const QString &b) { return KorvelUtils::persianCompare(a, b) < 0; };
    EXPECT_TRUE(std::is_sorted(byCompare.begin(), byCompare.end(), before));
    std::vector<QString> descending = texts;
    // Passing false sorts in descending order; the check reads the result backwards against the
    // ascending predicate.
    group_query::sortByIndex(descending, false, [&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend(), before));
    // Takes its argument by value and sorts the copy, so comparing the results checks that the
    // descending sort lost or duplicated nothing.
    const auto bag = [](std::vector<QString> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(bag(descending), bag(texts)) << "every text once";

    // Keys written one after another into one buffer are each the key made alone.
    std::u32string buffer = U"x";
    // The buffer starts with "x", so an append that cleared or overwrote it would fail the
    // substring check.
    for (const QString &t : texts) {
        // Offset where this text's key begins.
        const std::size_t from = buffer.size();
        KorvelUtils::appendPersianSortKey(t, buffer);
        ASSERT_EQ(buffer.substr(from), KorvelUtils::persianSortKey(t)) << t.toStdString();
    }
}

struct DifferenceCase {
    JalaliDate a;
    JalaliDate b;
    const char *text;
};

class JalaliDifference : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(JalaliDifference, CountsYearsMonthsAndDays)
{
    const DifferenceCase c = GetParam();
    EXPECT_EQ(KorvelUtils::calculateJalaliDifference(c.a, c.b), QString::fromUtf8(c.text));
    // Swapping the arguments must give the same text, so the difference has no direction.
    EXPECT_EQ(KorvelUtils::calculateJalaliDifference(c.b, c.a), QString::fromUtf8(c.text));
}

// Worked case: from 1400/1/31, one year reaches 1401/1/31, one month reaches 1401/2/31 and one day
// reaches 1401/3/1. The equal-dates case expects a Persian zero, while the others use ASCII
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, JalaliDifference,
    ::testing::Values(DifferenceCase{{1402, 12, 29}, {1403, 1, 1}, "1 روز"},
                      DifferenceCase{{1403, 12, 29}, {1404, 1, 1}, "2 روز"}, // Esfand 1403 has 30 days
                      DifferenceCase{{1403, 5, 7}, {1403, 5, 7}, "۰ روز"},
                      DifferenceCase{{1400, 1, 31}, {1401, 3, 1}, "1 سال و 1 ماه و 1 روز"},
                      DifferenceCase{{1400, 3, 10}, {1402, 3, 10}, "2 سال"},
                      DifferenceCase{{1402, 11, 15}, {1403, 2, 14}, "2 ماه و 30 روز"}));

struct NumberCase {
    double value;
    const char *language;
    QString text;
};

class DecimalFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DecimalFormat, AtMostTwoFractionDigitsInTheLanguagesDigits)
{
    const NumberCase c = GetParam();
    // The language is passed explicitly here, so the app locale plays no part.
    EXPECT_EQ(KorvelUtils::getDecimalFormat(c.value, QString::fromLatin1(c.language)), c.text);
}

// 0.125 and 1.005 are halfway cases that round to even, giving "0.12" and "1"; -0.001 rounds to
// "0" without a sign; "fa" uses Persian digits, the Arabic decimal separator and U+2212 for minus.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalFormat,
    ::testing::Values(NumberCase{12.5, "en", "12.5"}, NumberCase{12.0, "en", "12"},
                      NumberCase{-3, "en", kLrm + "-3"}, NumberCase{0.125, "en", "0.12"},
                      NumberCase{1.005, "en", "1"}, // 1.005 typed is exactly halfway: to even
                      NumberCase{1234567.891, "en", "1234567.89"}, NumberCase{0.1 + 0.2, "en", "0.3"},
                      NumberCase{-0.001, "en", "0"}, NumberCase{12.5, "fa", QStringLiteral("۱۲٫۵")},
                      NumberCase{-4, "fa", kLrm + QStringLiteral("\u200E\u2212۴")}));

struct PriceCase {
    double value;
    const char *text;
};

class ToPrice : public ::testing::TestWithParam<PriceCase> {};

// toPrice truncates toward zero, so -0.9 gives "0" and -999999.5 gives "-999,999"; NaN gives
// "NaN".
TEST_P(ToPrice, TruncatesAndGroupsByThrees)
{
    EXPECT_EQ(toPrice(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, ToPrice,
                         ::testing::Values(PriceCase{1234567.9, "1,234,567"}, PriceCase{0, "0"}, PriceCase{999, "999"},
                                           PriceCase{1000, "1,000"}, PriceCase{-1234, "-1,234"},
                                           PriceCase{-123456, "-123,456"}, PriceCase{-0.9, "0"},
                                           PriceCase{-999999.5, "-999,999"}, PriceCase{1e21, "1,000,000,000,000,000,000,000"},
                                           PriceCase{std::numeric_limits<double>::quiet_NaN(), "NaN"}));

// Six digits are read as RGB with full alpha, eight digits as alpha followed by RGB, and the '#'
// is optional; bad digits or an empty text throw std::invalid_argument.
TEST(KorvelUtilsColour, ReadsHexWithOrWithoutAlpha)
{
    EXPECT_EQ(KorvelUtils::hexToColor(QStringLiteral("#1E2227")), QColor(0x1E, 0x22, 0x27, 0xFF));
    EXPECT_EQ(KorvelUtils::hexToColor(QStringLiteral("1E2227")), QColor(0x1E, 0x22, 0x27, 0xFF));
    EXPECT_EQ(KorvelUtils::hexToColor(QStringLiteral("#80FF0000")), QColor(0xFF, 0, 0, 0x80));
    EXPECT_EQ(KorvelUtils::hexToColor(QStringLiteral("80FF0000")).alpha(), 0x80);
    EXPECT_THROW(KorvelUtils::hexToColor(QStringLiteral("#GG0000")), std::invalid_argument);
    EXPECT_THROW(KorvelUtils::hexToColor(QString()), std::invalid_argument);
}

// The width bounds shown are 640, 768, 1024 and 1280, each a lower bound that is included. When
// fewer values are given, the answer is the largest class that has one: 1280 with (0, 1) gives 1.
TEST(KorvelUtilsResponsive, PicksTheLargestGivenClassForTheWidth)
{
    EXPECT_EQ(responsive<int>(1300, 0, std::nullopt, 2), 2);
    EXPECT_EQ(responsive<int>(600, 0, 1, 2, 3, 4), 0);
    EXPECT_EQ(responsive<int>(640, 0, 1, 2, 3, 4), 1);
    EXPECT_EQ(responsive<int>(767, 0, 1, 2, 3, 4), 1);
    EXPECT_EQ(responsive<int>(768, 0, 1, 2, 3, 4), 2);
    EXPECT_EQ(responsive<int>(1024, 0, 1, 2, 3, 4), 3);
    EXPECT_EQ(responsive<int>(1279, 0, 1, 2, 3, 4), 3);
    EXPECT_EQ(responsive<int>(1280, 0, 1, 2, 3, 4), 4);
    EXPECT_EQ(responsive<int>(1280, 0, 1), 1);
}

struct PlainCase {
    double value;
    const char *text;
};

class PlainNumberText : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainNumberText, ShortestRoundTripText)
{
    const QString text = KorvelUtils::plainNumberText(GetParam().value);
    EXPECT_EQ(text, QString::fromLatin1(GetParam().text));
    // NaN never equals itself, so the round trip is checked only for finite values.
    if (std::isfinite(GetParam().value)) {
        EXPECT_EQ(text.toDouble(), GetParam().value);
    }
}

// Whole numbers keep ".0"; exponent form starts at 1e21 and below 1e-6, so 0.000001 stays plain
// while 1e-7 becomes "1e-7".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainNumberText,
    ::testing::Values(PlainCase{1500, "1500.0"}, PlainCase{4.5, "4.5"}, PlainCase{-0.25, "-0.25"}, PlainCase{0, "0.0"},
                      PlainCase{0.1 + 0.2, "0.30000000000000004"}, PlainCase{1e21, "1e+21"},
                      PlainCase{1.5e21, "1.5e+21"}, PlainCase{999999999999999900000.0, "999999999999999900000.0"},
                      PlainCase{1e-7, "1e-7"}, PlainCase{-2.5e-7, "-2.5e-7"}, PlainCase{0.000001, "0.000001"},
                      PlainCase{123456789012.0, "123456789012.0"},
                      PlainCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      PlainCase{std::numeric_limits<double>::infinity(), "Infinity"},
                      PlainCase{-std::numeric_limits<double>::infinity(), "-Infinity"}));

TEST(DateTimeUtilsTexts, JalaliForPersianAndGregorianOtherwise)
{
    const JalaliDate day(1403, 5, 7);
    // "fa" gives the Jalali date and "en" the Gregorian date of the same day. The year is padded
    // to four digits and the month to two, but the day is not.
    EXPECT_EQ(DateTimeUtils::getDateFormatWithoutDay(day, QStringLiteral("fa")), QStringLiteral("1403/05/7"));
    EXPECT_EQ(DateTimeUtils::getDateFormatWithoutDay(day, QStringLiteral("en")), QStringLiteral("2024/07/28"));
    EXPECT_EQ(DateTimeUtils::getFullDateFormat(day, QStringLiteral("fa")), QStringLiteral("یک شنبه 1403/5/7"));
    EXPECT_EQ(DateTimeUtils::getFullDateFormat(day, QStringLiteral("en")), QStringLiteral("Sunday 2024/7/28"));
    // At 22:10 local time it is still 28 July, so the text matches the JalaliDate above.
    const QDateTime evening(QDate(2024, 7, 28), QTime(22, 10), Qt::LocalTime);
    EXPECT_EQ(DateTimeUtils::getFullDateFormatFromDate(evening, QStringLiteral("fa")),
              QStringLiteral("یک شنبه 1403/5/7"));
    EXPECT_EQ(DateTimeUtils::getFullDateFormatFromDate(day, QStringLiteral("en")), QStringLiteral("Sunday 2024/7/28"));
    EXPECT_EQ(DateTimeUtils::getDateFormatWithoutDay(JalaliDate(5, 1, 1), QStringLiteral("fa")),
              QStringLiteral("0005/01/1"));
    // A year of five digits throws std::out_of_range instead of producing text.
    EXPECT_THROW(DateTimeUtils::getDateFormatWithoutDay(JalaliDate(10000, 1, 1), QStringLiteral("fa")),
                 std::out_of_range);
}

TEST(DateTimeUtilsTexts, FollowTheUiLanguage)
{
    test::TempHome home;
    // The preferences must initialise before setAppLocale is used.
    ASSERT_TRUE(KorvelPreference::initSP().isOk());
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
    EXPECT_EQ(DateTimeUtils::getFullDateFormat(JalaliDate(1403, 5, 7)), QStringLiteral("Sunday 2024/7/28"));
    EXPECT_EQ(KorvelUtils::getDecimalFormat(2.5), QStringLiteral("2.5"));
    // After the switch, the same one-argument calls give the Jalali date and Persian digits.
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("fa"));
    EXPECT_EQ(DateTimeUtils::getDateFormatWithoutDay(JalaliDate(1403, 5, 7)), QStringLiteral("1403/05/7"));
    EXPECT_EQ(KorvelUtils::getDecimalFormat(2.5), QStringLiteral("۲٫۵"));
}
