// The datastore service's single-run guard and cool-down, the report of a full sync, and the
// sync status service's tracked runs, history and automatic sync.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "database/dao/base_dao.h"
#include "core/workspace/workspace_test_support.h"
#include "preferences/korvel_preference.h"
#include "support/fake_datastore.h"
#include "support/sync_test_device.h"
#include "support/temp_home.h"
#include "sync/sync_device_state.h"
#include "sync/sync_controller.h"
#include "sync/sync_status_service.h"
#include "generated/l10n.h"

namespace korvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Builds a report with one CheckGroups table entry; result.success is true exactly when errors is
// empty. The entry's last field, 4, appears as 4ms in details().
DataSyncReport reportOf(qint64 sent, qint64 received, qint64 deleted, std::optional<MediaSyncReport> up,
                        std::optional<MediaDownloadReport> down, QStringList errors = {})
{
    DataSyncReport r;
    r.result.success = errors.isEmpty();
    r.result.errors = errors;
    r.result.tables.push_back({"CheckGroups", sent, received, 0, deleted, true, 4});
    r.media = up;
    r.mediaDownload = down;
    return r;
}

TEST(DataSyncReportTest, SummaryDetailsAndErrorsFoldTheThreePasses)
{
    // No errors and no media failures give success. Zero deletions and zero fetched files are left
    // out of the summary.
    const auto clean = reportOf(3, 0, 0, MediaSyncReport{0, 0, {}}, MediaDownloadReport{0, 0, {}});
    EXPECT_TRUE(clean.success());
    EXPECT_EQ(clean.summary(), "Sync complete — ↑3 sent, ↓0 received, 0 media");

    // Media failures make the report fail even though result.success is true. failedUuids of
    // length 2 and 1 become the two "could not be uploaded/downloaded" texts.
    const auto mediaFailed = reportOf(1, 2, 1, MediaSyncReport{1, 0, {"a", "b"}}, MediaDownloadReport{3, 0, {"c"}});
    EXPECT_FALSE(mediaFailed.success());
    EXPECT_EQ(mediaFailed.errors(), (QStringList{"2 media file(s) could not be uploaded.", "1 media file(s) could not be downloaded."}));
    // Worked example: rows 1 sent and 2 received, 1 deleted shown because it is nonzero, 1 media
    // uploaded, and 3 media fetched from the download pass.
    EXPECT_EQ(mediaFailed.summary(), "Sync finished with errors — ↑1 sent, ↓2 received, ✗1 deleted, 1 media, 3 media fetched");
    EXPECT_EQ(mediaFailed.details(), "Success: false  |  0ms\n"
                                     "Rows  ↑1  ↓2  ↑server 0  ✗1\n"
                                     "  ✅ CheckGroups: ↑1 ↓2 ✗1 (4ms)\n"
                                     "Media  ↑1  skipped 0  failed 2\n"
                                     "Media  ↓3  skipped 0  failed 1\n"
                                     "❌ 2 media file(s) could not be uploaded.\n"
                                     "❌ 1 media file(s) could not be downloaded.");

    // With neither media pass present, the summary is the first error text, and details() has no
    // Media lines.
    const auto tablesOnly = reportOf(0, 0, 0, std::nullopt, std::nullopt, {"Couldn't reach the sync server."});
    EXPECT_EQ(tablesOnly.summary(), "Couldn't reach the sync server.");
    EXPECT_EQ(tablesOnly.details().count("Media"), 0);

    // A skipped report counts as a failure, and its summary is the in-progress text.
    DataSyncReport skipped;
    skipped.result = SyncResult::skippedResult();
    skipped.skipped = true;
    EXPECT_FALSE(skipped.success());
    EXPECT_EQ(skipped.summary(), "A sync is already in progress.");
}

class SyncServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Same order as the media fixture: preferences, then the backend, then the team admitted
        // on the fake datastore.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        ASSERT_TRUE(backend.start());
        server.allowTeam("team-1", "token-1");
        device = std::make_unique<SyncTestDevice>(backend.baseUrl(), "team-1", "token-1");
    }

    // A datastore service over the device with a clock the test moves.
    std::shared_ptr<DatastoreService> clockedService(std::function<bool()> isCurrent = {})
    {
        DatastoreServiceOptions o;
        o.clock = [this] { return now + elapsed.elapsed(); }; // real time plus the jumps the test makes
        o.isCurrent = std::move(isCurrent);
        // The team is read from teamOfWorkspace on each call, so a test can change it midway. The
        // token is fixed, and the last callback ignores its argument.
        return std::make_shared<DatastoreService>(device->datastore->config(), device->adapter, [this] { return teamOfWorkspace; },
                                                  [] { return QString("token-1"); }, [](const QString &) {}, o);
    }

    TempHome home;
    FakeBackend backend;
    FakeDatastore server{backend};
    std::unique_ptr<SyncTestDevice> device;
    // The clock base in milliseconds; tests add to it to jump past cool-downs without waiting.
    qint64 now = 1'000'000;
    QString teamOfWorkspace = "team-1";
    // Started when the fixture is built, so the service's clock also advances with real time.
    QElapsedTimer elapsed = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

TEST_F(SyncServiceTest, OneRunAtATimeAndUnforcedRunsWaitOutTheCooldown)
{
    auto service = clockedService();
    // A 100 ms delay on sync answers keeps the first run going while the test probes the service.
    backend.delayAnswers(FakeDatastore::syncPath, 100);
    auto first = service->sync(false);
    EXPECT_TRUE(service->isRunning());
    // Even a forced run is refused with the in-progress error while another run is under way.
    EXPECT_EQ(awaitTask(service->sync(true))->errors, QStringList{"A sync is already in progress."});
    EXPECT_TRUE(awaitTask(std::move(first))->success);

    now += 10'000;
    // Ten seconds after the first run an unforced run is skipped. About 20 s of cool-down remain,
    // which puts the cool-down near 30 s.
    const SyncResult early = *awaitTask(service->sync(false));
    EXPECT_TRUE(early.skipped);
    EXPECT_NEAR(double(service->cooldownRemainingMs()), 20'000.0, 2'000.0);
    EXPECT_FALSE(awaitTask(service->sync(true))->skipped); // forced runs may go
    // The jump of another 30 s clears the cool-down, including any cool-down the forced run may
    // have started.
    now += 30'000;
    EXPECT_FALSE(awaitTask(service->sync(false))->skipped);
    // Three runs reached the server: the first, the forced one and the last. The refused and
    // skipped runs sent nothing.
    EXPECT_EQ(server.syncRequests(), 3);
}

TEST_F(SyncServiceTest, ARunStartedAfterTheWorkspaceChangedIsDropped)
{
    bool current = false;
    auto service = clockedService([&] { return current; });
    // With isCurrent false, the run is dropped as skipped before any request is sent.
    const SyncResult dropped = *awaitTask(service->sync(true));
    EXPECT_TRUE(dropped.skipped);
    EXPECT_EQ(server.syncRequests(), 0);
    current = true;
    EXPECT_TRUE(awaitTask(service->sync(true))->success);
}

TEST_F(SyncServiceTest, ListenersGetTheLinesAfterTheyJoinAndTheRunLogKeepsAll)
{
    auto service = device->datastore;
    QStringList late;
    QMetaObject::Connection c;
    // The inner listener is connected from inside a logLine handler, when a line starting with the
    // sync marker arrives, so it only receives the lines emitted after it joined.
    c = QObject::connect(service.get(), &DatastoreService::logLine, service.get(), [&](const QString &line) {
        if (line.startsWith("🔄"))
            QObject::connect(service.get(), &DatastoreService::logLine, service.get(), [&](const QString &l) { late << l; });
    });
    ASSERT_TRUE(awaitTask(service->sync(true))->success);
    // Only the outer connection is removed; the inner one stays tied to the service's lifetime.
    QObject::disconnect(c);
    const QStringList all = service->lastRunLog().split('\n');
    ASSERT_FALSE(late.isEmpty());
    EXPECT_EQ(late.first(), "📡 HTTP 200");
    // The late listener's lines equal the tail of the run log starting at the first line it saw.
    EXPECT_EQ(all.mid(all.indexOf(late.first())), late);
    // The run log also keeps the lines emitted before any listener joined, starting with the
    // database version.
    EXPECT_TRUE(all.first().startsWith("ℹ️  Database version"));
}

