// The window set-up at start-up, over the runner's real window-management channel.
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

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
    Korveltems().setWindowsMaximized(true);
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

} // namespace
} // namespace korvel
