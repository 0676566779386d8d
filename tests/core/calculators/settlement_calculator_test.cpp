/*
 * Checks SettlementCalculator, which pairs a cheque group with an invoice group. It compares their
 * raas dates and their totals, and charges interest on the invoice total for the days between the
 * two dates. The constructor throws SettlementRefusedError when either side has no raas, while
 * create reports the same refusal as a failure carrying a localised message.
 */
#include <gtest/gtest.h>

#include "calculators/settlement_calculator.h"
#include "generated/l10n.h"
#include "raas_fixtures.h"

using namespace korvel;
using namespace korvel::test;

namespace {
const FactorRaasOptions kNone{RoundType::none, false};

// Uses the throwing constructor with no rounding on either side.
SettlementCalculator settle(const ChequeGroupListModel &c, const FactorGroupListModel &f)
{
    return SettlementCalculator(c, f, RoundType::none, kNone);
}
} // namespace

// The cheque's due date and the invoice's term both land 10 days after kStart, which is Mordad 7
// 1403, so both raas dates are Mordad 17.
TEST(SettlementCalculator, SameRaasDay)
{
    const auto s = settle(chequeGroup({cheque(1000, addDays(kStart(), 10))}),
                          factorGroup({invoice(5000, kStart(), 10)}));
    EXPECT_TRUE(s.isSameRaasDate());
    EXPECT_EQ(s.raasDayDifference(), 0);
    EXPECT_EQ(s.calculateInterest(3), 0);
    EXPECT_FALSE(s.isChequeEarlier());
    EXPECT_EQ(s.chequeRaasDate(), JalaliDate(1403, 5, 17));
}

// The invoice raas is kStart + 60. A cheque due at day 15 is 45 days early and one at day 105 is
// 45 days late. Either way the interest is 2000000 × 3 % × 45 / 30 = 90000, and the 900 cheque
// amount plays no part.
TEST(SettlementCalculator, InterestOnTheInvoiceTotalWhicheverComesFirst)
{
    const auto invoices = factorGroup({invoice(1500000, kStart(), 60), invoice(500000, kStart(), 60)});
    const auto early = settle(chequeGroup({cheque(900, addDays(kStart(), 15))}), invoices);
    EXPECT_EQ(early.raasDayDifference(), -45);
    EXPECT_TRUE(early.isChequeEarlier());
    EXPECT_EQ(early.calculateInterest(3), 90000);

    const auto late = settle(chequeGroup({cheque(900, addDays(kStart(), 105))}), invoices);
    EXPECT_EQ(late.raasDayDifference(), 45);
    EXPECT_FALSE(late.isChequeEarlier());
    EXPECT_EQ(late.calculateInterest(3), 90000);
    EXPECT_EQ(late.factorRaasDate(), JalaliDate::fromMsecsSinceEpoch(addDays(kStart(), 60)));
}

TEST(SettlementCalculator, TotalsCompareExactlyAndWithoutTheChequeInterest)
{
    const auto f = factorGroup({invoice(7500, kStart(), 0)});
    const auto less = settle(chequeGroup({cheque(2000, addDays(kStart(), 30)), cheque(3000, kStart())}, kStart(), 10.0), f);
    // Only the face amounts are summed, and the group's interest percent is ignored.
    EXPECT_EQ(less.chequeSum(), 5000); // the group's 10 % interest is not part of it
    EXPECT_EQ(less.factorSum(), 7500);
    EXPECT_EQ(less.priceComparison(), PriceComparison::factorGreater);
    EXPECT_EQ(less.priceDifference(), 2500);

    const auto equal = settle(chequeGroup({cheque(7000, kStart()), cheque(500, kStart())}), f);
    EXPECT_EQ(equal.priceComparison(), PriceComparison::equal);
    EXPECT_EQ(equal.priceDifference(), 0);

    // 0.1 + 0.2 typed as amounts equals 0.3 typed (in doubles it would not).
    const auto decimals = settle(chequeGroup({cheque(0.1, kStart()), cheque(0.2, kStart())}), factorGroup({invoice(0.3, kStart(), 0)}));
    EXPECT_EQ(decimals.priceComparison(), PriceComparison::equal);

    const auto more = settle(chequeGroup({cheque(9000, kStart())}), f);
    EXPECT_EQ(more.priceComparison(), PriceComparison::chequeGreater);
    // The text for a comparison is the qualified enum name.
    EXPECT_EQ(priceComparisonText(more.priceComparison()), QStringLiteral("PriceComparison.chequeGreater"));
}

TEST(SettlementCalculator, GroupWithoutRaasIsRefusedWithAMessage)
{
    // English strings are loaded so the refusal messages can be compared with S::current().
    S::load(QStringLiteral("en"));
    const auto cheques = chequeGroup({cheque(1000, kStart())});
    const auto invoices = factorGroup({invoice(1000, kStart(), 0)});

    EXPECT_THROW(settle(chequeGroup({}), invoices), SettlementRefusedError);

    const auto noCheques = SettlementCalculator::create(chequeGroup({}), invoices, RoundType::none, kNone);
    ASSERT_TRUE(noCheques.isFailure());
    EXPECT_EQ(noCheques.failure().message(), S::current().noChequesRegistered());

    const auto noInvoices = SettlementCalculator::create(cheques, factorGroup({}), RoundType::none, kNone);
    ASSERT_TRUE(noInvoices.isFailure());
    EXPECT_EQ(noInvoices.failure().message(), S::current().noFactorsRegistered());

    try {
        // A cheque group whose offsetDate is empty has cheques but no start date, and the error
        // reports noStartDate with the generic invalid-information message.
        settle(chequeGroup({cheque(1000, kStart())}, std::nullopt), invoices);
        FAIL() << "a cheque group without a start date was settled";
    } catch (const SettlementRefusedError &e) {
        EXPECT_EQ(e.chequeAvailability(), RaasAvailability::noStartDate);
        EXPECT_EQ(e.message(), S::current().invalidInformation());
    }

    EXPECT_TRUE(SettlementCalculator::create(cheques, invoices, RoundType::none, kNone).isOk());
}
