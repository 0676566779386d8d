/*
 * Checks FactorRaasCalculator, built by fromInvoiceGroup from an invoice group and
 * FactorRaasOptions. It covers the price and weight sums, the weighted mean term (dayCount) under
 * each rounding, the weighted mean invoice date and the head date, which is that date moved
 * forward by the floor of the day count. The static getDaysToMonthsForward is tested on its own,
 * because monthly terms use it unless 30-day months are chosen. A seeded random test then rebuilds
 * every figure with GMP rationals and requires the calculator's doubles to match them exactly.
 */
#include <gtest/gtest.h>
#include <array>

#include <cmath>
#include <random>

#include "calculators/factor_raas_calculator.h"
#include "utils/exact_decimal.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"
#include "raas_fixtures.h"

using namespace korvel;
using namespace korvel::test;

namespace {
const FactorRaasOptions kNone{RoundType::none, false};

// Midnight at the start of a Jalali day in epoch milliseconds, so monthly-term expectations can be
// written as Jalali dates.
qint64 jalaliDay(int y, int m, int d)
{
    return JalaliDate(y, m, d).startOfDayMsecs();
}
} // namespace

TEST(FactorRaasCalculator, EmptyGroupHasNoRaasAndTheEpochsDay)
{
    const auto calc = FactorRaasCalculator::fromInvoiceGroup(factorGroup({}), kNone);
    EXPECT_FALSE(calc.hasRaas());
    EXPECT_EQ(calc.availability(), RaasAvailability::noRows);
    EXPECT_EQ(calc.priceSum(), 0);
    EXPECT_EQ(calc.weightSum(), 0);
    EXPECT_EQ(calc.dayCount(), 0);
    EXPECT_EQ(calc.averageDate(), 0);
    EXPECT_EQ(calc.headDate(), KorvelUtils::get12OfDay(0));
}

// One rounding mode and weight choice, with the day count and head-date offset expected for the
// two invoices below.
struct FactorRoundCase {
    RoundType round;
    bool discardWeight;
    double dayCount;
    int headDays;
};

class FactorRounding : public ::testing::TestWithParam<FactorRoundCase> {};

TEST_P(FactorRounding, TwoInvoicesOfOneDay)
{
    const FactorRoundCase &c = GetParam();
    const auto calc = FactorRaasCalculator::fromInvoiceGroup(
        factorGroup({invoice(1000, kStart(), 10), invoice(3000, kStart(), 20)}, c.discardWeight), FactorRaasOptions{c.round, false});
    EXPECT_TRUE(calc.hasRaas());
    EXPECT_EQ(calc.dayCount(), c.dayCount);
    EXPECT_EQ(calc.averageDate(), kStart());
    EXPECT_EQ(calc.headDate(), addDays(kStart(), c.headDays));
    EXPECT_EQ(calc.priceSum(), 4000);
}

// 17.5 is kept as is, raised to 18 or lowered to 17. Discarding weights makes each weight 1, so
// the mean becomes (10 + 20) / 2 = 15.
INSTANTIATE_TEST_SUITE_P(Modes, FactorRounding,
                         ::testing::Values(FactorRoundCase{RoundType::none, false, 17.5, 17},
                                           FactorRoundCase{RoundType::up, false, 18, 18},
                                           FactorRoundCase{RoundType::down, false, 17, 17},
                                           FactorRoundCase{RoundType::none, true, 15, 15}));

