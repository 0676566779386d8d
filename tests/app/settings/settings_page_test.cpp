// The settings page, its sheets and the reset as a user meets them, and the animated changes of
// page and look.
#include <QApplication>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/themes/desktop_transition.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/app_lock_secrets.h"
#include "settings/default_settings.h"
#include "settings/settings_main_screen.h"
#include "settings/common/settings_menu_item.h"
#include "settings/sheets/default_settings_sheets.h"
#include "settings/sheets/option_card.h"
#include "update_checker/latest_change_bottom_sheet.h"
#include "update_checker/latest_change_model.h"
#include "preferences/korveltems.h"
#include "support/fake_backend.h"

using namespace korvel;

namespace {

// Builds the settings page in a shown 1100 by 800 window after loading English and resetting
// defaults, and resets defaults again afterwards so no test's choices reach the next.
class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        DefaultSettings::resetDefaults();
        window.resize(1100, 800);
        page = new SettingsMainScreen(&window);
        page->resize(window.size());
        window.show();
    }
    void TearDown() override { DefaultSettings::resetDefaults(); }
    // Value text of the row with this title, or "<no row>" when the page has none, so a missing
    // row fails the comparison with a readable value.
    QString value(const QString &title)
    {
        SettingsMenuItem *r = page->row(title);
        return r ? r->value() : QStringLiteral("<no row>");
    }
    QWidget window;
    SettingsMainScreen *page = nullptr;
};

TEST_F(SettingsPageTest, RowsShowTheLiveDefaultsAndFollowTheSheetsWhileTheyAreOpen)
{
    // With defaults reset the rows show the default choices, and the developer row is absent while
    // developer mode is off.
    EXPECT_EQ(value("Calculate Total"), QStringLiteral("Add Interest to Total"));
    EXPECT_EQ(value("Default Invoice Settlement Period"), QStringLiteral("30 Day"));
    EXPECT_EQ(value("Default Interest"), QStringLiteral("% 4"));
    EXPECT_EQ(value("Currency"), QStringLiteral("Rial"));
    EXPECT_EQ(value("Header Rounding"), QStringLiteral("No rounding"));
    EXPECT_EQ(value("App Language"), QStringLiteral("English"));
    EXPECT_EQ(page->row("Developer Tools"), nullptr);

    // Each sheet below is created on its own rather than opened from the page, and the page row
    // changes at once after each choice.
    RaasRoundBottomSheet rounding;
    // Card 1 is rounding up; choosing it also deselects card 0.
    rounding.cards()[1]->click();
    EXPECT_EQ(value("Header Rounding"), QStringLiteral("Rounding up"));
    EXPECT_TRUE(rounding.cards()[1]->isSelected());
    EXPECT_FALSE(rounding.cards()[0]->isSelected());

    DefaultCurrencyBottomSheet currency;
    // Card 0 of the currency sheet is Toman, which the row spells "Tooman".
    currency.cards()[0]->click();
    EXPECT_EQ(value("Currency"), QStringLiteral("Tooman"));

    InterestBottomSheet plus;
    plus.cards()[1]->click();
    EXPECT_EQ(value("Calculate Total"), QStringLiteral("Subtract Interest from Total"));

    DefaultInterestBottomSheet interest;
    // Three steps from the default 4 reach 4.3, so each step adds 0.1; the page shows it as "%
    // 4.3".
    interest.stepper()->plus();
    interest.stepper()->plus();
    interest.stepper()->plus();
    EXPECT_DOUBLE_EQ(KorvelGlobal::instance()->defaultInterest(), 4.3);
    EXPECT_EQ(value("Default Interest"), QStringLiteral("% 4.3"));

    DefaultSettlementPeriodBottomSheet period;
    // Choice 1 switches the unit to months and keeps the count of 30.
    period.choices()[1]->click();
    EXPECT_EQ(value("Default Invoice Settlement Period"), QStringLiteral("30 Month"));
    // A calculated 45.9 is taken as 45; a calculation with no value leaves the field at 45.
    period.takeCalculated(45.9);
    EXPECT_EQ(value("Default Invoice Settlement Period"), QStringLiteral("45 Month"));
    period.takeCalculated(std::nullopt);
    EXPECT_EQ(period.countField()->text(), QStringLiteral("45"));

    // The switch in row 2 turns on adding the signature.
    page->switchRow(2)->toggle()->click();
    EXPECT_TRUE(KorvelGlobal::instance()->isAddSignature());

    // Turning developer mode on adds the developer row; it is turned off again before the test
    // ends.
    KorvelGlobal::instance()->setIsOnDeveloperMode(true);
    EXPECT_NE(page->row("Developer Tools"), nullptr);
    KorvelGlobal::instance()->setIsOnDeveloperMode(false);
}

