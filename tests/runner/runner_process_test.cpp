// The korvel program as the user meets it: real processes, a private HOME and runtime folder.
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>

#include "runner_process_fixture.h"

namespace korvel::test {
namespace {

// Returns an empty string when the file cannot be opened, so a missing file fails the comparisons
// below instead of stopping the test.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(RunnerSingleInstance, SecondStartHandsItsLinkToTheRunningInstanceAndEndsWithZero)
{
    // The default fixture uses the probe app module, whose "probe:" lines on standard output are
    // what these checks read.
    RunnerProcesses runner;
    // The first start becomes the running instance, and its own link is reported as its initial
    // link rather than as a handed-over one.
    QProcess *first = runner.start({"korvel://first"});
    ASSERT_TRUE(RunnerProcesses::waitForLine(first, "window shown")) << RunnerProcesses::output(first).toStdString();
    EXPECT_TRUE(RunnerProcesses::output(first).contains("probe: initial link korvel://first"));

    // Two arguments, one with a blank, check that the link text is handed over whole.
    QProcess *second = runner.start({"korvel://open?group=7 x", "extra"});
    // Exit code 0 is how the second start reports a successful hand-over.
    EXPECT_EQ(RunnerProcesses::waitForExit(second), 0);
    EXPECT_TRUE(RunnerProcesses::output(second).contains("instance: handed over"));
    // The second start never got as far as loading the app module.
    EXPECT_FALSE(RunnerProcesses::output(second).contains("probe:"));

    // The blank inside the link survives the trip to the running instance.
    ASSERT_TRUE(RunnerProcesses::waitForLine(first, "probe: link korvel://open?group=7 x"))
        << RunnerProcesses::output(first).toStdString();
    EXPECT_TRUE(RunnerProcesses::output(first).contains("window brought to front"));

    // A start without a link still raises the window but hands nothing to the app module.
    QProcess *third = runner.start({});
    // A start without arguments still ends with 0 once it has handed over.
    EXPECT_EQ(RunnerProcesses::waitForExit(third), 0);
    ASSERT_TRUE(RunnerProcesses::waitForLine(first, "window brought to front: maximized=0 minimized=0"));
    ::kill(first->processId(), SIGTERM);
    EXPECT_EQ(RunnerProcesses::waitForExit(first), 0);
    EXPECT_EQ(RunnerProcesses::output(first).count("probe: link "), 1);
}

// Each case gets its own fixture, so the environment variable of one case never reaches the other.
TEST(RunnerSingleInstance, MinimisedWindowIsRestoredAndMaximisedStaysMaximised)
{
    struct Case {
        const char *variable;
        const char *expected;
    };
    for (const Case c : {Case{"KORVEL_PROBE_MINIMIZE", "window brought to front: maximized=0 minimized=0"},
                         Case{"KORVEL_PROBE_MAXIMIZE", "window brought to front: maximized=1 minimized=0"}}) {
        RunnerProcesses runner;
        // Inserted before start() so that the started process sees it.
        runner.environment().insert(c.variable, "1");
        QProcess *first = runner.start({});
        // Waits until the probe reports the window in the chosen state, so the hand-over below
        // meets a window that is already minimised or maximised.
        ASSERT_TRUE(RunnerProcesses::waitForLine(first, c.variable == std::string("KORVEL_PROBE_MINIMIZE")
                                                            ? "probe: minimized=1"
                                                            : "probe: maximized=1"))
            << RunnerProcesses::output(first).toStdString();
        QProcess *second = runner.start({"korvel://again"});
        EXPECT_EQ(RunnerProcesses::waitForExit(second), 0);
        // The minimised case must come back as maximized=0 minimized=0; the maximised one must
        // keep maximized=1.
        EXPECT_TRUE(RunnerProcesses::waitForLine(first, c.expected)) << c.variable << "\n"
                                                                     << RunnerProcesses::output(first).toStdString();
        EXPECT_TRUE(RunnerProcesses::waitForLine(first, "probe: link korvel://again"));
    }
}

TEST(RunnerSingleInstance, StartsAtTheSameMomentLeaveExactlyOneRunningInstance)
{
    // All four processes are started without waiting in between, so they race for the same lock
    // and socket.
    RunnerProcesses runner;
    QList<QProcess *> starts;
    // Distinct links start/0 to start/3 let the primary's output show which starts reached it.
    for (int i = 0; i < 4; ++i)
        starts << runner.start({QString("korvel://start/%1").arg(i)});
    QProcess *primary = nullptr;
    int handedOver = 0;
    for (QProcess *p : starts) {
        // Each process prints its role as an "instance: " line, so this waits until every racer
        // has decided.
        ASSERT_TRUE(RunnerProcesses::waitForLine(p, "instance: "));
        if (RunnerProcesses::output(p).contains("instance: primary")) {
            // A second process claiming primary would fail here, because primary is already set.
            EXPECT_EQ(primary, nullptr);
            primary = p;
        } else if (RunnerProcesses::waitForExit(p) == 0
                   && RunnerProcesses::output(p).contains("instance: handed over")) {
            ++handedOver;
        }
    }
    ASSERT_NE(primary, nullptr);
    // Of four racers, exactly one is primary, so all three others must have exited with 0 after
    // handing over.
    EXPECT_EQ(handedOver, 3);
    // Each of the other three links reached the running instance (its own is the initial one).
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(RunnerProcesses::waitForLine(primary, QString("link korvel://start/%1").arg(i)));
    ::kill(primary->processId(), SIGTERM);
    EXPECT_EQ(RunnerProcesses::waitForExit(primary), 0);
}

TEST(RunnerSingleInstance, AKilledInstanceDoesNotBlockTheNextStart)
{
    RunnerProcesses runner;
    QProcess *first = runner.start({});
    ASSERT_TRUE(RunnerProcesses::waitForLine(first, "window shown"));
    // kill() sends SIGKILL, so the process gets no chance to remove its socket file or release its
    // lock.
    first->kill(); // leaves its socket file and lock behind
    first->waitForFinished(5000);

    // The next start must recognise the stale lock of the dead process and become primary rather
    // than refuse or hang.
    QProcess *next = runner.start({"korvel://after-crash"});
    ASSERT_TRUE(RunnerProcesses::waitForLine(next, "instance: primary")) << RunnerProcesses::output(next).toStdString();
    ASSERT_TRUE(RunnerProcesses::waitForLine(next, "window shown"));
    // A further start hands over to the new primary, which shows its socket is live.
    QProcess *handOver = runner.start({"korvel://to-next"});
    EXPECT_EQ(RunnerProcesses::waitForExit(handOver), 0);
    EXPECT_TRUE(RunnerProcesses::waitForLine(next, "probe: link korvel://to-next"));
}

TEST(RunnerSingleInstance, TheBuiltProgramWithTheRealAppModuleHandsOver)
{
    // false selects the built program with the real app module, which prints no "probe:" lines, so
    // the checks use the runner's own trace.
    RunnerProcesses runner(false);
    QProcess *first = runner.start({"korvel://real-first"});
    ASSERT_TRUE(RunnerProcesses::waitForLine(first, "app module loaded")) << RunnerProcesses::output(first).toStdString();
    QProcess *second = runner.start({"korvel://real-second"});
    // The real module starts more slowly, so the time-outs here are longer than the default 15000
    // ms.
    EXPECT_EQ(RunnerProcesses::waitForExit(second, 20000), 0) << RunnerProcesses::output(second).toStdString();
    // The running instance took the link (the app module may not listen for links yet, then
    // the runner keeps it for its first listener).
    EXPECT_TRUE(RunnerProcesses::waitForLine(first, ": korvel://real-second"))
        << RunnerProcesses::output(first).toStdString();
    ::kill(first->processId(), SIGTERM);
    // SIGTERM must still end the real program with exit code 0.
    EXPECT_EQ(RunnerProcesses::waitForExit(first, 30000), 0) << RunnerProcesses::output(first).toStdString();
}

TEST(RunnerShutdown, ClosingTheWindowRunsTheAppModulesHandlerBeforeExitingWithZero)
{
    struct Case {
        const char *name;
        QList<QPair<QString, QString>> env;
    };
    // The case with an empty environment list is the only one ended by a signal; the others close
    // their window through KORVEL_PROBE_CLOSE_AFTER_MS.
    const QList<Case> cases = {
        {"window close, synchronous handler", {{"KORVEL_PROBE_CLOSE_AFTER_MS", "300"}}},
        {"window close, asynchronous handler",
         {{"KORVEL_PROBE_CLOSE_AFTER_MS", "300"}, {"KORVEL_PROBE_ASYNC_SHUTDOWN_MS", "700"}}},
        {"close confirmed by the app after prevent-close",
         {{"KORVEL_PROBE_CLOSE_AFTER_MS", "300"}, {"KORVEL_PROBE_PREVENT_CLOSE", "1"}}},
        {"termination signal", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunnerProcesses runner;
        // The probe writes its shutdown work into this file, and the check below expects exactly
        // "flushed".
        const QString flushFile = runner.root() + "/flushed";
        runner.environment().insert("KORVEL_PROBE_FLUSH_FILE", flushFile);
        for (const auto &[k, v] : c.env)
            runner.environment().insert(k, v);
        QProcess *p = runner.start({});
        ASSERT_TRUE(RunnerProcesses::waitForLine(p, "window shown"));
        // With no variables set, nothing closes the window, so the termination signal does.
        if (c.env.isEmpty())
            ::kill(p->processId(), SIGTERM);
        EXPECT_EQ(RunnerProcesses::waitForExit(p), 0) << RunnerProcesses::output(p).toStdString();
        const QString out = RunnerProcesses::output(p);
        // The handler finished before the loop ended, and its work is on disk.
        EXPECT_LT(out.indexOf("probe: shutdown finished"), out.indexOf("korvel-runner: exit 0"));
        // indexOf gives -1 for a missing line, which would let the ordering check above pass, so
        // the line's presence is checked separately.
        EXPECT_GE(out.indexOf("probe: shutdown finished"), 0) << out.toStdString();
        EXPECT_EQ(readFile(flushFile), "flushed");
        // Only the prevent-close case must show the blocked close before the shutdown request.
        if (c.env.contains({"KORVEL_PROBE_PREVENT_CLOSE", "1"}))
            EXPECT_LT(out.indexOf("probe: close blocked"), out.indexOf("shutdown requested"));
        // The lock and the socket went with the process: a new start becomes the instance.
        QProcess *again = runner.start({});
        // Reusing the same fixture and runtime folder proves the lock and socket were freed.
        EXPECT_TRUE(RunnerProcesses::waitForLine(again, "instance: primary"));
        again->kill();
    }
}

TEST(RunnerUncaughtErrors, AnExceptionInAnEventHandlerIsReportedAndTheProgramGoesOn)
{
    RunnerProcesses runner;
    // The probe throws from an event handler, and the close timer below then ends the program
    // normally.
    runner.environment().insert("KORVEL_PROBE_THROW_IN_EVENT", "1");
    runner.environment().insert("KORVEL_PROBE_CLOSE_AFTER_MS", "600");
    QProcess *p = runner.start({});
    ASSERT_TRUE(RunnerProcesses::waitForLine(p, "probe: still running")) << RunnerProcesses::output(p).toStdString();
    EXPECT_EQ(RunnerProcesses::waitForExit(p), 0) << RunnerProcesses::output(p).toStdString();
    const QString out = RunnerProcesses::output(p);
    EXPECT_TRUE(out.contains("probe: uncaught probe boom in ")) << out.toStdString();
    // The exception is reported before the probe confirms it is still running, so the program went
    // on after it.
    EXPECT_LT(out.indexOf("probe: uncaught probe boom"), out.indexOf("probe: still running"));
}

TEST(RunnerStartFailures, EndWithCodeOneAndAClearMessage)
{
    {
        // Each block has its own fixture, so a failure in one start leaves no state for the next.
        RunnerProcesses runner;
        // The app module is removed from the program's data folder, so loading it must fail.
        QFile::remove(runner.root() + "/bin/data/libkorvel_app.so");
        QProcess *p = runner.start({});
        EXPECT_EQ(RunnerProcesses::waitForExit(p), 1);
        EXPECT_TRUE(RunnerProcesses::output(p).contains("cannot load the app module"))
            << RunnerProcesses::output(p).toStdString();
        // A failed start does not keep the single-instance lock.
        QFile::copy(QString(KORVEL_BIN_DIR) + "/../runner_probe/libkorvel_app.so",
                    runner.root() + "/bin/data/libkorvel_app.so");
        // With the module copied back, a start in the same folder becomes primary, so the failed
        // start left no lock behind.
        QProcess *next = runner.start({});
        EXPECT_TRUE(RunnerProcesses::waitForLine(next, "instance: primary"));
        next->kill();
    }
    {
        RunnerProcesses runner;
        // An unknown Qt platform plugin makes the main window impossible to create.
        runner.environment().insert("QT_QPA_PLATFORM", "no-such-platform");
        QProcess *p = runner.start({});
        EXPECT_EQ(RunnerProcesses::waitForExit(p), 1);
        EXPECT_TRUE(RunnerProcesses::output(p).contains("main window cannot be created"));
    }
    {
        RunnerProcesses runner;
        // The probe's chosen exit code must come out of the program unchanged.
        runner.environment().insert("KORVEL_PROBE_EXIT_CODE", "3");
        QProcess *p = runner.start({});
        EXPECT_EQ(RunnerProcesses::waitForExit(p), 3);
    }
}

TEST(RunnerStart, ArgumentsWebViewFolderAndUrlSchemeReachTheirPlaces)
{
    RunnerProcesses runner;
    // The second argument carries a blank to check that arguments are passed through as they are.
    QProcess *p = runner.start({"korvel://a", "two words"});
    ASSERT_TRUE(RunnerProcesses::waitForLine(p, "window shown"));
    const QString out = RunnerProcesses::output(p);
    // Two arguments, the second with its blank, without the program path.
    EXPECT_TRUE(out.contains("probe: started title=korvel args=korvel://a|two words\n")) << out.toStdString();
    // With no folder set by the user, the runner uses this one under the data home and creates it.
    const QString webView = runner.dataHome() + "/korvel/webview2_default";
    EXPECT_TRUE(out.contains("probe: webview folder=" + webView + "\n"));
    EXPECT_TRUE(QFileInfo(webView).isDir());
    const QString entry = readFile(runner.dataHome() + "/applications/korvel-url-handler.desktop");
    // The program path is quoted, so a path with blanks still works as the URL handler, and %u
    // receives the link.
    EXPECT_TRUE(entry.contains("Exec=\"" + runner.program() + "\" %u\n")) << entry.toStdString();
    p->kill();

    // A folder chosen by the user is kept and nothing is created.
    RunnerProcesses preset;
    // This folder path is never created by the test; the check below proves the runner only passes
    // it on.
    preset.environment().insert("WEBVIEW2_USER_DATA_FOLDER", preset.root() + "/mine");
    QProcess *q = preset.start({});
    ASSERT_TRUE(RunnerProcesses::waitForLine(q, "window shown"));
    EXPECT_TRUE(RunnerProcesses::output(q).contains("probe: webview folder=" + preset.root() + "/mine\n"));
    EXPECT_FALSE(QFileInfo::exists(preset.root() + "/mine"));
    EXPECT_FALSE(QFileInfo::exists(preset.dataHome() + "/korvel/webview2_default"));
    q->kill();
}

// The desktop's copy of the program icon is written once the first frame is on screen, and
// brought back when it differs from the program's own.
TEST(RunnerStart, TheDesktopsIconCopyIsWrittenAfterTheFirstFrame)
{
    RunnerProcesses runner(false);
    // KORVEL_BIN_DIR comes from the build and points at the built program's folder.
    const QString source = QString(KORVEL_BIN_DIR) + "/data/icons/hicolor/48x48/apps/korvel.png";
    const QString copy = runner.dataHome() + "/icons/hicolor/48x48/apps/korvel.png";
    ASSERT_TRUE(QFileInfo::exists(source));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    {
        QFile stale(copy);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // Content that differs from the source icon, so the copy counts as out of date.
        stale.write("an older icon");
    }
    QProcess *p = runner.start({});
    // Waits for "first frame" with a 30000 ms time-out, because the icon copy is written only
    // after it.
    ASSERT_TRUE(RunnerProcesses::waitForLine(p, "first frame", 30000)) << RunnerProcesses::output(p).toStdString();
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto upToDate = [&] { return bytesOf(copy) == bytesOf(source); };
    // The copy is written after the first frame is reported, so it is polled every 50 ms for up to
    // 10 seconds instead of checked once.
    QDeadlineTimer deadline(10000);
    while (!upToDate() && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(upToDate()) << "the desktop's copy was not brought up to date";
    // The 256x256 size is written too, not only the stale 48x48 one.
    EXPECT_TRUE(QFileInfo::exists(runner.dataHome() + "/icons/hicolor/256x256/apps/korvel.png"));
    ::kill(p->processId(), SIGTERM);
    EXPECT_EQ(RunnerProcesses::waitForExit(p, 30000), 0) << RunnerProcesses::output(p).toStdString();
}

} // namespace
} // namespace korvel::test
