// The welcome sheet's states: no entry sync, a full first sync that locks it for a while, an
// incremental one that never does, and the done and failed ends; going back closes it once it is
// unlocked, a tap outside never does.
#include <QCoro/QCoroSignal>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

#include "_core/workspace_screens/workspace_welcome_sheet.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_core/app_language.h"
#include "generated/l10n.h"

using namespace korvel;

namespace {

// Returns the given report only once the gate timer fires, so the test decides when the sync
// finishes. Each test starts the single-shot gate with 0 ms at the point where completion is
// wanted.
QCoro::Task<EntrySyncReport> reportAfter(QTimer *gate, EntrySyncReport report)
{
    co_await qCoro(gate, &QTimer::timeout);
    co_return report;
}

// Waits on the same gate but then throws. The run followed through EntrySyncRun::follow is then
// expected to report isFailed, as the incremental test checks.
QCoro::Task<EntrySyncReport> failAfter(QTimer *gate)
{
    co_await qCoro(gate, &QTimer::timeout);
    throw std::runtime_error("network down");
}

class WelcomeBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The body's texts are compared with S::current() strings, so both sides must use the same
        // language.
        AppLanguage::apply(QStringLiteral("en"));
        gate.setSingleShot(true);
    }
    // Passes the class's lockMs back to setLockMs, so a lock shortened to 60 ms in one test does
    // not carry into the next.
    void TearDown() override { WorkspaceWelcomeBody::setLockMs(WorkspaceWelcomeBody::lockMs); }
    QTimer gate;
};

TEST_F(WelcomeBodyTest, WithoutAnEntrySyncItOnlyGreets)
{
    // A null run means no entry sync. The message is the title line followed by the new-workspace
    // greeting, status is empty and the button is enabled from the start.
    WorkspaceWelcomeBody body(QString("Team Quenloft"), nullptr);
    EXPECT_EQ(body.messageText(), "Team Quenloft\n" + S::current().workspaceWelcomeNew());
    EXPECT_TRUE(body.statusText().isEmpty());
    EXPECT_TRUE(body.button()->isEnabled());
    // An empty title drops the title line, leaving only the greeting.
    WorkspaceWelcomeBody noTitle(QString(), nullptr);
    EXPECT_EQ(noTitle.messageText(), S::current().workspaceWelcomeNew());
}

TEST_F(WelcomeBodyTest, AFullSyncLocksUntilTheTimerThenReportsItsCounts)
{
    // A 60 ms lock expires well inside the one-second waits below.
    WorkspaceWelcomeBody::setLockMs(60);
    auto run = std::make_shared<EntrySyncRun>(/*full=*/true);
    // The follower is kept in a local so it lives for the whole test. The report {true, 12, 30} is
    // a success whose two counts appear later as "12" and "30".
    auto following = EntrySyncRun::follow(run, reportAfter(&gate, {true, 12, 30}));
    WorkspaceWelcomeBody body(std::nullopt, run);
    EXPECT_TRUE(body.isLocked());
    EXPECT_FALSE(body.button()->isEnabled());
    EXPECT_EQ(body.button()->label(), S::current().workspaceSyncWaiting());
    EXPECT_EQ(body.statusText(), S::current().workspaceSyncInProgress());

    // The gate has not been started, so the sync is still running when the lock runs out. That is
    // why the status switches to the background text rather than to done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !body.isLocked(); }, 1000));
    EXPECT_TRUE(body.button()->isEnabled()) << "after the wait the user may go on while it syncs";
    EXPECT_EQ(body.statusText(), S::current().workspaceSyncBackground());

    // A 0 ms start lets reportAfter return on the next event-loop pass, finishing the run.
    gate.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->isFinished(); }, 1000));
    EXPECT_EQ(body.statusText(), S::current().workspaceSyncDone());
    EXPECT_EQ(body.countsText(), S::current().workspaceSyncCounts("12", "30"));
}

TEST_F(WelcomeBodyTest, AnIncrementalSyncNeverLocksAndAFailureShowsAsSuch)
{
    // full=false is an incremental sync, which never locks. The button is usable at once even
    // though the run is still pending.
    auto run = std::make_shared<EntrySyncRun>(/*full=*/false);
    auto following = EntrySyncRun::follow(run, failAfter(&gate));
    WorkspaceWelcomeBody body(std::nullopt, run);
    EXPECT_FALSE(body.isLocked());
    EXPECT_TRUE(body.button()->isEnabled());
    gate.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->isFinished(); }, 1000));
    EXPECT_TRUE(body.isFailed());
    EXPECT_EQ(body.statusText(), S::current().workspaceSyncFailedDetail());

    // This body is built after its run has already finished with success=false. It starts failed,
    // and it is unlocked although the run was full.
    auto unsuccessful = std::make_shared<EntrySyncRun>(true);
    QTimer now;
    now.setSingleShot(true);
    auto f2 = EntrySyncRun::follow(unsuccessful, reportAfter(&now, {false, 0, 0}));
    now.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unsuccessful->isFinished(); }, 1000));
    WorkspaceWelcomeBody after(std::nullopt, unsuccessful);
    EXPECT_TRUE(after.isFailed()) << "a result without success is a failure";
    EXPECT_FALSE(after.isLocked());
}

TEST_F(WelcomeBodyTest, EscapeClosesTheSheetOnceUnlockedWhileATapOutsideNeverDoes)
{
    WorkspaceWelcomeBody::setLockMs(60);
    auto run = std::make_shared<EntrySyncRun>(/*full=*/true);
    auto following = EntrySyncRun::follow(run, reportAfter(&gate, {true, 3, 4}));
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // route->content() is the WorkspaceWelcomeBody, reached through the modal route so the test
    // can drive the route's closing.
    ModalRoute *route = WorkspaceWelcomeSheet::open(&window, QString("Team Quenloft"), run);
    auto *body = qobject_cast<WorkspaceWelcomeBody *>(route->content());
    ASSERT_TRUE(body);
    ASSERT_TRUE(body->isLocked());
    // Escape while locked leaves the route open.
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_FALSE(route->isClosed()) << "while locked, going back is refused";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !body->isLocked(); }, 1000));
    // tapBarrier stands for a tap outside the sheet, which must not close it even when unlocked.
    route->tapBarrier();
    EXPECT_FALSE(route->isClosed()) << "a tap outside never closes it";
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_TRUE(route->isClosed()) << "unlocked, Escape goes back";

    // Lets the pending reportAfter finish inside the test instead of leaving it waiting on the
    // gate.
    gate.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->isFinished(); }, 1000));
}

} // namespace
