// The defaults as the sheets change them: live value and preference together, the raas that
// follows, and the reset to defaults.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "calculators/cheque_raas_calculator.h"
#include "core/calculators/raas_fixtures.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "settings/app_lock_secrets.h"
#include "settings/color_tag_labels.h"
#include "settings/default_settings.h"
#include "support/fake_backend.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// resetDefaults runs before and after every test, so each one starts from the fixed defaults and
// leaves no changed preference behind.
class DefaultSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { DefaultSettings::resetDefaults(); }
    void TearDown() override { DefaultSettings::resetDefaults(); }
    SharedPreferencesStore &store() { return KorvelPreference::store(); }
};

TEST_F(DefaultSettingsTest, EachChoiceChangesTheLiveValueAndItsPreferenceAndTheRaasFollows)
{
    auto *g = KorvelGlobal::instance();
    // Two cheques of 1000 and 2000 due 10 and 15 days after the start, at interest 3.0. Each
    // lambda builds a new calculator on every call, so it picks up the round type and interest
    // flag as they stand at that moment.
    const ChequeGroupListModel group = chequeGroup({cheque(1000, addDays(kStart(), 10)), cheque(2000, addDays(kStart(), 15))},
                                                   kStart(), 3.0);
    const auto dayCount = [&] { return ChequeRaasCalculator(group, RaasSettings::chequeRoundType()).dayCount(); };
    const auto sum = [&] { return ChequeRaasCalculator(group, RaasSettings::chequeRoundType()).getPriceSum(RaasSettings::plusInterest()); };
    // With the default round type the day count stays fractional; the checks below show up giving
    // 14 and down giving 13.
    EXPECT_DOUBLE_EQ(dayCount(), 13.3);

    QSignalSpy rounding(g, &KorvelGlobal::defaultRoundTypeChanged);
    DefaultSettings::setRoundType(RoundType::up);
    EXPECT_EQ(rounding.count(), 1);
    // RoundType::up is stored as the int 2 under the key that Korveltems gives for
    // defaultRoundType.
    EXPECT_EQ(store().getInt(Korveltems::_getFieldName("defaultRoundType")), 2);
    EXPECT_DOUBLE_EQ(dayCount(), 14);
    DefaultSettings::setRoundType(RoundType::down);
    EXPECT_DOUBLE_EQ(dayCount(), 13);

    const double withInterest = sum();
    DefaultSettings::setPlusInterest(false);
    EXPECT_EQ(store().getBool(Korveltems::_getFieldName("plusInterest")), false);
    // With plusInterest off the sum is only the face amounts, 1000 + 2000; with it on the sum was
    // above that.
    EXPECT_DOUBLE_EQ(sum(), 3000);
    EXPECT_GT(withInterest, 3000);

    DefaultSettings::setCurrency(CurrencyEnum::Toman);
    // Currency is stored as an int as well, and Toman is 1.
    EXPECT_EQ(store().getInt(Korveltems::_getFieldName("defaultCurrency")), 1);
    DefaultSettings::setDefaultInterest(4.3);
    EXPECT_DOUBLE_EQ(g->defaultInterest(), 4.3);
    EXPECT_DOUBLE_EQ(*store().getDouble(Korveltems::_getFieldName("defaultInterest")), 4.3);
}

// A fractional count keeps only its whole part, so 45.9 becomes 45, and changing the kind keeps
// the count of 30. NaN, infinity and negatives are refused and leave the stored period as it was.
TEST_F(DefaultSettingsTest, SettlementCountTakesTheWholePartAndTheKindKeepsTheCount)
{
    auto *g = KorvelGlobal::instance();
    EXPECT_EQ(g->defaultSettlementPeriod(), (SettlementPeriodModel{30, SettlementPeriodEnum::daily}));
    DefaultSettings::setSettlementKind(SettlementPeriodEnum::monthly);
    EXPECT_EQ(g->defaultSettlementPeriod(), (SettlementPeriodModel{30, SettlementPeriodEnum::monthly}));
    // The settlement kind is stored as its name text, unlike round type and currency, which are
    // stored as ints.
    EXPECT_EQ(store().getString(Korveltems::_getFieldName("defaultSettlementEnum")), QStringLiteral("monthly"));
    EXPECT_TRUE(DefaultSettings::setSettlementCount(45.9));
    EXPECT_EQ(g->defaultSettlementPeriod(), (SettlementPeriodModel{45, SettlementPeriodEnum::monthly}));
    for (double bad : {std::nan(""), double(INFINITY), -1.0})
        EXPECT_FALSE(DefaultSettings::setSettlementCount(bad)) << bad;
    EXPECT_EQ(g->defaultSettlementPeriod().period, 45);
}

// Reset restores the listed defaults, drops the lock secrets, the failure count and the colour
// labels, and leaves the theme mode alone.
TEST_F(DefaultSettingsTest, ResetRestoresTheFixedSetDropsLabelsAndSecretsAndKeepsTheRest)
{
    auto *g = KorvelGlobal::instance();
    DefaultSettings::setCurrency(CurrencyEnum::Toman);
    DefaultSettings::setRoundType(RoundType::up);
    DefaultSettings::setPlusInterest(false);
    DefaultSettings::setDefaultInterest(7.5);
    DefaultSettings::setSettlementCount(10);
    g->setIsAddSignature(true);
    g->setThemeMode(2);
    ColorTagLabels::setLabel(ColorTagType::red, QStringLiteral("VIP"));
    ASSERT_TRUE(*awaitTask(AppLockSecrets::save(LockSecretKind::password, QStringLiteral("pw"))));
    LockAttempts::shared().recordFailure();

    QSignalSpy currency(g, &KorvelGlobal::defaultCurrencyChanged);
    // Reset emits defaultCurrencyChanged once, so bound screens pick up the change without a
    // restart.
    ASSERT_TRUE(DefaultSettings::resetDefaults());
    EXPECT_EQ(currency.count(), 1) << "the screens hear of it at once";
    EXPECT_EQ(g->defaultCurrency(), CurrencyEnum::Rial);
    EXPECT_EQ(g->defaultRoundType(), RoundType::none);
    EXPECT_TRUE(g->plusInterest());
    EXPECT_DOUBLE_EQ(g->defaultInterest(), 4.0);
    EXPECT_EQ(g->defaultSettlementPeriod(), (SettlementPeriodModel{30, SettlementPeriodEnum::daily}));
    EXPECT_FALSE(g->isAddSignature());
    EXPECT_FALSE(AppLockSecrets::hasAny());
    EXPECT_EQ(LockAttempts::shared().failedCount(), 0);
    EXPECT_EQ(ColorTagLabels::label(ColorTagType::red), QString());
    EXPECT_EQ(g->themeMode(), 2) << "the look is not part of the reset";
    // Theme mode is set back by hand because neither this reset nor TearDown's reset touches it.
    g->setThemeMode(0);
}

} // namespace
