// The window set-up at start-up, over the runner's real window-management channel.
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "_zv_shared/core/desktop_config_handler.h"
#include "host_window.h"
#include "plugins/app_plugins.h"
#include "runner_host.h"
#include "support/temp_home.h"
#include "support/timer_waits.h"

namespace korvel {
namespace {

class DesktopConfig : public testing::Test {
protected:
    DesktopConfig() { EXPECT_TRUE(KorvelPreference::initSP().isOk()); }
    test::TempHome home;
    runner::HostWindow window;
    runner::RunnerHost host{&window, {}, runner::registerAppPlugins(&window, {}, "/opt/korvel/korvel")};

    void startAndSettle()
    {
        DesktopConfigHandler::configInitialDesktopWindowSize(host);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 2000));
        // The stored state is applied by a timer started as the window showed.
        ASSERT_TRUE(test::waitPastDelay(DesktopConfigHandler::kRestoreMaximizedDelayMs));
    }
};

TEST_F(DesktopConfig, RestoresTheStoredMaximisedStateAfterShowing)
{
    KorvelGlobal::instance()->setIsWindowsMaximized(true);
    startAndSettle();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.minimumSize(), QSize(1300, 800));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(QFile::exists(home.dataHome() + "/applications/korvel-url-handler.desktop"));
}

TEST_F(DesktopConfig, FirstStartStaysUnmaximisedAndTheListenerFollowsTheWindow)
{
    startAndSettle();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(Korveltems().isWindowsMaximized());
    host.windowManager().maximize();
    EXPECT_TRUE(Korveltems().isWindowsMaximized());
    host.windowManager().unmaximize();
    EXPECT_FALSE(Korveltems().isWindowsMaximized());
}

TEST_F(DesktopConfig, TheWindowSizeComesBackAfterARestart)
{
    startAndSettle();
    window.resize(1500, 900);
    ASSERT_TRUE(QTest::qWaitFor([] { return Korveltems().windowSize() == QSize(1500, 900); }, 3000));
    // Maximising does not replace the size the window comes back to.
    host.windowManager().maximize();
    ASSERT_TRUE(test::waitPastDelay(DesktopConfigHandler::kRememberSizeDelayMs));
    EXPECT_EQ(Korveltems().windowSize(), QSize(1500, 900));
    host.windowManager().unmaximize();
    window.resize(1600, 950);
    DesktopConfigHandler::rememberWindowSize(&window); // as the shutdown does, before the pause
    EXPECT_EQ(Korveltems().windowSize(), QSize(1600, 950));

    // The next start of the program: a new window at the runner's start size.
    runner::HostWindow next;
    next.resize(1280, 720);
    runner::RunnerHost nextHost{&next, {}, runner::registerAppPlugins(&next, {}, "/opt/korvel/korvel")};
    DesktopConfigHandler::configInitialDesktopWindowSize(nextHost);
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.isVisible(); }, 2000));
    ASSERT_TRUE(test::waitPastDelay(DesktopConfigHandler::kRestoreMaximizedDelayMs));
    EXPECT_FALSE(next.isMaximized());
    EXPECT_EQ(next.size(), QSize(1600, 950));
}

} // namespace
} // namespace korvel