// Weights below 1 are raised to 1, so prices 0.5 and 1 both weigh 1: weightSum is 2 and the mean
// term is (10 + 20) / 2 = 15.
TEST(FactorRaasCalculator, WeightsAndTheFloorOfNegativeTerms)
{
    const auto half = FactorRaasCalculator::fromInvoiceGroup(
        factorGroup({invoice(0.5, kStart(), 10), invoice(1, kStart(), 20)}), kNone);
    EXPECT_EQ(half.weightSum(), 2);
    EXPECT_EQ(half.dayCount(), 15);

    // A mean term of -2.5 days puts the head date three days back (floor, not truncation).
    const auto negative = FactorRaasCalculator::fromInvoiceGroup(
        factorGroup({invoice(1, kStart(), -2), invoice(1, kStart(), -3)}), kNone);
    EXPECT_EQ(negative.dayCount(), -2.5);
    // getDayCount gives the size of the negative mean, 2.5, while dayCount keeps its sign.
    EXPECT_EQ(negative.getDayCount(), 2.5);
    EXPECT_EQ(negative.headDate(), addDays(kStart(), -3));

    // Mean invoice date of two days: the instant halfway, and the head date is its day.
    const auto spread = FactorRaasCalculator::fromInvoiceGroup(
        factorGroup({invoice(1000, kStart(), 0), invoice(1000, addDays(kStart(), 1), 0)}), kNone);
    // Two equal weights on consecutive midnights average to 12 hours, or 43200000 ms, past the
    // first midnight.
    EXPECT_EQ(spread.averageDate(), kStart() + 43200000);
    EXPECT_EQ(spread.headDate(), kStart());
}

// A start date, a month count that may be negative or zero, and the Jalali date expected that many
// months later.
struct MonthsCase {
    JalaliDate from;
    qint64 months;
    JalaliDate to;
};

class MonthsForward : public ::testing::TestWithParam<MonthsCase> {};

TEST_P(MonthsForward, CountsTheDaysToTheSameJalaliDay)
{
    const MonthsCase &c = GetParam();
    // Five hours into the day shows that the time of day does not change the result, which is a
    // count of whole days.
    const qint64 from = c.from.startOfDayMsecs() + 5 * 3600000; // any time of the day
    // The expected value is the difference of the two dates' day numbers, so the count follows the
    // calendar and not 30 days per month.
    EXPECT_EQ(FactorRaasCalculator::getDaysToMonthsForward(from, c.months), c.to.dayNumber() - c.from.dayNumber());
}

// When the target month is shorter, the day is clamped to its last day, as Shahrivar 31 going to
// Mehr 30 shows. Negative counts walk back across year ends, and -14 months from Farvardin 10 1403
// lands on Bahman 10 1401.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonthsForward,
    ::testing::Values(MonthsCase{{1403, 6, 31}, 1, {1403, 7, 30}},  // 30 days
                      MonthsCase{{1402, 11, 30}, 1, {1402, 12, 29}}, // Esfand 1402 has 29 days
                      MonthsCase{{1403, 11, 30}, 1, {1403, 12, 30}}, // 1403 is a leap year
                      MonthsCase{{1403, 1, 1}, 12, {1404, 1, 1}},    // 366
                      MonthsCase{{1404, 3, 15}, 12, {1405, 3, 15}},  // 365
                      MonthsCase{{1403, 10, 5}, 3, {1404, 1, 5}},
                      MonthsCase{{1403, 1, 10}, -2, {1402, 11, 10}},
                      MonthsCase{{1403, 1, 10}, -14, {1401, 11, 10}},
                      MonthsCase{{1399, 6, 15}, 1, {1399, 7, 15}}, // across the end of summer time in 2020
                      MonthsCase{{1403, 5, 7}, 0, {1403, 5, 7}}));

// Shahrivar 31 plus one calendar month is Mehr 30, 30 days on. With areMonth30Days a 2-month term
// is a flat 2 × 30 = 60 days, whatever the dates.
TEST(FactorRaasCalculator, MonthlyTermsFollowTheCalendarOrThirtyDays)
{
    const qint64 shahrivar31 = jalaliDay(1403, 6, 31);
    const auto calendar = FactorRaasCalculator::fromInvoiceGroup(
        factorGroup({invoice(1000, shahrivar31, 1, SettlementPeriodEnum::monthly)}), kNone);
    EXPECT_EQ(calendar.dayCount(), 30);
    EXPECT_EQ(calendar.headDate(), jalaliDay(1403, 7, 30));
    EXPECT_FALSE(calendar.areMonth30Days());

    const auto thirty = FactorRaasCalculator::fromInvoiceGroup(
        factorGroup({invoice(1000, shahrivar31, 2, SettlementPeriodEnum::monthly)}), FactorRaasOptions{RoundType::none, true});
    EXPECT_EQ(thirty.dayCount(), 60);
    EXPECT_TRUE(thirty.areMonth30Days());
}

