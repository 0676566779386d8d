#include <gtest/gtest.h>
#include <array>
#include <limits>
#include <random>
#include <vector>

#include <cmath>
#include <cstring>

#include "calculators/cheque_raas_calculator.h"
#include "utils/exact_decimal.h"
#include "utils/year_offsets.h"
#include "raas_fixtures.h"

using namespace korvel;
using namespace korvel::test;

TEST(ChequeRaasCalculator, EmptyGroupHasNoRaasAndZeros)
{
    const ChequeRaasCalculator calc(chequeGroup({}, kStart(), 3.5), RoundType::none);
    EXPECT_FALSE(calc.hasRaas());
    EXPECT_EQ(calc.availability(), RaasAvailability::noRows);
    EXPECT_EQ(calc.priceSum(), 0);
    EXPECT_EQ(calc.totalPrice(), 0);
    EXPECT_EQ(calc.dayCount(), 0);
    EXPECT_EQ(calc.headDate(), 0);
    EXPECT_EQ(calc.getPriceSum(true), 0);
    EXPECT_EQ(calc.getDayCount(), 0);
    EXPECT_EQ(calc.interestPercent(), 3.5);
}

TEST(ChequeRaasCalculator, OneChequeWithInterest)
{
    const ChequeRaasCalculator calc(chequeGroup({cheque(1000000, addDays(kStart(), 45))}, kStart(), 3.0), RoundType::none);
    EXPECT_TRUE(calc.hasRaas());
    EXPECT_EQ(calc.dayCount(), 45.0);
    EXPECT_EQ(calc.headDate(), addDays(kStart(), 45));
    EXPECT_EQ(calc.interest(), 45000);
    EXPECT_EQ(calc.getPriceSum(true), 1045000);
    EXPECT_EQ(calc.getPriceSum(false), 1000000);
    EXPECT_EQ(calc.getPriceSum(true), 1045000); // reading it again changes nothing
    EXPECT_EQ(calc.priceSum(), 1000000);
}

struct RoundCase {
    RoundType round;
    double dayCount;
    int headDays;
};

class ChequeRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ChequeRounding, TwoChequesWeightedByAmount)
{
    const ChequeRaasCalculator calc(
        chequeGroup({cheque(1000, addDays(kStart(), 10)), cheque(3000, addDays(kStart(), 20))}), GetParam().round);
    EXPECT_EQ(calc.weightedDaySum(), 70000);
    EXPECT_EQ(calc.dayCount(), GetParam().dayCount);
    EXPECT_EQ(calc.headDate(), addDays(kStart(), GetParam().headDays));
}

INSTANTIATE_TEST_SUITE_P(Modes, ChequeRounding,
                         ::testing::Values(RoundCase{RoundType::none, 17.5, 17}, RoundCase{RoundType::up, 18, 18},
                                           RoundCase{RoundType::down, 17, 17}));

TEST(ChequeRaasCalculator, RoundingOfTheMeanDayCount)
{
    const auto round = [](double mean, RoundType t) {
        return exact::toDouble(ChequeRaasCalculator::handleRound(mpq_class(mean), t));
    };
    EXPECT_EQ(round(17.25, RoundType::none), 17.3);
    EXPECT_EQ(round(-17.25, RoundType::none), -17.3);
    EXPECT_EQ(round(-17.25, RoundType::up), -17);
    EXPECT_EQ(round(-17.25, RoundType::down), -18);
    EXPECT_EQ(round(17.0, RoundType::up), 17);
}

TEST(ChequeRaasCalculator, NegativeMeanTruncatesTowardTheStart)
{
    // Two cheques of 1 due 2 and 3 days before the start: mean -2.5, head date 2 days before.
    const ChequeRaasCalculator calc(chequeGroup({cheque(1, addDays(kStart(), -2)), cheque(1, addDays(kStart(), -3))}, kStart(), 3.0),
                                    RoundType::none);
    EXPECT_EQ(calc.dayCount(), -2.5);
    EXPECT_EQ(calc.getDayCount(), 2.5);
    EXPECT_EQ(calc.headDate(), addDays(kStart(), -2));
    EXPECT_EQ(calc.interest(), -1); // floor(-2.5 / 30 × 0.03 × 2) = floor(-0.005)
}

