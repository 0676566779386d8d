/*
 * Checks LoanCalculator's instalment, total repaid and interest for a month count, an amount and a
 * yearly percentage rate. The tests cover zero, high, negative and extreme inputs.
 */
#include <gtest/gtest.h>

#include "calculators/loan_calculator.h"

using korvel::LoanCalculator;

// Inputs, then the expected instalment, final price and profit.
struct LoanCase {
    qint64 months;
    double amount;
    double rate;
    double installment;
    double finalPrice;
    double profit;
};

class Loan : public ::testing::TestWithParam<LoanCase> {};

TEST_P(Loan, InstalmentTotalAndInterest)
{
    const LoanCase &c = GetParam();
    const LoanCalculator loan(c.months, c.amount, c.rate);
    EXPECT_EQ(loan.installment(), c.installment);
    EXPECT_EQ(loan.finalPrice(), c.finalPrice);
    EXPECT_EQ(loan.profit(), c.profit);
}

// At 24 % the monthly rate is 2 %, and 100000000 × 0.02 / (1 − 1.02^−12) rounds to 9455960. With a
// rate the final price is 12 × 9455960, and the profit is that total minus the amount. Zero months
// gives zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loan,
    ::testing::Values(LoanCase{12, 12000000, 0, 1000000, 12000000, 0},
                      LoanCase{3, 10000000, 0, 3333333, 10000000, 0}, // the amount itself, not 3 × 3,333,333
                      LoanCase{2, 5, 0, 3, 5, 0},                     // 2.5 rounds away from zero
                      LoanCase{12, 100000000, 24, 9455960, 113471520, 13471520},
                      LoanCase{36, 50000000, 18, 1807620, 65074320, 15074320},
                      LoanCase{0, 5000000, 24, 0, 0, 0}));

// 100000 months at 1 % a month leaves amount × 0.01 = 10000. At rate 0, −12 months gives 1000000 /
// −12 rounded to −83333.
TEST(Loan, ExtremeInputsStayFinite)
{
    const LoanCalculator longLoan(100000, 1000000, 12);
    EXPECT_EQ(longLoan.installment(), 10000); // amount × monthly rate once the power has grown
    const LoanCalculator negativeMonths(-12, 1000000, 0);
    EXPECT_EQ(negativeMonths.installment(), -83333);
}
