// The settings RaasSettings hands to the calculators are the user's live ones: the cheque rounding
// when a calculator is built, plus-interest at every sum, the invoice options from the preferences.
#include <gtest/gtest.h>

#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "preferences/korvel_preference.h"
#include "raas_fixtures.h"
#include "support/temp_home.h"

using namespace korvel;
using namespace korvel::test;

namespace {
// The global state's rounding setter takes the RoundType (older builds took its stored code).
template <typename Global>
void setRounding(Global &global, RoundType type)
{
    if constexpr (requires { global.setDefaultRoundType(type); })
        global.setDefaultRoundType(type);
    else
        global.setDefaultRoundType(roundTypeValue(type));
}
} // namespace

class LiveRaasSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(KorvelPreference::initSP().isOk()); }
    TempHome home;
};

TEST_F(LiveRaasSettings, ChequeRoundingAtConstructionAndPlusInterestAtEachRead)
{
    KorvelGlobal &global = *KorvelGlobal::instance();
    global.setPlusInterest(true);
    setRounding(global, RoundType::up);
    const auto group = chequeGroup({cheque(1000, addDays(kStart(), 10)), cheque(3000, addDays(kStart(), 20))}, kStart(), 3.0);
    const ChequeRaasCalculator up(group, RaasSettings::chequeRoundType());
    EXPECT_EQ(up.dayCount(), 18);
    EXPECT_EQ(up.getPriceSum(RaasSettings::plusInterest()), 4072); // floor(18 / 30 × 0.03 × 4000) = 72

    setRounding(global, RoundType::down); // the calculator built before keeps its day count
    EXPECT_EQ(up.dayCount(), 18);
    EXPECT_EQ(ChequeRaasCalculator(group, RaasSettings::chequeRoundType()).dayCount(), 17);

    global.setPlusInterest(false);
    EXPECT_EQ(up.getPriceSum(RaasSettings::plusInterest()), 4000);
    global.setPlusInterest(true);
    setRounding(global, RoundType::none);
}

TEST_F(LiveRaasSettings, InvoiceReadsTheStoredPreferences)
{
    KorvelGlobal &global = *KorvelGlobal::instance();
    const auto group = factorGroup({invoice(1000, kStart(), 10), invoice(3000, kStart(), 20),
                                    invoice(1, kStart(), 2, SettlementPeriodEnum::monthly)});
    setRounding(global, RoundType::none);
    global.setIsFactorRaas30Days(true);
    const auto thirty = FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions());
    EXPECT_TRUE(thirty.areMonth30Days());
    EXPECT_EQ(thirty.dayCount(), 70060.0 / 4001);

    setRounding(global, RoundType::down);
    global.setIsFactorRaas30Days(false);
    const auto calendar = FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions());
    EXPECT_FALSE(calendar.areMonth30Days());
    EXPECT_EQ(calendar.dayCount(), 17);
    setRounding(global, RoundType::none);
}