TEST(ChequeRaasCalculator, AdvancedGroupCountsEachChequeFromItsOwnStart)
{
    const qint64 early = addDays(kStart(), -10);
    // Cheque A: 10 days from kStart(); cheque B: 30 days from `early`. Equal amounts: mean 20 days,
    // counted from the earliest start.
    const ChequeRaasCalculator calc(chequeGroup({cheque(500, addDays(kStart(), 10), kStart()), cheque(500, addDays(early, 30), early)},
                                                std::nullopt, std::nullopt, true),
                                    RoundType::none);
    EXPECT_TRUE(calc.hasRaas());
    EXPECT_EQ(calc.baseOffsetDate(), early);
    EXPECT_EQ(calc.dayCount(), 20);
    EXPECT_EQ(calc.headDate(), addDays(early, 20));
}

TEST(ChequeRaasCalculator, SmallAmountsWeighOneButDivideByTheirSum)
{
    // Price 0: every weight 1 and the divisor 1, so the day counts add up.
    const ChequeRaasCalculator zeros(chequeGroup({cheque(0, addDays(kStart(), 4)), cheque(0, addDays(kStart(), 6))}),
                                     RoundType::none);
    EXPECT_EQ(zeros.dayCount(), 10);
    // 0.5 weighs 1 in the sum but adds 0.5 to the divisor: (10 + 20) / 1.5.
    const ChequeRaasCalculator half(chequeGroup({cheque(0.5, addDays(kStart(), 10)), cheque(1, addDays(kStart(), 20))}),
                                    RoundType::none);
    EXPECT_EQ(half.weightedDaySum(), 30);
    EXPECT_EQ(half.dayCount(), 20);
}

TEST(ChequeRaasCalculator, MissingStartDateGivesNoRaasInsteadOfFailing)
{
    const ChequeRaasCalculator calc(chequeGroup({cheque(100, addDays(kStart(), 5)), cheque(0.1, kStart()), cheque(0.2, kStart())},
                                                std::nullopt, 2.0),
                                    RoundType::none);
    EXPECT_FALSE(calc.hasRaas());
    EXPECT_EQ(calc.availability(), RaasAvailability::noStartDate);
    EXPECT_EQ(calc.priceSum(), 100.3);
    EXPECT_EQ(calc.headDate(), 0);
    EXPECT_EQ(calc.dayCount(), 0);
    EXPECT_EQ(calc.getPriceSum(true), 100.3);
}

TEST(ChequeRaasCalculator, NonFiniteAmountGivesNoRaas)
{
    const ChequeRaasCalculator calc(chequeGroup({cheque(NAN, addDays(kStart(), 5))}), RoundType::none);
    EXPECT_EQ(calc.availability(), RaasAvailability::invalidNumber);
    EXPECT_EQ(calc.headDate(), 0);
    EXPECT_EQ(calc.interest(), 0);
}

TEST(ChequeRaasCalculator, InterestByValueIgnoresTheSignOfDays)
{
    EXPECT_EQ(ChequeRaasCalculator::calculateInterestByValue(-45, 3, 1000000), 45000);
    EXPECT_EQ(ChequeRaasCalculator::calculateInterestByValue(45, 3, 1000000), 45000);
    EXPECT_EQ(ChequeRaasCalculator::calculateInterestByValue(0, 3, 1000000), 0);
}

// Interest that the plain double formula floors one unit low; exact arithmetic gives the true
// whole unit. Each row: cheque amounts and due days, percent, expected day count and interest.
struct ExactInterestCase {
    std::vector<std::pair<double, int>> cheques;
    double percent;
    double dayCount;
    double interest;
};

class ChequeExactInterest : public ::testing::TestWithParam<ExactInterestCase> {};