TEST_F(SettingsPageTest, ResetShowsTheDefaultsAtOnceAndTheLockNoLongerEngages)
{
    // Currency, rounding and a stored PIN are all moved off their defaults so the reset has
    // something to undo in each.
    DefaultSettings::setCurrency(CurrencyEnum::Toman);
    DefaultSettings::setRoundType(RoundType::down);
    // awaitTask runs the save to its end; the stored result must be true.
    ASSERT_TRUE(*test::awaitTask(AppLockSecrets::save(LockSecretKind::pin, QStringLiteral("1234"))));
    auto *dialog = new ResetDefaultSettingsDialog;
    // Opened as a 460-wide dialog over the page.
    ModalRoute *route = openAppDialog(dialog, page, true, 460);
    // One click must close the dialog, show every default on the page at once and leave no lock
    // secret stored.
    dialog->resetButton()->click();
    EXPECT_TRUE(route->isClosed());
    EXPECT_EQ(value("Currency"), QStringLiteral("Rial"));
    EXPECT_EQ(value("Header Rounding"), QStringLiteral("No rounding"));
    EXPECT_EQ(value("Default Interest"), QStringLiteral("% 4"));
    EXPECT_FALSE(AppLockSecrets::hasAny());
}

TEST_F(SettingsPageTest, FooterLogoFollowsLanguageAndLookAndUnbuiltFeaturesShowTheEmptyView)
{
    // English has a logo of its own and Persian uses the plain one; the second argument selects
    // between the light and dark file.
    EXPECT_EQ(SettingsMainScreen::logoAssetFor("en", false), QStringLiteral("assets/images/English-Logo-Dark.svg"));
    EXPECT_EQ(SettingsMainScreen::logoAssetFor("fa", true), QStringLiteral("assets/images/logo-light.svg"));
    // A whole interest shows with no decimals, a fractional one keeps its decimal.
    EXPECT_EQ(SettingsMainScreen::interestValueText(0.0), QStringLiteral("% 0"));
    EXPECT_EQ(SettingsMainScreen::interestValueText(4.5), QStringLiteral("% 4.5"));

    QStackedWidget stack;
    AppNavigator nav(&stack);
    // The page routes through the root navigator, so it is set here and cleared at the end of the
    // test.
    AppNavigator::setRoot(&nav);
    nav.goNamed(QStringLiteral("/settings"));
    const int depth = nav.depth();
    // A feature this build lacks opens a modal empty view instead of pushing a page, so the depth
    // stays as it was.
    SettingsMainScreen::openRoute(page, QStringLiteral("/featureNotInThisBuild"), QStringLiteral("GalleryAdd"), QStringLiteral("Images"));
    EXPECT_EQ(nav.depth(), depth) << "no page for a feature this build lacks";
    EXPECT_TRUE(ModalRoute::isAnyOpen(page));
    SettingsMainScreen::openRoute(page, QStringLiteral("/privacyPolicy"), {}, {});
    EXPECT_EQ(nav.currentName(), QStringLiteral("/privacyPolicy"));
    // Without a mounted workspace the log viewer says so rather than failing.
    EXPECT_NO_THROW(SettingsMainScreen::openRoute(page, QStringLiteral("/operationLogs"), {}, {}));
    EXPECT_EQ(nav.currentName(), QStringLiteral("/operationLogs"));
    AppNavigator::setRoot(nullptr);
}

// Each fade is checked by waiting for it to be running and then for it to be gone.
TEST(LookAnimationTest, PageChangesAndThemeChangesFadeTheOldPictureOut)
{
    QStackedWidget stack;
    stack.resize(400, 300);
    auto *a = new QWidget;
    auto *b = new QWidget;
    stack.addWidget(a);
    stack.addWidget(b);
    // attach keeps current() set only while a fade runs.
    auto *transition = DesktopTransition::attach(&stack);
    stack.show();
    stack.setCurrentWidget(b);
    QTRY_VERIFY(transition->current() && transition->current()->isRunning());
    QTRY_VERIFY(!transition->current());

    QWidget root;
    root.resize(300, 200);
    root.show();
    auto *themeFade = ThemeChangeAnimation::attach(&root);
    auto &m = AppThemeModeManager::instance();
    // An empty mode store is set before the modes change; loading and applying light first makes
    // the move to dark a change the fade reacts to.
    m.setModeStore({});
    m.loadMode(AppThemeMode::light);
    m.apply();
    m.setMode(AppThemeMode::dark);
    ASSERT_TRUE(themeFade->current());
    EXPECT_TRUE(themeFade->current()->isRunning());
    QTRY_VERIFY(!themeFade->current());
    // Back to light so later tests start in the light look.
    m.setMode(AppThemeMode::light);
}

} // namespace

// Uses the page fixture from outside the anonymous namespace; clicking the row twice must open
// exactly one sheet each time and leave the stored app version as it was.
TEST_F(SettingsPageTest, LatestVersionChangesOpensTheWhatsNewSheetEveryTimeAndRecordsNothing)
{
    // Points the model at the source tree so it finds its change texts; cleared at the end.
    LatestChangeModel::setAssetRoot(QStringLiteral(KORVEL_SOURCE_DIR));
    // The stored app version before the clicks, compared again at the end.
    const QString seen = Korveltems().appVersion();
    SettingsMenuItem *row = page->row(S::current().lastVersionChanges());
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(row, Qt::LeftButton);
        QList<LatestChangeView *> open;
        // Only change views whose route is still open count, so the sheet closed in the first try
        // is not counted in the second.
        for (LatestChangeView *v : window.findChildren<LatestChangeView *>())
            if (ModalRoute *r = ModalRoute::of(v); r && !r->isClosed())
                open << v;
        ASSERT_EQ(open.size(), 1) << "try " << i;
        // Closed and events processed before the next click.
        ModalRoute::of(open.first())->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(Korveltems().appVersion(), seen);
    LatestChangeModel::setAssetRoot({});
}
