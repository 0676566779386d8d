// The shutdown handler the app module registers, and the start-up helpers of the runner.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

#include "command_line.h"
#include "host_window.h"
#include "plugins/app_plugins.h"
#include "runner_host.h"
#include "support/temp_home.h"
#include "webview_data_folder.h"

namespace korvel::runner {
namespace {

// The window is declared before the host, so it already exists when the host and its plugins are
// built from it.
struct HostFixture {
    HostWindow window;
    RunnerHost host{&window, {}, registerAppPlugins(&window, {}, "/opt/korvel/korvel")};
};

TEST(RunnerShutdownHandler, RunsOnceAndEndsExactlyOnce)
{
    {
        HostFixture f;
        int ran = 0, ended = 0;
        f.host.setShutdownHandler([&] { ++ran; });
        f.host.runShutdown([&] { ++ended; });
        // The second runShutdown neither reruns the handler nor ends a second time.
        f.host.runShutdown([&] { ++ended; });
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(ended, 1);
    }
    {
        // An asynchronous handler: the end waits for `finished`, and a late second call is ignored.
        HostFixture f;
        int ended = 0;
        std::function<void()> finish;
        f.host.setAsyncShutdownHandler([&](std::function<void()> finished) { finish = finished; });
        // The second argument is a time limit in milliseconds; here it is long enough that only
        // finished can end the run.
        f.host.runShutdown([&] { ++ended; }, 5000);
        EXPECT_EQ(ended, 0);
        ASSERT_TRUE(finish);
        finish();
        // Calling finished twice still ends only once.
        finish();
        EXPECT_EQ(ended, 1);
    }
    {
        // A handler that never finishes does not keep the program alive.
        HostFixture f;
        int ended = 0;
        f.host.setAsyncShutdownHandler([](std::function<void()>) {});
        QElapsedTimer clock;
        clock.start();
        // The 200 ms limit ends the run without finished being called; checking for at least 190
        // ms leaves room for timer slack.
        f.host.runShutdown([&] { ++ended; }, 200);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 3000));
        EXPECT_GE(clock.elapsed(), 190);
    }
    {
        // A throwing handler still ends the program; a later registration replaces the earlier.
        HostFixture f;
        int ended = 0, first = 0;
        f.host.setShutdownHandler([&] { ++first; });
        f.host.setShutdownHandler([] { throw std::runtime_error("disk full"); });
        f.host.runShutdown([&] { ++ended; });
        EXPECT_EQ(first, 0);
        // The exception is contained, and the end still runs once.
        EXPECT_EQ(ended, 1);
    }
}

TEST(RunnerHostWindow, CloseAsksForShutdownUnlessPreventedAndNeverClosesByItself)
{
    HostWindow window;
    window.show();
    QSignalSpy shutdown(&window, &HostWindow::shutdownRequested);
    QSignalSpy blocked(&window, &HostWindow::closeBlocked);
    window.setPreventClose(true);
    window.close();
    // A prevented close emits closeBlocked and leaves the window open.
    EXPECT_EQ(blocked.count(), 1);
    EXPECT_EQ(shutdown.count(), 0);
    EXPECT_TRUE(window.isVisible());
    window.setPreventClose(false);
    window.close();
    // A second close while shutdown is pending does not request shutdown again.
    window.close();
    EXPECT_EQ(shutdown.count(), 1);
    // The window stays while the app module flushes.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "korvel");
}

TEST(RunnerHostServices, ChannelsAreReachableByNameAndType)
{
    HostFixture f;
    const QStringList expected{"app_links", "local_notifications", "battery", "connectivity",
                               "downloads", "file_selector", "gallery_saver", "hot_keys",
                               "screen_info", "url_launcher", "url_scheme", "window_manager"};
    // registerAppPlugins registers the channels in this order, and each name must then be found
    // through plugin().
    EXPECT_EQ(f.host.plugins().registrationOrder, expected);
    for (const QString &name : expected)
        EXPECT_NE(f.host.plugin(name), nullptr) << name.toStdString();
    // An unknown name returns null.
    EXPECT_EQ(f.host.plugin("no_such_channel"), nullptr);
    EXPECT_EQ(f.host.mainWindow(), &f.window);
    platform::HostServices::setCurrent(&f.host);
    EXPECT_EQ(&platform::HostServices::current()->windowManager(), &f.host.windowManager());
    // The current host is reset, so it does not outlive the fixture and point into a destroyed
    // host in later tests.
    platform::HostServices::setCurrent(nullptr);
}

TEST(RunnerStartUp, WebViewDataFolderIsSetOnlyWhenUnset)
{
    test::TempHome home;
    // Cleared first so that the function sees the variable as unset.
    qunsetenv(kWebViewDataFolderVariable);
    const QString expected = home.dataHome() + "/korvel/webview2_default";
    EXPECT_EQ(prepareWebViewDataFolder(), expected);
    // The chosen folder is also exported to the environment and created on disk.
    EXPECT_EQ(qEnvironmentVariable(kWebViewDataFolderVariable), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    // Without XDG_DATA_HOME the folder goes under ~/.local/share.
    qunsetenv(kWebViewDataFolderVariable);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(prepareWebViewDataFolder(), home.path() + "/.local/share/korvel/webview2_default");

    qputenv(kWebViewDataFolderVariable, (home.path() + "/chosen").toUtf8());
    EXPECT_EQ(prepareWebViewDataFolder(), home.path() + "/chosen");
    // When the variable is already set, its value is returned unchanged and no folder is created.
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/chosen"));
    qunsetenv(kWebViewDataFolderVariable);
}

TEST(RunnerStartUp, ArgumentsAreUtf8WithoutTheProgramPathAndBadBytesBecomeEmpty)
{
    // argv holds the program path, a non-ASCII link, an argument with a space, one with invalid
    // UTF-8 bytes and an empty string.
    QByteArray program("/opt/korvel/korvel"), link("korvel://x?name=علی"), blank("two words"),
        bad("\xff\xfe-bad"), empty;
    char *argv[] = {program.data(), link.data(), blank.data(), bad.data(), empty.data()};
    // The program path is dropped and the invalid argument becomes empty; the space stays inside a
    // single argument.
    EXPECT_EQ(commandLineArguments(5, argv),
              (QStringList{QString::fromUtf8("korvel://x?name=علی"), "two words", "", ""}));
    // With argc of 1 only the program path is present, so the list is empty.
    EXPECT_TRUE(commandLineArguments(1, argv).isEmpty());
}

} // namespace
} // namespace korvel::runner