TEST_P(ChequeExactInterest, FloorsTheTrueValue)
{
    const ExactInterestCase &c = GetParam();
    QList<CheckDetailsModel> rows;
    double sum = 0;
    for (const auto &[price, days] : c.cheques) {
        rows << cheque(price, addDays(kStart(), days));
        sum += price;
    }
    const ChequeRaasCalculator calc(chequeGroup(rows, kStart(), c.percent), RoundType::none);
    EXPECT_EQ(calc.dayCount(), c.dayCount);
    EXPECT_EQ(calc.interest(), c.interest);
    EXPECT_EQ(calc.getPriceSum(true), sum + c.interest);
    // The fault being mended: the same formula in doubles lands one unit low.
    EXPECT_EQ(std::floor(c.dayCount / 30 * (c.percent / 100 * sum)), c.interest - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChequeExactInterest,
    ::testing::Values(
        // 300,000 at 13 days and 700,000 at 24: 20.7 days at 4 % on 1,000,000 is 27,600.
        ExactInterestCase{{{300000, 13}, {700000, 24}}, 4.0, 20.7, 27600},
        // Ten cheques of 300,000, seven due after one day: 0.7 days at 1 % on 3,000,000 is 700.
        ExactInterestCase{{{300000, 1}, {300000, 1}, {300000, 1}, {300000, 1}, {300000, 1}, {300000, 1},
                           {300000, 1}, {300000, 0}, {300000, 0}, {300000, 0}},
                          1.0, 0.7, 700},
        // 0.7 days at 3 % on 10,000,000 is 7,000.
        ExactInterestCase{{{7000000, 1}, {3000000, 0}}, 3.0, 0.7, 7000}));

TEST(ChequeRaasCalculator, AmountsBeyondTheFastRangeAreExactToo)
{
    // Amounts of 10^24 and more leave the 128-bit path; the rational path gives the same answers.
    const ChequeRaasCalculator big(chequeGroup({cheque(3e24, addDays(kStart(), 13)), cheque(7e24, addDays(kStart(), 24))}, kStart(), 4.0),
                                   RoundType::none);
    EXPECT_EQ(big.dayCount(), 20.7);
    EXPECT_EQ(big.interest(), 2.76e23);
    EXPECT_EQ(big.getPriceSum(true), 1.0276e25);
    EXPECT_EQ(big.headDate(), addDays(kStart(), 20));

    // A tiny amount with more than 18 decimals: weighs 1, adds itself to the divisor.
    const ChequeRaasCalculator tiny(chequeGroup({cheque(1e-19, addDays(kStart(), 10)), cheque(1, addDays(kStart(), 20))}),
                                    RoundType::up);
    EXPECT_EQ(tiny.dayCount(), 30);
    EXPECT_EQ(tiny.priceSum(), 1);

    // Amounts that each fit but whose scaled products overflow 128 bits fall back mid-way.
    const ChequeRaasCalculator mixed(
        chequeGroup({cheque(9e18, addDays(kStart(), 10)), cheque(0.123456789012345678, addDays(kStart(), 20))}, kStart(), 1.0),
        RoundType::none);
    EXPECT_EQ(mixed.dayCount(), 10);
    EXPECT_EQ(mixed.headDate(), addDays(kStart(), 10));
    EXPECT_EQ(mixed.interest(), 3e16);
}

TEST(ExactSum, SumsAsTypedAndCarriesOnInRationalsOrDoubles)
{
    struct Case {
        std::vector<double> amounts;
        double sum;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{}, 0.0},
        {{1000.1, 1000.1, 1000.1}, 3000.3},            // 3000.2999999999997 in doubles
        {{610968.2, 638419.6, 131148.2}, 1380536.0},   // 1380535.9999999998 in doubles
        {{0.1, 1e300, -1e300, 0.2}, 0.3},              // beyond 128 bits: rationals from there on
        {{1.5, inf}, inf},                             // not finite: the double sum
    };
    for (const Case &c : cases) {
        exact::ExactSum sum;
        for (double x : c.amounts)
            sum.add(x);
        EXPECT_EQ(sum.value(), c.sum) << c.amounts.size();
    }
    // The calculator's own sum is the same.
    ChequeGroupListModel g;
    g.offsetDate = 0;
    for (double x : {610968.2, 638419.6, 131148.2}) {
        CheckDetailsModel c;
        c.price = x;
        g.cheques.append(c);
    }
    EXPECT_EQ(ChequeRaasCalculator(g, RoundType::none).priceSum(), 1380536.0);
}

