// What a start maps into the process: the built program with the real app module, a warm private
// workspace, up to home. The report preview's web engine (Qt WebEngine, Qt Quick and the OpenGL
// driver behind them) and the render's JavaScript engine must wait for the first report, and
// libraries home does not use stay out.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "runner_process_fixture.h"

namespace korvel::test {
namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The day's log of the data folder, where home writes its update check once it is on screen.
bool waitForLog(const QString &logFolder, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QString &name : QDir(logFolder).entryList({"log_*.txt"}, QDir::Files))
            if (readFile(logFolder + "/" + name).contains(text))
                return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(RunnerStartFootprint, HomeComesUpWithoutTheReportPreviewsWebEngine)
{
    RunnerProcesses runner(false);
    // Past the introduction: the first start goes straight to home.
    const QString preferences = runner.home() + "/.config/Quenloft/korvel";
    QDir().mkpath(preferences);
    QFile prefs(preferences + "/korvel_preferences.json");
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"hasSeenIntro": true})");
    prefs.close();

    QProcess *korvel = runner.start({});
    ASSERT_TRUE(RunnerProcesses::waitForLine(korvel, "window shown", 30000)) << RunnerProcesses::output(korvel).toStdString();
    ASSERT_TRUE(waitForLog(runner.dataHome() + "/korvel/log", "/public/check-update", 30000))
        << "home did not come up\n" << RunnerProcesses::output(korvel).toStdString();

    const QString maps = readFile(QString("/proc/%1/maps").arg(korvel->processId()));
    ASSERT_TRUE(maps.contains("libkorvel_app.so")) << "the app module is mapped, so the list is the real one";
    for (const char *library : {"libkorvel_report_view", "libQt6WebEngineCore", "libQt6WebEngineWidgets",
                                "libQt6Quick.so", "libQt6Qml.so", "libLLVM", "libkorvel_js_engine",
                                "libjavascriptcoregtk"})
        EXPECT_FALSE(maps.contains(library)) << library << " is mapped at home";
    // Nor what home has no use for: the story viewer's video player (Qt Multimedia and the sound
    // server's client), the network information backends (the HTTP client asks the host's
    // connectivity channel) with GIO behind one of them, and the image format plugins (home's
    // pictures are PNG and SVG, read without asking every plugin).
    for (const char *library : {"libkorvel_story_player", "libQt6Multimedia", "libpulse", "libqglib.so",
                                "libqnetworkmanager.so", "libgio-2.0", "libqtiff.so", "libqwebp.so",
                                "libqjpeg.so", "libqgif.so", "libqmng.so", "libqicns.so", "libqico.so", "libqtga.so",
                                "libqwbmp.so"})
        EXPECT_FALSE(maps.contains(library)) << library << " is mapped at home";

    ::kill(korvel->processId(), SIGTERM);
    EXPECT_EQ(RunnerProcesses::waitForExit(korvel, 30000), 0) << RunnerProcesses::output(korvel).toStdString();
}

} // namespace
} // namespace korvel::test
