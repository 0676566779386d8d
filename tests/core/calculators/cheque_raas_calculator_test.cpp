#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include <cmath>

#include "calculators/cheque_raas_calculator.h"
#include "utils/exact_decimal.h"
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