// Invoices all dated one day: the weighted sum of their epoch milliseconds passes 2^53, and
// the plain double mean lands one millisecond before midnight, a day early.
class FactorSameDay : public ::testing::TestWithParam<std::vector<double>> {};

TEST_P(FactorSameDay, RaasDateStaysOnThatDay)
{
    // The same local midnight as kStart, with amounts chosen so that the sum of weighted
    // milliseconds goes past the range where doubles hold every integer.
    const qint64 day = localDay(2024, 7, 28);
    QList<InvoiceDetailsModel> rows;
    double weightSum = 0;
    double dateSum = 0;
    for (double price : GetParam()) {
        rows << invoice(price, day, 0);
        weightSum += price;
        dateSum += static_cast<double>(day) * price;
    }
    // Confirms that these amounts really do push a double-based mean below midnight, so the exact
    // checks below test something.
    ASSERT_LT(static_cast<qint64>(dateSum / weightSum), day); // the fault being mended

    const auto calc = FactorRaasCalculator::fromInvoiceGroup(factorGroup(rows), kNone);
    EXPECT_EQ(calc.averageDate(), day);
    EXPECT_EQ(calc.headDate(), day);
}

INSTANTIATE_TEST_SUITE_P(Amounts, FactorSameDay,
                         ::testing::Values(std::vector<double>{44828390.74, 6453413.0},
                                           std::vector<double>{6551002.0, 3687802.0, 831000.0}));

// Mean term (1e25·10 + 3e25·20 + 1·0) / (4e25 + 1) is just under 17.5, and rounding up gives 18.
// The tiny row weighs 1 and moves the mean date by about 4 days / 4e25, which truncates to
// nothing.
TEST(FactorRaasCalculator, AmountsBeyondTheFastRangeAreExactToo)
{
    const auto big = FactorRaasCalculator::fromInvoiceGroup(
        factorGroup({invoice(1e25, kStart(), 10), invoice(3e25, kStart(), 20), invoice(1e-19, addDays(kStart(), 4), 0)}),
        FactorRaasOptions{RoundType::up, false});
    EXPECT_EQ(big.dayCount(), 18);
    EXPECT_EQ(big.averageDate(), kStart()); // the tiny row weighs 1 against 4e25
    EXPECT_EQ(big.headDate(), addDays(kStart(), 18));
    // The exact sum 4e25 + 1e-19 converts back to the double 4e25.
    EXPECT_EQ(big.priceSum(), 4e25);
}