TEST_F(SyncServiceTest, SyncAllReportsSkippedRunsAndFullSyncsResetTheCursors)
{
    device->addChequeGroup("g1", "one");
    QStringList lines;
    DataSyncOptions o;
    o.onLog = [&](const QString &l) { lines << l; };
    DataSyncReport first = device->syncAll(o);
    ASSERT_TRUE(first.success()) << first.summary().toStdString();
    // onLog receives the media pass's line, with all counts at zero here.
    EXPECT_TRUE(lines.contains("🖼️  Media: 0 uploaded, 0 skipped, 0 failed."));

    backend.delayAnswers(FakeDatastore::syncPath, 100);
    // A run that bypasses the cool-down is held open by the 100 ms delay.
    auto running = device->repository->syncAll({.bypassCooldown = true});
    const DataSyncReport second = *awaitTask(device->repository->syncAll({.fullSync = true}));
    EXPECT_TRUE(second.skipped);
    // The full sync requested during that run is skipped and carries no media report.
    EXPECT_FALSE(second.media.has_value());
    awaitTask(std::move(running));
    backend.clearSwitches();

    // With includeMedia false there is no media report. The full sync resets the cursors and sends
    // sync_server_date 0 in the request's second table entry.
    const DataSyncReport full = *awaitTask(device->repository->syncAll({.fullSync = true, .includeMedia = false}));
    EXPECT_TRUE(full.success());
    EXPECT_FALSE(full.media.has_value());
    EXPECT_EQ(backend.requestsTo(FakeDatastore::syncPath).back().json()["tables"][1]["sync_server_date"], 0);
    // Because the cursors were reset, g1 goes up again and rowsSent is 1.
    EXPECT_EQ(full.rowsSent(), 1); // everything goes up again
}

// ---- the status service ----

struct FakeDevice : SyncDeviceState {
    // The overrides return these test-set fields; vibrate only counts calls so tests can check
    // which runs vibrated.
    bool wifi = true;
    std::optional<BatteryState> batteryState;
    int vibrations = 0;
    bool connectionIncludesWifiOrEthernet() override { return wifi; }
    std::optional<BatteryState> battery() override { return batteryState; }
    bool canVibrate() override { return true; }
    void vibrate() override { ++vibrations; }
};

class SyncStatusTest : public SyncServiceTest {
protected:
    void SetUp() override
    {
        SyncServiceTest::SetUp();
        // Each callback reads or writes a fixture field, so tests steer the mode, history,
        // last-sync time and gates by assigning those fields.
        callbacks.autoSyncMode = [this] { return mode; };
        callbacks.readRunHistory = [this] { return history; };
        callbacks.writeRunHistory = [this](const QString &t) { return history = t; };
        callbacks.readLastSync = [this] { return lastSync; };
        callbacks.writeLastSync = [this](qint64 v) { return lastSync = v; };
        callbacks.syncOnLowBattery = [this] { return syncOnLowBattery; };
        callbacks.wifiOnly = [this] { return wifiOnly; };
        callbacks.vibrateAfterAutoSync = [this] { return vibrate; };
        datastore = clockedService();
        // The repository runs over the clocked service, so this fixture's clock jumps apply to
        // automatic runs too.
        repository = std::make_shared<DataSyncRepository>(datastore, device->media);
        status = std::make_unique<SyncStatusService>(device->db, repository, callbacks,
                                                     SyncStatusTiming{20, 60, 150, 200}, &fakeDevice);
        status->onInit();
    }
    // Dropping the status service here ends it while the device, backend and fake device it uses
    // still exist.
    void TearDown() override { status.reset(); }

