// The start-up runs its steps in order, goes on past a guarded failure, stops at any other, and
// leaves background steps running; the application's own order; and what closing the window saves.
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>
#include <QTest>
#include <QTimer>
#include <QCoro/QCoroTimer>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <stdexcept>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "workspace/workspace_manager.h"
#include "database/operation_log_writer.h"
#include "database/app_database.h"
#include "main_sequence.h"
#include "support/temp_home.h"
#include "core/workspace/workspace_test_support.h"

using namespace korvel;

namespace {

// Appends at once. co_return only makes the function a coroutine, so it returns a task.
QCoro::Task<void> record(QStringList *trace, QString name)
{
    trace->append(name);
    co_return;
}

// The timer lives in the coroutine frame, so it stays alive while the task is suspended on it. The
// name is appended only when it fires, ms milliseconds later.
QCoro::Task<void> waitThenRecord(QStringList *trace, QString name, int ms)
{
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
    trace->append(name);
}

// co_return makes this a coroutine, so the exception is raised inside the task rather than thrown
// at the call.
QCoro::Task<void> fail(QString why)
{
    throw std::runtime_error(why.toStdString());
    co_return;
}

// The defaults give an awaited, unguarded step, so tests name only the flags they change.
StartupStep step(const QString &name, std::function<QCoro::Task<void>()> run, bool awaited = true, bool guarded = false)
{
    return StartupStep{name, std::move(run), awaited, guarded};
}

// Timeline: a ends near 30 ms, b near 40 ms and c right after. The background step waits 80 ms, so
// run returns before it has appended.
TEST(MainSequenceRunTest, AwaitedStepsFinishBeforeTheNextAndBackgroundOnesDoNotHoldItUp)
{
    QStringList trace;
    QList<StartupStep> steps{
        step("a", [&] { return waitThenRecord(&trace, "a", 30); }),
        step("background", [&] { return waitThenRecord(&trace, "background", 80); }, /*awaited=*/false, true),
        step("b", [&] { return waitThenRecord(&trace, "b", 10); }),
        step("c", [&] { return record(&trace, "c"); }),
    };
    QStringList started;
    // The callback gets each step's name as it starts, background steps included. An empty
    // returned name means no step stopped the sequence.
    const QString stopped =
        test::await(MainSequence::run(steps, [&](const QString &name) { started << name; }));
    EXPECT_EQ(stopped, QString());
    EXPECT_EQ(started, QStringList({"a", "background", "b", "c"}));
    EXPECT_EQ(trace, QStringList({"a", "b", "c"})) << "the background step is still running";
    // The background task keeps running after run returns, and up to one second is allowed for it
    // to append.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trace.size() == 4; }, 1000));
    EXPECT_EQ(trace.last(), "background");
}

TEST(MainSequenceRunTest, AGuardedFailureIsSkippedAndAnyOtherStopsTheStartUp)
{
    QStringList trace;
    QList<StartupStep> steps{
        step("push", [] { return fail("no push configuration"); }, true, /*guarded=*/true),
        step("backup", [&] { return record(&trace, "backup"); }),
        step("account", [] { return fail("account store unreadable"); }),
        step("appLinks", [&] { return record(&trace, "appLinks"); }),
    };
    // "push" is guarded, so its failure is passed over and backup runs. "account" is not guarded,
    // so run returns its name and appLinks never starts.
    EXPECT_EQ(test::await(MainSequence::run(steps)), "account");
    EXPECT_EQ(trace, QStringList({"backup"}));
}

TEST(MainSequenceRunTest, AFailingBackgroundStepNeverReachesTheStartUp)
{
    QStringList trace;
    QList<StartupStep> steps{
        step("hotKeys", [] { return fail("unreadable table"); }, /*awaited=*/false, true),
        step("after", [&] { return record(&trace, "after"); }),
    };
    // The failing step is neither awaited nor unguarded: its exception stays inside its own task,
    // run completes, and the later step still runs.
    EXPECT_EQ(test::await(MainSequence::run(steps)), QString());
    EXPECT_EQ(trace, QStringList({"after"}));
}

TEST(MainSequenceOrderTest, TheApplicationsStepsKeepTheirOrder)
{
    QStringList names;
    bool hotKeysInBackground = false, reportFacilityInBackground = false;
    // A null host gives the step list without window steps, which the last check confirms.
    for (const StartupStep &s : MainSequence::steps(nullptr)) {
        names << s.name;
        if (s.name == "hotKeys")
            hotKeysInBackground = !s.awaited;
        if (s.name == "reportFacility")
            reportFacilityInBackground = !s.awaited && s.guarded;
    }
    // indexOf gives -1 for a missing name, which would pass the less-than check, so the GE check
    // proves a is present. A missing b fails the less-than check itself.
    auto before = [&](const char *a, const char *b) {
        EXPECT_LT(names.indexOf(a), names.indexOf(b)) << a << " must come before " << b;
        EXPECT_GE(names.indexOf(a), 0) << a;
    };
    EXPECT_EQ(names.first(), "debugPrint") << "debug output is discarded before anything else";
    before("preferences", "workspace");
    before("workspace", "globalState"); // no database access before the workspace is mounted
    before("globalState", "parameters");
    before("parameters", "catcher");
    before("catcher", "hotKeys");
    before("hotKeys", "sampleData");
    before("sampleData", "appSource");
    before("appSource", "notifications"); // push and local notifications: one guarded block
    before("notifications", "rootView");
    before("appSource", "rootView");
    before("appSource", "backupHandler"); // the backup handler is ready before any page can check
    before("backupHandler", "rootView");
    before("rootView", "appInfo");
    before("rootView", "reportFacility"); // the first window does not wait for the report kit
    before("rootView", "account"); // the account restores its state once the root view is mounted
    EXPECT_TRUE(hotKeysInBackground);
    EXPECT_TRUE(reportFacilityInBackground);
    EXPECT_EQ(names.indexOf("window"), -1) << "no window steps without a host";
}

// The steps after the root view wait for the splash to be on screen: a window that is shown
// later releases them once it has painted, one that never shows after the limit.
TEST(MainSequenceFirstFrameTest, WaitsForTheWindowsFirstPaintOrItsLimit)
{
    // Counts paint events, so the test can tell whether a frame was painted before the wait ended.
    struct CountingWidget : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    };
    {
        CountingWidget window;
        window.resize(200, 100);
        // winId creates the native window before the wait starts, so firstFrame has a window to
        // watch while it is still hidden.
        window.winId();
        // Shown 100 ms later from the event loop, which the await keeps running. The timer is tied
        // to the window, so it cannot fire after the widget is gone.
        QTimer::singleShot(100, &window, [&] { window.show(); });
        QElapsedTimer clock;
        clock.start();
        test::await(MainSequence::firstFrame(&window, 5000));
        // 90 rather than 100 leaves slack for timer precision. The upper bound of 4000, well under
        // the 5000 ms limit, shows the expose ended the wait.
        EXPECT_GE(clock.elapsed(), 90) << "not before the window is shown";
        EXPECT_LT(clock.elapsed(), 4000) << "the expose, not the limit, ended the wait";
        EXPECT_GT(window.paints, 0) << "the first frame is painted before the wait ends";
    }
    {
        CountingWidget hidden;
        hidden.winId();
        QElapsedTimer clock;
        clock.start();
        // Never shown, so the wait can end only at the 150 ms limit, again with 10 ms of slack,
        // and nothing is painted.
        test::await(MainSequence::firstFrame(&hidden, 150));
        EXPECT_GE(clock.elapsed(), 140);
        EXPECT_EQ(hidden.paints, 0);
    }
}