// The decimal reading of a double, taken without writing its text, must be the value of its
// shortest text: the text reading is the reference.
TEST(SmallDecimal, ReadsTheShortestTextOfEveryDouble)
{
    std::mt19937_64 rng(35);
    std::vector<double> values = {0.1, 0.2, 0.3, 0.1 + 0.2, 20.7, 1000.1, 123.45, -123.45, 0.05, 0.000001, 1e-7,
                                  0.999999, 9.999995, 4503599627370495.5, 450359962737049.55, 45035996273704.955,
                                  5e-324, 1e300, -0.0, 2.5, 1.0 / 3, 610968.2, 0.123456789012345678};
    std::uniform_int_distribution<qint64> mantissa(-(qint64(1) << 53), qint64(1) << 53);
    std::uniform_int_distribution<int> places(0, 9);
    static constexpr double kScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    for (int i = 0; i < 20000; ++i) {
        // Typed amounts of every size with up to nine decimals, and arbitrary bit patterns.
        values.push_back(double(mantissa(rng) >> (rng() % 50)) / kScales[places(rng)]);
        double any = 0;
        const quint64 bits = rng();
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            values.push_back(any);
    }
    for (const double x : values) {
        const auto d = exact::smallDecimal(x);
        if (x != std::trunc(x)) {
            // Not whole: the same digits as the written text gives, or nothing when it gives none.
            const auto text = exact::smallDecimalFromText(x);
            ASSERT_EQ(d.has_value(), text.has_value()) << x;
            if (!d)
                continue;
            ASSERT_EQ(d->mantissa, text->mantissa) << x;
            ASSERT_EQ(d->scale, text->scale) << x;
        } else {
            ASSERT_EQ(d.has_value(), std::fabs(x) < 0x1p63) << x;
            if (!d)
                continue;
        }
        // The read of the usual amounts: the same value in hundredths, for exactly those of at most
        // two decimals below 2^40.
        qint64 hundredths = 0;
        ASSERT_EQ(exact::readHundredths(x, hundredths), std::fabs(x) < 0x1p40 && d->scale <= 2) << x;
        if (std::fabs(x) < 0x1p40 && d->scale <= 2)
            ASSERT_EQ(hundredths, d->mantissa * exact::kPow10[2 - d->scale]) << x;
        mpz_class scale = 1;
        for (int k = 0; k < d->scale; ++k)
            scale *= 10;
        mpq_class value(mpz_class(static_cast<signed long>(d->mantissa)), scale);
        value.canonicalize();
        ASSERT_EQ(value, exact::fromDouble(x)) << x;
        ASSERT_TRUE(d->scale == 0 || d->mantissa % 10 != 0) << x; // the fewest decimals
    }
    qint64 unused = 0;
    for (const double x : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                           0x1p40, -0x1p40 - 0.5, 1e300, 0.125, -0.001})
        EXPECT_FALSE(exact::readHundredths(x, unused)) << x;
    EXPECT_FALSE(exact::smallDecimal(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(exact::smallDecimal(-std::numeric_limits<double>::infinity()));
}

// The 128-bit quotients the fast raas path divides by: floor, ceiling and half-away rounding,
// checked against GMP over quotients of every size, both signs, divisors from one to past 2^76 and
// remainders at exactly a half and one either side of it.
TEST(ExactDivision, FloorAndHalfAwayAgreeWithRationals)
{
    using exact::int128;
    const auto mpzOf = [](int128 v) { return exact::toMpz(v); };
    std::mt19937_64 rng(128);
    std::vector<std::pair<int128, int128>> cases;
    for (int i = 0; i < 20000; ++i) {
        const int128 b = std::max<int128>(1, int128(rng() >> (rng() % 64)) << (rng() % 14));
        int bBits = 0;
        while (bBits < 127 && (b >> bBits) != 0)
            ++bBits;
        // q × b stays within 2^125: no case overflows while it is made.
        const int qBits = std::min(62, 124 - bBits);
        const int128 q = int128(qint64(rng()) >> (63 - qBits)) >> (rng() % (qBits + 1));
        const int128 r = b > 4 ? int128(rng()) % (b / 2) : 0;
        const int128 a = q * b + (rng() % 2 ? r : -r);
        cases.push_back({a, b});
        if (b % 2 == 0) // exactly a half, and one either side
            for (int d : {-1, 0, 1})
                cases.push_back({q * b + b / 2 + d, b}), cases.push_back({-(q * b + b / 2 + d), b});
    }
    for (const auto &[a, b] : std::vector<std::pair<int128, int128>>{
             {0, 1}, {-1, 2}, {1, 2}, {-3, 2}, {3, 2}, {int128(1) << 100, 3}, {-(int128(1) << 100), 3},
             {(int128(1) << 125) + 7, int128(1) << 76}, {-(int128(1) << 125) - 7, (int128(1) << 76) - 1},
             {(int128(1) << 49) * 1000 + 500, 1000}, {-(int128(1) << 51) * 1000 - 500, 1000},
             {(int128(1) << 70) + 512, 1024}, {-(int128(1) << 70) - 512, 1024}})
        cases.push_back({a, b});
    for (const auto &[a, b] : cases) {
        const mpq_class exactValue(mpzOf(a), mpzOf(b));
        ASSERT_EQ(mpzOf(exact::floorDiv(a, b)), exact::floor(exactValue)) << exactValue.get_str();
        ASSERT_EQ(mpzOf(exact::roundHalfAwayDiv(a, b)), exact::roundHalfAwayFromZero(exactValue)) << exactValue.get_str();
        ASSERT_EQ(mpzOf(exact::ceilDiv(a, b)), exact::ceil(exactValue)) << exactValue.get_str();
    }
}

namespace {

// The cheque raas of a group worked out in rationals straight from its formulas.
struct ChequeReference {
    double priceSum;
    double dayCount;
    double interest;
    double withInterest;
    qint64 headDate;
    double weightedDaySum;
};

ChequeReference chequeReference(const ChequeGroupListModel &g, RoundType round)
{
    mpq_class priceSum, weighted;
    qint64 base = g.isAdvanced ? g.cheques.first().offsetDate : *g.offsetDate;
    for (const CheckDetailsModel &c : g.cheques) {
        const mpq_class price = exact::fromDouble(c.price);
        const qint64 start = g.isAdvanced ? c.offsetDate : *g.offsetDate;
        base = std::min(base, start);
        priceSum += price;
        weighted += mpq_class(mpz_class(static_cast<signed long>(c.date - start))) * (price >= 1 ? price : mpq_class(1));
    }
    const mpq_class mean = weighted / 86400000 / (priceSum >= 1 ? priceSum : mpq_class(1));
    mpq_class days;
    switch (round) {
    case RoundType::none: days = mpq_class(exact::roundHalfAwayFromZero(mean * 10), 10); break;
    case RoundType::up: days = exact::ceil(mean); break;
    case RoundType::down: days = exact::floor(mean); break;
    }
    days.canonicalize();
    const mpz_class interest = exact::floor(days / 30 * exact::fromDouble(g.interestPercent.value_or(0)) / 100 * priceSum);
    const qint64 head = ChequeRaasCalculator::get12OfDay(base + exact::toInt64(exact::trunc(days)) * 86400000);
    return {exact::toDouble(priceSum), exact::toDouble(days), exact::toDouble(interest),
            exact::toDouble(mpq_class(priceSum + interest)), head, exact::toDouble(mpq_class(weighted / 86400000))};
}

} // namespace

// Random groups as people enter them (whole amounts, a few decimals, refunds, tiny and huge ones,
// dates before and after the start, advanced groups, long groups), every rounding: the calculator agrees with the
// rationals to the unit and the day, inside a calendar scope as a reload runs it and outside.
TEST(ChequeRaasCalculator, RandomGroupsAgreeWithTheRationalFormulas)
{
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> rows(1, 12), longRows(17, 40), kind(0, 11), day(-60, 500), ownStart(-90, 90);
    std::uniform_int_distribution<int> thousands(0, 900000), cents(0, 99999);
    const double percents[] = {0, 2.5, 3.5, 1.75, 0.1, 12, 0.125};
    std::uniform_int_distribution<int> rare(0, 19);
    auto amount = [&](bool longGroup = false) -> double {
        // A long group's amounts are mostly typed ones (whole, to the cent, refunds), now and then
        // any other, so that whole runs of them are read together.
        switch (longGroup && rare(rng) != 0 ? std::array{0, 5, 10}[rare(rng) % 3] : kind(rng)) {
        case 0: return thousands(rng) * 1000.0 + cents(rng) / 100.0;
        case 10: return -(thousands(rng) * 10.0 + cents(rng) % 100 / 100.0); // a refund, to the cent
        case 11: return 0x1p40 + (thousands(rng) % 200 - 100) + cents(rng) % 4 / 4.0; // either side of 2^40
        case 1: return cents(rng) / 1000.0;                           // up to three decimals, often below one
        case 2: return thousands(rng) + cents(rng) / 100000.0;        // five decimals
        case 3: return thousands(rng) / 7.0;                          // seventeen digits: read from its text
        case 4: return double(thousands(rng)) * 1e15;                 // beyond 64-bit products
        default: return thousands(rng) * 1000.0;
        }
    };
    std::optional<LocalCalendarScope> scope;
    for (int i = 0; i < 3000; ++i) {
        if (i == 1500)
            scope.emplace();
        QList<CheckDetailsModel> cheques;
        const bool advanced = i % 4 == 0;
        // Some groups longer than the calculator reads at a time.
        const bool longGroup = i % 5 == 1;
        for (int r = longGroup ? longRows(rng) : rows(rng); r > 0; --r)
            cheques.append(cheque(amount(longGroup), addDays(kStart(), day(rng)), advanced ? addDays(kStart(), ownStart(rng)) : 0));
        const ChequeGroupListModel g = chequeGroup(cheques, kStart(), percents[i % 7], advanced);
        const RoundType round = RoundType(i % 3);
        const ChequeRaasCalculator calc(g, round);
        const ChequeReference expected = chequeReference(g, round);
        SCOPED_TRACE(i);
        ASSERT_EQ(calc.priceSum(), expected.priceSum);
        ASSERT_EQ(calc.dayCount(), expected.dayCount);
        ASSERT_EQ(calc.interest(), expected.interest);
        ASSERT_EQ(calc.getPriceSum(true), expected.withInterest);
        ASSERT_EQ(calc.headDate(), expected.headDate);
        ASSERT_EQ(calc.weightedDaySum(), expected.weightedDaySum);
    }
}