    SyncStatusCallbacks callbacks;
    // afterChange is the default mode, so local changes start automatic runs unless a test
    // switches to manual.
    QString mode = "afterChange", history;
    qint64 lastSync = 0;
    bool syncOnLowBattery = false, wifiOnly = false, vibrate = false;
    FakeDevice fakeDevice;
    std::shared_ptr<DatastoreService> datastore;
    std::shared_ptr<DataSyncRepository> repository;
    std::unique_ptr<SyncStatusService> status;
};

TEST_F(SyncStatusTest, ATrackedRunStaysVisibleThenShowsItsOutcomeAndIsRecorded)
{
    QElapsedTimer clock;
    clock.start();
    auto run = status->syncNow(true);
    EXPECT_TRUE(status->isSyncing());
    // A second tracked run while one is going returns a report whose summary is the in-progress
    // text.
    EXPECT_EQ(awaitTask(status->syncNow(true))->summary(), "A sync is already in progress.");
    const DataSyncReport report = *awaitTask(std::move(run));
    EXPECT_TRUE(report.success());
    // The run stays visible for at least about 140 ms, even though the fake server answers
    // quickly.
    EXPECT_GE(clock.elapsed(), 140); // the visible minimum, give or take the timer's precision
    EXPECT_FALSE(status->isSyncing());
    EXPECT_TRUE(status->lastRunSucceeded());
    EXPECT_GT(lastSync, 0);
    // The success state shows right after the run and then clears by itself; QTRY_VERIFY waits for
    // that.
    QTRY_VERIFY(!status->lastRunSucceeded());
    EXPECT_EQ(fakeDevice.vibrations, 0); // only automatic runs vibrate

    const auto entries = status->readHistory();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].success);
    // All eight synced tables succeeded, and the stored log carries the completion banner.
    EXPECT_EQ(entries[0].tablesSucceeded, 8);
    EXPECT_TRUE(entries[0].log.contains("SYNC COMPLETE"));
}

TEST_F(SyncStatusTest, FailuresAreRecordedWithTheirTextsAndTheHistoryKeepsTwenty)
{
    backend.failWithHttpStatus(FakeDatastore::syncPath, 503);
    const DataSyncReport failed = *awaitTask(status->syncNow(true));
    EXPECT_FALSE(failed.success());
    EXPECT_TRUE(status->lastRunFailed());
    const auto entries = status->readHistory();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].errors, QStringList{"The sync server is temporarily unavailable. Please try again later."});

    // Appending 25 entries keeps only 20, newest first, so the front entry is the last one
    // appended, with startedAt 24.
    for (int i = 0; i < 25; ++i)
        status->appendHistory(SyncRunSummary{.startedAt = i});
    EXPECT_EQ(status->readHistory().size(), 20u);
    EXPECT_EQ(status->readHistory().front().startedAt, 24);

    // History text that is not a JSON array of well-formed entries reads as empty: an object,
    // plain text, and an entry with a mistyped field.
    for (const QString &bad : {QString("{}"), QString("not json"), QString(R"([{"success":"yes"}])")}) {
        history = bad;
        EXPECT_TRUE(status->readHistory().empty()) << bad.toStdString();
    }
    // Appending onto unreadable history starts a fresh list of one entry.
    status->appendHistory(SyncRunSummary{.startedAt = 7});
    EXPECT_EQ(status->readHistory().size(), 1u);
    status->clearHistory();
    EXPECT_EQ(history, "");
}