TEST(MainSequenceOrderTest, TheDiagnosticsLineNamesItsFourFields)
{
    // With the variable unset the field reads null. The later check shows a set value is printed
    // verbatim, and the last line unsets it again so no other test inherits it.
    qunsetenv("WEBVIEW2_USER_DATA_FOLDER");
    const QString line = MainSequence::webViewDiagnosticsLine();
    EXPECT_TRUE(line.startsWith("WebView2 diagnostics: runtime=null (runtime not found) userDataFolderEnv=null exe="))
        << line.toStdString();
    EXPECT_TRUE(line.contains(" os="));
    qputenv("WEBVIEW2_USER_DATA_FOLDER", "/tmp/wv");
    EXPECT_TRUE(MainSequence::webViewDiagnosticsLine().contains("userDataFolderEnv=/tmp/wv exe="));
    qunsetenv("WEBVIEW2_USER_DATA_FOLDER");
}

TEST(MainSequenceShutdownTest, ClosingWritesTheBufferedLogAndUnmountsTheWorkspace)
{
    test::TempHome home;
    // Preferences must be ready before the workspace manager bootstraps, which mounts a workspace
    // with its database file on disk.
    ASSERT_TRUE(KorvelPreference::initSP().isOk());
    WorkspaceManager *manager = test::await(WorkspaceManager::bootstrapApp());
    ASSERT_TRUE(manager && manager->current());
    const QString dbFile =
        QDir(KorvelGlobal::getAppFolderForDesktop()).filePath("workspaces/" + manager->current()->id + "/KorveleCheck2.db");
    ASSERT_TRUE(QFile::exists(dbFile)) << dbFile.toStdString();

    // An entry waits in the buffer for its 7 s debounce when the window closes.
    OperationLogWriter::instance().record({QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES (?)"),
                                           OperationLogType::insert, SqlArgs{QString("g1")}, 1,
                                           OperationLogIdentity::unknown(), true, std::nullopt, 1});
    // The one counted row below shows that shutdown wrote the buffered entry before its debounce
    // ran out and before the database was closed.
    MainSequence::shutdown();

    EXPECT_EQ(WorkspaceManager::instanceOrNull(), nullptr);
    EXPECT_THROW(AppDatabase::appDB(), std::exception) << "the database is closed";
    // The file is opened again on its own, read-only, since the application's database is closed
    // by now.
    SQLite::Database db(dbFile.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM \"OperationLogs\"").getInt(), 1);
}

} // namespace
