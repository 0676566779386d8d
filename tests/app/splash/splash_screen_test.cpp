// The splash's choice of the next page, and the first-run path through the introduction to home.
#include <QAbstractButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "_core/routes/app_navigator.h"
#include "my_app.h"
#include "_core/scaffold/app_scaffold.h"
#include "_core/scaffold/current_index.h"
#include "_core/scaffold/desktop_side_bar.h"
#include "_zv_shared/widgets/app_button.h"
#include "_core/app_language.h"
#include "home/home_screen.h"
#include "intro/intro_controller.h"
#include "intro/intro_screen.h"
#include "splash/splash_screen.h"
#include "support/temp_home.h"
#include "support/timer_waits.h"

using namespace korvel;

namespace {

// A short splash keeps the first-run tests quick.
constexpr int kSplashWaitMs = 20;

// One case of the route choice: the pin-code hash and the four-digit hash (empty means none is
// set), whether the introduction was seen, and the route expected.
struct NextRouteCase {
    const char *pinCode;
    const char *fourDigit;
    bool seenIntro;
    const char *expected;
};

// gtest uses this PrintTo to name a failing case by its fields instead of printing its raw bytes.
void PrintTo(const NextRouteCase &c, std::ostream *os)
{
    *os << "pin=" << c.pinCode << " four=" << c.fourDigit << " seen=" << c.seenIntro;
}

// Every route builds an empty widget; the route choice is judged only by the name returned.
QWidget *blank(const RouteState &) { return new QWidget(); }

// The splash, introduction and home routes are always present; the two lock screens are added only
// when asked for, so nextRoute can be checked against both tables.
RouteTable shellTable(bool withLockScreens)
{
    RouteTable t;
    for (const QString &name : {RouteNames::splash, RouteNames::intro, RouteNames::home})
        t.addRoute(name, {}, blank);
    if (withLockScreens) {
        t.addRoute(RouteNames::pinCode, {}, blank);
        t.addRoute(RouteNames::fourDigitPin, {}, blank);
    }
    return t;
}

// Before the lock screens are part of the route table a lock setting cannot send the splash to a
// page that does not exist.
class NextRouteWithoutLockScreensTest : public ::testing::TestWithParam<NextRouteCase> {};

TEST_P(NextRouteWithoutLockScreensTest, Chooses)
{
    const NextRouteCase c = GetParam();
    // Without lock-screen routes a set hash must not be chosen: in these cases seenIntro alone
    // picks between /intro and /home.
    EXPECT_EQ(SplashScreen::nextRoute(c.pinCode, c.fourDigit, c.seenIntro, shellTable(false)),
              QString::fromUtf8(c.expected));
}

// A pin hash with the introduction seen still gives /home, and a four-digit hash with it unseen
// gives /intro, because neither lock route exists in this table.
INSTANTIATE_TEST_SUITE_P(Cases, NextRouteWithoutLockScreensTest,
                         ::testing::Values(NextRouteCase{"", "", false, "/intro"}, NextRouteCase{"", "", true, "/home"},
                                           NextRouteCase{"hash", "", true, "/home"},
                                           NextRouteCase{"", "hash", false, "/intro"}));

class NextRouteWithLockScreensTest : public ::testing::TestWithParam<NextRouteCase> {};

// With both lock screens present the order holds: a pin-code hash wins even when a four-digit hash
// is also set, the four-digit hash comes next, then the introduction if unseen, and home last.
TEST_P(NextRouteWithLockScreensTest, PasswordBeforePinBeforeIntroductionBeforeHome)
{
    const NextRouteCase c = GetParam();
    EXPECT_EQ(SplashScreen::nextRoute(c.pinCode, c.fourDigit, c.seenIntro, shellTable(true)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, NextRouteWithLockScreensTest,
                         ::testing::Values(NextRouteCase{"hash", "1234hash", true, "/pinCode"},
                                           NextRouteCase{"hash", "", false, "/pinCode"},
                                           NextRouteCase{"", "1234hash", false, "/fourDigitPin"},
                                           NextRouteCase{"", "", false, "/intro"}, NextRouteCase{"", "", true, "/home"}));

class FirstRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // The Persian locale makes the app lay out right to left, which the side-bar check at the
        // end of the first-run test expects.
        KorvelGlobal::instance()->setAppLocale("fa");
        AppLanguage::apply(QStringLiteral("fa"));
        SplashScreen::setWaitMs(kSplashWaitMs);
        // currentIndex() is shared state; setting it to 0 keeps a section chosen by an earlier
        // test from carrying into this one.
        currentIndex() = 0;
        window.resize(1400, 900);
    }
    void TearDown() override { SplashScreen::setWaitMs(SplashScreen::waitMs); }

    MyApp *startApp()
    {
        // The app is a child of the fixture's window and fills it; each test deletes its app
        // itself before the window goes.
        auto *app = new MyApp(&window);
        app->setGeometry(window.rect());
        window.show();
        app->start();
        return app;
    }
    bool waitForRoute(MyApp *app, const QString &name)
    {
        // Spins the event loop until the navigator shows the named route, for up to 3 seconds; it
        // returns false on timeout, and every caller asserts on it.
        return QTest::qWaitFor([&] { return app->navigator()->currentName() == name; }, 3000);
    }

    test::TempHome home;
    QWidget window;
};

TEST_F(FirstRunTest, TheSplashLeadsToTheIntroductionWhichLeadsHomeOnce)
{
    MyApp *app = startApp();
    // Right after start, before the splash's wait runs out, the navigator is still on "/".
    EXPECT_EQ(app->navigator()->currentName(), "/");
    ASSERT_TRUE(waitForRoute(app, "/intro"));
    // A depth of 1 on /intro means the splash was replaced rather than pushed under the
    // introduction.
    EXPECT_EQ(app->navigator()->depth(), 1) << "the splash replaced itself";

    auto *intro = qobject_cast<IntroScreen *>(app->navigator()->currentPage());
    ASSERT_TRUE(intro);
    EXPECT_FALSE(intro->prevButton()->isEnabled());
    EXPECT_TRUE(intro->nextButton()->isEnabled());
    EXPECT_EQ(intro->goToAppButton()->type(), ButtonType::flat);
    // Seven clicks reach the last slide only when there are at most eight slides; the check below
    // then shows that the next button stops there.
    for (int i = 0; i < 7; ++i)
        QTest::mouseClick(intro->nextButton(), Qt::LeftButton);
    EXPECT_EQ(intro->shownSlide(), IntroController::slideCount - 1) << "the last slide stops the next button";
    EXPECT_FALSE(intro->nextButton()->isEnabled());
    EXPECT_EQ(intro->goToAppButton()->type(), ButtonType::filled);
    QTest::mouseClick(intro->prevButton(), Qt::LeftButton);
    EXPECT_EQ(intro->shownSlide(), IntroController::slideCount - 2);

    // The QPointer turns null once the controller is deleted, which lets the test see it go with
    // its page.
    QPointer<IntroController> introController = intro->controller();
    ASSERT_TRUE(introController);
    QTest::mouseClick(intro->goToAppButton(), Qt::LeftButton);
    EXPECT_TRUE(Korveltems().hasSeenIntro());
    EXPECT_TRUE(KorvelGlobal::instance()->hasSeenIntro()) << "the live copy holds it with no copy back";
    ASSERT_TRUE(waitForRoute(app, "/home"));
    // Runs the pending deferred deletions now, so the removed introduction and its controller are
    // gone before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(introController) << "the introduction's controller left with its page";

    auto *homeScreen = qobject_cast<HomeScreen *>(app->navigator()->currentPage());
    ASSERT_TRUE(homeScreen);
    EXPECT_EQ(homeScreen->shownIndex(), 0) << "the cheque groups come first";
    ASSERT_TRUE(homeScreen->page()->sideBar());
    EXPECT_TRUE(homeScreen->page()->sideBar()->entries().at(0)->isSelected());
    // The Persian locale set in SetUp must carry through to the home side bar's layout.
    EXPECT_EQ(homeScreen->page()->sideBar()->layoutDirection(), Qt::RightToLeft);

    // A later start skips the introduction.
    delete app;
    // The second app starts after the first recorded the introduction as seen, so it must reach
    // /home without /intro.
    MyApp *second = startApp();
    ASSERT_TRUE(waitForRoute(second, "/home"));
    delete second;
}

TEST_F(FirstRunTest, ASplashThatIsNoLongerInFrontNavigatesNowhere)
{
    MyApp *app = startApp();
    // Another route is pushed in front while the splash is still waiting.
    app->navigator()->goNamed(RouteNames::workspaceSwitching);
    // waitPastDelay waits beyond the splash's 20 ms; the splash, no longer in front, must then
    // leave the current route alone.
    ASSERT_TRUE(test::waitPastDelay(kSplashWaitMs)); // the splash's own wait has run out

    EXPECT_EQ(app->navigator()->currentName(), RouteNames::workspaceSwitching);
    delete app;
}

} // namespace