TEST_F(SyncStatusTest, TheDataRevisionRisesOnlyWhenRowsArrivedOrWereDeleted)
{
    device->addChequeGroup("g1", "one");
    const int before = SyncStatusService::syncedDataRevision();
    awaitTask(status->syncNow(true));
    // A run that only sends rows leaves the revision unchanged.
    EXPECT_EQ(SyncStatusService::syncedDataRevision(), before); // only sent
    server.editRow("team-1", "CheckGroups", "g1", "name", "x", 5);
    server.editRow("team-1", "InvoiceGroups", "i1", "name", "y", 5);
    QSignalSpy spy(SyncedDataRevision::instance(), &SyncedDataRevision::changed);
    // One run receives two edited rows, yet the revision rises by one and changed fires once, so
    // the revision counts runs rather than rows.
    awaitTask(status->syncNow(true));
    EXPECT_EQ(SyncStatusService::syncedDataRevision(), before + 1);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SyncStatusTest, ALocalChangeStartsAnAutomaticSyncAndASoftDeleteAloneDoesToo)
{
    vibrate = true;
    device->addChequeGroup("g1", "one");
    // Adding a row starts an automatic run without any call from the test. Because vibrate is on,
    // that automatic run vibrates once.
    QTRY_COMPARE(server.syncRequests(), 1);
    QTRY_VERIFY(!status->isSyncing());
    EXPECT_EQ(status->pendingCount(), 0);
    EXPECT_EQ(fakeDevice.vibrations, 1);

    // The cool-down refuses the next automatic run; it runs once the cool-down ends.
    now += datastore->cooldownRemainingMs() - 400; // 400 ms of cool-down left
    QSignalSpy attempts(status.get(), &SyncStatusService::autoSyncChecked);
    // The soft delete alone is a pending change and asks for another automatic run.
    BaseDao<CheckGroupsEntityTable>(device->db).deleteById("g1");
    QTRY_COMPARE(status->pendingCount(), 1);
    ASSERT_TRUE(attempts.wait());
    // The first check falls inside the remaining 400 ms of cool-down, so no request has gone out
    // yet.
    EXPECT_EQ(server.syncRequests(), 1);
    // Once the cool-down ends, the deferred run goes out and sends the deletion.
    QTRY_COMPARE(server.syncRequests(), 2);
    QTRY_VERIFY(!status->isSyncing());
    EXPECT_EQ(server.row("team-1", "CheckGroups", "g1")->value("is_deleted", 0), 1);
}

struct GateCase {
    // Each case sets the wifi-only preference, the connection type and the battery, and gives the
    // expected outcome.
    const char *name;
    bool wifiOnly;
    bool wifi;
    std::optional<BatteryState> battery;
    bool syncs;
};