// Random invoice groups (whole amounts, a few decimals, credits, amounts read from their text, huge
// ones, long groups, daily and monthly terms, weights kept or discarded), every rounding: the calculator agrees with
// the rational formulas to the day.
TEST(FactorRaasCalculator, RandomGroupsAgreeWithTheRationalFormulas)
{
    // A fixed seed makes all 3000 groups the same on every run, so a failing index given by
    // SCOPED_TRACE can be replayed.
    std::mt19937 rng(1403);
    std::uniform_int_distribution<int> rows(1, 12), longRows(17, 40), kind(0, 11), day(0, 400), term(0, 120),
        months(1, 12);
    std::uniform_int_distribution<int> thousands(0, 900000), cents(0, 99999);
    std::uniform_int_distribution<int> rare(0, 19);
    // In a long group, 19 draws in 20 pick from case 0 (thousands with cents), case 5 (whole
    // thousands, through default) or case 10 (a credit); otherwise any of the twelve kinds is
    // picked.
    auto amount = [&](bool longGroup = false) -> double {
        // A long group's amounts are mostly typed ones (whole, to the cent, refunds), now and then
        // any other, so that whole runs of them are read together.
        switch (longGroup && rare(rng) != 0 ? std::array{0, 5, 10}[rare(rng) % 3] : kind(rng)) {
        // Whole thousands plus up to 999.99 in hundredths.
        case 0: return thousands(rng) * 1000.0 + cents(rng) / 100.0;
        case 10: return -(thousands(rng) * 10.0 + cents(rng) % 100 / 100.0); // a credit, to the cent
        // 2^40 shifted by -100 to +99 in quarter steps.
        case 11: return 0x1p40 + (thousands(rng) % 200 - 100) + cents(rng) % 4 / 4.0; // either side of 2^40
        // Below 100 with up to three decimals.
        case 1: return cents(rng) / 1000.0;
        // Up to 900000 with five decimals.
        case 2: return thousands(rng) + cents(rng) / 100000.0;
        // Sevenths, which have no finite decimal form, so the double is already a rounded value.
        case 3: return thousands(rng) / 7.0;
        // Up to 9e20, far past the range of exact integer doubles.
        case 4: return double(thousands(rng)) * 1e15;
        // Kinds 5 to 9 are plain whole thousands.
        default: return thousands(rng) * 1000.0;
        }
    };
    for (int i = 0; i < 3000; ++i) {
        // i % 3 runs through the three round types in turn, and every fifth group uses 30-day
        // months.
        const FactorRaasOptions options{RoundType(i % 3), i % 5 == 0};
        QList<InvoiceDetailsModel> rowsOf;
        // Some groups longer than the calculator reads at a time.
        const bool longGroup = i % 5 == 1;
        // Long groups hold 17 to 40 rows and others 1 to 12.
        for (int r = longGroup ? longRows(rng) : rows(rng); r > 0; --r) {
            // Every third row by its countdown index has a monthly term of 1 to 12 months; the
            // rest have daily terms of 0 to 120 days.
            const bool monthly = r % 3 == 0;
            rowsOf.append(invoice(amount(longGroup), addDays(kStart(), day(rng)), monthly ? months(rng) : term(rng),
                                  monthly ? SettlementPeriodEnum::monthly : SettlementPeriodEnum::daily));
        }
        // Every seventh group discards weights, and this overlaps with the other cycles at
        // different indexes.
        const FactorGroupListModel g = factorGroup(rowsOf, i % 7 == 0);

        mpq_class priceSum, weightSum, termSum, dateSum;
        for (const InvoiceDetailsModel &row : g.invoices) {
            // The reference is computed in exact rationals from the double each row actually
            // holds.
            const mpq_class price = exact::fromDouble(row.price);
            const mpq_class raw = g.discardWeight ? mpq_class(1) : price;
            // Each weight is the price, or 1 when weights are discarded, and it is never below 1,
            // so credits and amounts below 1 count as 1.
            const mpq_class weight = raw > 1 ? raw : mpq_class(1);
            // Monthly terms use the calculator's own getDaysToMonthsForward, which the
            // MonthsForward cases check separately.
            const qint64 days = row.settlementType == SettlementPeriodEnum::daily ? row.settlementDuration
                                : options.areMonth30Days
                                    ? row.settlementDuration * 30
                                    : FactorRaasCalculator::getDaysToMonthsForward(row.date, row.settlementDuration);
            priceSum += price;
            weightSum += weight;
            termSum += weight * mpz_class(static_cast<signed long>(days));
            dateSum += weight * mpz_class(static_cast<signed long>(row.date));
        }
        const mpq_class mean = termSum / weightSum;
        mpq_class dayCount = mean;
        if (options.roundType == RoundType::up)
            dayCount = exact::ceil(mean);
        else if (options.roundType == RoundType::down)
            dayCount = exact::floor(mean);
        // The mean date is truncated toward zero to whole milliseconds.
        const qint64 average = exact::toInt64(exact::trunc(dateSum / weightSum));

        const FactorRaasCalculator calc = FactorRaasCalculator::fromInvoiceGroup(g, options);
        SCOPED_TRACE(i);
        // Exact equality: each calculator double must be the rational result rounded to a double,
        // not merely close to it.
        ASSERT_EQ(calc.priceSum(), exact::toDouble(priceSum));
        ASSERT_EQ(calc.weightSum(), exact::toDouble(weightSum));
        ASSERT_EQ(calc.dayCount(), exact::toDouble(dayCount));
        ASSERT_EQ(calc.averageDate(), average);
        // The head date is the mean date plus floor(dayCount) × 86400000 ms, passed through
        // get12OfDay.
        ASSERT_EQ(calc.headDate(),
                  KorvelUtils::get12OfDay(average + exact::toInt64(exact::floor(dayCount)) * 86400000));
    }
}