class SyncGateTest : public SyncStatusTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SyncGateTest, TheNetworkAndBatteryGatesDecide)
{
    wifiOnly = GetParam().wifiOnly;
    fakeDevice.wifi = GetParam().wifi;
    fakeDevice.batteryState = GetParam().battery;
    device->addChequeGroup("g1", "one");
    QSignalSpy attempts(status.get(), &SyncStatusService::autoSyncChecked);
    ASSERT_TRUE(attempts.wait());
    QTRY_VERIFY(!status->isSyncing());
    // A check always happens; whether it led to a request depends on the case's gates.
    EXPECT_EQ(server.syncRequests(), GetParam().syncs ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, SyncGateTest,
    ::testing::Values(GateCase{"mobileOnly", true, false, std::nullopt, false}, GateCase{"wired", true, true, std::nullopt, true},
                      GateCase{"low", false, true, BatteryState{20, false, false}, false},
                      GateCase{"lowCharging", false, true, BatteryState{20, true, false}, true},
                      GateCase{"enough", false, true, BatteryState{21, false, false}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncStatusTest, ManualModeAndAPersonalWorkspaceNeverSyncByThemselves)
{
    QSignalSpy attempts(status.get(), &SyncStatusService::autoSyncChecked);
    mode = "manual";
    device->addChequeGroup("g1", "one");
    QTRY_COMPARE(status->pendingCount(), 1);
    // In manual mode the change stays pending, and no automatic check is made at all.
    EXPECT_EQ(attempts.count(), 0);
    mode = "afterChange";
    // With an empty team, a check is made, but nothing is sent and both changes stay pending.
    teamOfWorkspace = "";
    device->addChequeGroup("g2", "two");
    ASSERT_TRUE(attempts.wait());
    EXPECT_EQ(status->pendingCount(), 2);
    EXPECT_EQ(server.syncRequests(), 0);
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

TEST(SyncHistoryFormatTest, DurationsDaysAndDates)
{
    struct D {
        qint64 ms;
        const char *text;
    };
    // Below 60000 ms the duration is shown in seconds with one decimal, so 59999 rounds to 60.0s.
    // From 60000 on it is shown as whole minutes and seconds, so 125000 gives 2m 5s.
    for (const D &d : {D{12345, "12.3s"}, D{59999, "60.0s"}, D{60000, "1m 0s"}, D{125000, "2m 5s"}})
        EXPECT_EQ(SyncHistoryFormat::durationLabel(d.ms), d.text) << d.ms;
    const QDate today(2025, 3, 5);
    // Builds a local time on the given day at the given hour, 7 minutes past.
    const auto at = [](QDate d, int h) { return QDateTime(d, QTime(h, 7)).toMSecsSinceEpoch(); };
    EXPECT_EQ(SyncHistoryFormat::dayGroup(at(today, 9), "en", today), S::current().today());
    EXPECT_EQ(SyncHistoryFormat::dayGroup(at(today.addDays(-1), 23), "en", today), S::current().yesterday());
    // A time later than today is neither today nor yesterday, so it gets a day/month/year date.
    EXPECT_EQ(SyncHistoryFormat::dayGroup(at(today.addDays(1), 1), "en", today), "6/3/2025"); // a clock set back
    EXPECT_EQ(SyncHistoryFormat::dateTimeLabel(at(today, 9), "en"), "5/3/2025 · 09:07");
    // The fa locale formats the date in the Persian calendar, with a Persian month name.
    EXPECT_EQ(SyncHistoryFormat::formatDate(QDateTime(QDate(2025, 9, 27), QTime(10, 0)), "fa"), "5 مهر 1404");
}

TEST_F(SyncStatusTest, TheScreenControllerFollowsProgressAndReportsSkippedRuns)
{
    // The controller reads the status service through SyncRepo; onInit is called before any run is
    // started.
    SyncController vm{SyncRepo(status.get())};
    vm.onInit();
    device->addChequeGroup("g1", "one");
    std::optional<double> sawFraction;
    // Records the last non-empty progress fraction seen while the run is under way.
    QObject::connect(&vm, &SyncController::changed, &vm, [&] {
        if (vm.progressFraction())
            sawFraction = vm.progressFraction();
    });
    EXPECT_FALSE(vm.isIndeterminate());
    auto run = vm.startSync();
    EXPECT_TRUE(vm.running());
    EXPECT_TRUE(vm.isIndeterminate()); // no table-phase event yet
    await(vm.startSync()); // a second start while running does nothing
    await(std::move(run));
    EXPECT_FALSE(vm.running());
    EXPECT_EQ(vm.history().size(), 1u);
    ASSERT_TRUE(sawFraction);
    EXPECT_DOUBLE_EQ(*sawFraction, 1.0);
    EXPECT_TRUE(vm.logLines().isEmpty()); // cleared once the run ended

    // A run refused because another is under way shows why.
    backend.delayAnswers(FakeDatastore::syncPath, 100);
    // A repository run started directly, without the cool-down, is held open by the delay, so the
    // controller's own start is refused and shows why.
    auto automatic = repository->syncAll({.bypassCooldown = true});
    await(vm.startSync());
    EXPECT_EQ(vm.errorText(), "A sync is already in progress.");
    awaitTask(std::move(automatic));
}

} // namespace
} // namespace korvel::test
