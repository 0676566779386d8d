/*
 * Tests for KorvelGlobal's process-wide state: starting the report facility (when template
 * extraction is forced, port fallback, callers waiting on a start), the app source override, the
 * choice of backend address and key, the workspace services built over a mounted database, which
 * backend receives the sync token, the file caches, and round trips of live preference writes.
 * GlobalStateTest reopens the preference store and puts a FakeReportFacility into the singleton
 * before each test. Its TearDown clears the facility, the media sync services, the service
 * factories and any mounted database, so one test's state does not reach the next.
 */
#include <QDir>
#include <QTimer>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "workspace/workspace_services.h"
#include "datastore/datastore_service.h"
#include "sync/sync_services.h"
#include "sync/sync_status_service.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "database/app_database.h"
#include "support/fake_backend.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

// Records every force flag and every port it is asked for, so tests can check the call sequence
// afterwards. Three fields script the outcome: templatesOk is what extraction returns, portTaken
// refuses port 9521, and extractionMs delays extraction.
class FakeReportFacility : public ReportFacility {
public:
    QCoro::Task<bool> ensureTemplatesReady(bool force) override
    {
        // The flag is recorded before any wait, so forced lists each call even while an earlier
        // extraction is still suspended.
        forced.push_back(force);
        // A positive delay suspends the coroutine on a single-shot timer. While it waits, the test
        // can call other code during a start that is still running.
        if (extractionMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(extractionMs);
            co_await qCoro(&timer, &QTimer::timeout);
        }
        co_return templatesOk;
    }
    bool startServer(quint16 port) override
    {
        ports.push_back(port);
        // Only port 9521 is ever refused, and only while portTaken is set. Any other port,
        // including 0, succeeds, so a reported port of 0 means the facility fell back.
        return !(port == 9521 && portTaken);
    }
    std::vector<bool> forced;
    std::vector<quint16> ports;
    bool templatesOk = true;
    bool portTaken = false;
    int extractionMs = 0;
};

class GlobalStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is reopened and dev mode is switched off before each test, so every test reads
        // the production key set.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
        facility = std::make_shared<FakeReportFacility>();
        KorvelGlobal::instance()->setReportFacility(facility);
    }
    void TearDown() override
    {
        KorvelGlobal::instance()->setReportFacility(nullptr);
        WorkspaceServices::resetMediaSync();
        WorkspaceServices::serviceFactories() = {};
        // The database is unpublished only when one is mounted, because several tests never mount
        // a workspace.
        if (AppDatabase::isMounted())
            AppDatabase::unpublish();
    }
    void start(const QString &build)
    {
        // The build number is the part after '+', and the part before it is the app version, as
        // the first test checks. init runs before startReportFacility, and both run to completion
        // before start returns.
        QCoreApplication::setApplicationVersion("5.2.0+" + build);
        test::awaitTask([]() -> QCoro::Task<bool> {
            co_await KorvelGlobal::instance()->init();
            co_await KorvelGlobal::instance()->startReportFacility();
            co_return true;
        }());
    }

    test::TempHome home;
    // Shared with the singleton through setReportFacility, so the test can change the fake's
    // behaviour between starts and read its records afterwards.
    std::shared_ptr<FakeReportFacility> facility;
};

TEST_F(GlobalStateTest, TemplatesAreForcedOnlyWhenTheBuildChangesAndTheServerFallsBackToAnyPort)
{
    start("500200000");
    EXPECT_EQ(KorvelGlobal::instance()->appVersion(), "5.2.0");
    EXPECT_EQ(KorvelGlobal::instance()->buildNumber(), "500200000");
    EXPECT_EQ(Korveltems().templatesBuildNumber(), "500200000");
    EXPECT_EQ(KorvelGlobal::instance()->reportServerPort(), quint16(9521));

    // With 9521 refused, the second start of the same build reports port 0.
    facility->portTaken = true;
    start("500200000");
    EXPECT_EQ(KorvelGlobal::instance()->reportServerPort(), quint16(0));

    facility->templatesOk = false;
    start("500300000"); // fails: nothing stored, so the next start forces again
    EXPECT_EQ(Korveltems().templatesBuildNumber(), "500200000");
    facility->templatesOk = true;
    start("500300000");
    start("500300000");
    // Trace of the five starts: the first build has nothing stored, so it forces (true). The same
    // build again does not force (false). The failed new build forces (true) and stores nothing.
    // The next start still sees the old build stored, so it forces again (true), and this time the
    // build is stored. The final start does not force (false).
    EXPECT_EQ(facility->forced, (std::vector<bool>{true, false, true, true, false}));
}

// The application starts the facility after its first window: init leaves it alone, and whoever
// needs the server (a render) waits for the start that runs, or makes it when none ran.
TEST_F(GlobalStateTest, TheReportFacilityStartsApartAndItsUsersWaitForIt)
{
    KorvelGlobal *g = KorvelGlobal::instance();
    QCoreApplication::setApplicationVersion("5.2.0+500200000");
    test::awaitTask([g]() -> QCoro::Task<bool> {
        co_await g->init();
        co_return true;
    }());
    // init alone calls neither extraction nor the server, so both records stay empty.
    EXPECT_TRUE(facility->forced.empty()) << "init extracts nothing";
    EXPECT_TRUE(facility->ports.empty()) << "init starts no server";

    // A start is running (its extraction takes a while) when a render asks.
    facility->extractionMs = 150;
    bool startEnded = false, readyEnded = false;
    auto start = [&]() -> QCoro::Task<bool> {
        co_await g->startReportFacility();
        startEnded = true;
        co_return true;
    };
    auto ready = [&]() -> QCoro::Task<bool> {
        co_await g->reportFacilityReady();
        readyEnded = true;
        // The server is up by the time the waiting user goes on.
        EXPECT_EQ(facility->ports, (std::vector<quint16>{9521}));
        co_return true;
    };
    // start() runs until it suspends on the 150 ms extraction timer. When ready() is called, a
    // start is therefore already in progress, and ready must wait on it rather than begin its own.
    QCoro::Task<bool> starting = start();
    QCoro::Task<bool> waiting = ready();
    // ready cannot finish while the start it waits on is still suspended, so its flag must still
    // be false here.
    EXPECT_FALSE(readyEnded) << "the render went on before the server was up";
    // The waiting task is awaited first. It completes only once the running start has brought the
    // server up, which the expectation inside ready checks.
    test::awaitTask(std::move(waiting));
    test::awaitTask(std::move(starting));
    EXPECT_TRUE(startEnded);
    // A single extraction call shows that reportFacilityReady joined the running start instead of
    // starting a second one.
    EXPECT_EQ(facility->forced.size(), 1u) << "the waiting user made no second start";
    EXPECT_EQ(g->reportServerPort(), quint16(9521));

    // Once started, asking again starts nothing.
    test::awaitTask(ready());
    EXPECT_EQ(facility->forced.size(), 1u);

    // A facility registered afresh is started by its first user.
    auto fresh = std::make_shared<FakeReportFacility>();
    fresh->portTaken = true;
    g->setReportFacility(fresh);
    test::awaitTask([g]() -> QCoro::Task<bool> {
        co_await g->reportFacilityReady();
        co_return true;
    }());
    // The fresh facility's first user started it: 9521 was refused, and port 0 was tried next and
    // accepted.
    EXPECT_EQ(fresh->ports, (std::vector<quint16>{9521, 0}));
    EXPECT_EQ(g->reportServerPort(), quint16(0));
}

TEST_F(GlobalStateTest, AppSourceFollowsTheDeveloperOverride)
{
    auto *g = KorvelGlobal::instance();
    g->setAppSource();
    // With no override, the source is win64. A recognised override name selects its own source,
    // and an unrecognised one falls back to win64.
    EXPECT_EQ(g->appSourceKey(), AppSource::win64);
    g->setDevAppSourceOverride("bazaar");
    g->setAppSource();
    EXPECT_EQ(g->appSourceKey(), AppSource::bazaar);
    g->setDevAppSourceOverride("nonsense");
    g->setAppSource();
    EXPECT_EQ(g->appSourceKey(), AppSource::win64);
}

TEST_F(GlobalStateTest, BackendAddressesAndKeysFollowTheSelectedBackend)
{
    auto &raw = KorvelPreference::store();
    // The default story address is empty until a preference supplies one.
    EXPECT_EQ(KorvelGlobal::defaultStoryBaseUrl(), ""); // nothing built in
    raw.setString("backendBaseUrl.production", "https://prod.example.invalid");
    raw.setString("backendBaseUrl.development", "https://dev.example.invalid");
    raw.setString("backendApiKey.development", "DEVKEY");
    KorvelGlobal::instance()->reloadFromPreferences();
    EXPECT_EQ(KorvelGlobal::instance()->korvelBaseUrl(), "https://prod.example.invalid");
    // The datastore sync address is the selected base address with "/public/datastore/sync"
    // appended.
    EXPECT_EQ(WorkspaceServices::datastoreConfig().syncUrl, "https://prod.example.invalid/public/datastore/sync");
    KorvelGlobal::instance()->setIsUsingDevModeForApi(true);
    EXPECT_EQ(KorvelGlobal::defaultStoryBaseUrl(), "https://dev.example.invalid");
    EXPECT_EQ(KorvelGlobal::backendApiKey(), "DEVKEY");
    // The datastore app key stays "korvel" whichever backend is selected.
    EXPECT_EQ(WorkspaceServices::datastoreConfig().appKey, "korvel");
    KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
}

TEST_F(GlobalStateTest, WorkspaceServicesAreBuiltOnceOverTheMountedDatabaseAndDroppedOnReset)
{
    int datastores = 0, statuses = 0;
    SyncStatusCallbacks seen;
    auto &f = WorkspaceServices::serviceFactories();
    // Counts datastore builds. It also checks that the token and team callbacks return empty
    // strings while no one is signed in.
    f.datastoreService = [&](const DatastoreConfig &config, std::shared_ptr<AppDatabase> db, auto token, auto team) {
        ++datastores;
        EXPECT_EQ(token(), ""); // nobody signed in
        EXPECT_EQ(team(), "");
        return std::make_shared<DatastoreService>(config, std::make_shared<WorkspaceDatastoreDb>(db), team, token);
    };
    SyncServices::install(); // the rest as the application builds them
    // Assigned after install, so this counting factory is the one in place when the status service
    // is built. It captures the callbacks it receives so the test can call them.
    f.syncStatusService = [&](auto db, auto repository, const SyncStatusCallbacks &c) {
        ++statuses;
        seen = c;
        auto service = std::make_shared<SyncStatusService>(db, repository, c);
        return SyncStatusHandle{service, service.get()};
    };

    // With no workspace mounted, asking for the datastore service throws. FAIL is reached only if
    // nothing was thrown.
    try {
        WorkspaceServices::datastoreService();
        FAIL() << "built without a mounted workspace";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "AppDatabase.appDB read before a workspace was mounted. WorkspaceManager.bootstrap() "
                               "must complete before any database access.");
    }

    const QString folder = home.dataHome() + "/korvel/workspaces/w1";
    QDir().mkpath(folder);
    AppDatabase::publish(AppDatabase::forWorkspaceFolder(folder), folder);
    // The current workspace id prefixes per-workspace keys: the last-sync time written below lands
    // under "w1::syncLastSyncedAtMs".
    Korveltems::setCurrentWorkspaceId("w1");

    test::awaitTask([]() -> QCoro::Task<bool> {
        co_await WorkspaceServices::initSyncStatusService();
        // A second init builds nothing new. Both counters stay at 1, and the status service's
        // datastore is the one that was built.
        co_await WorkspaceServices::initSyncStatusService();
        co_return true;
    }());
    EXPECT_EQ(statuses, 1);
    EXPECT_EQ(datastores, 1);
    ASSERT_NE(WorkspaceServices::syncStatusService(), nullptr);
    EXPECT_EQ(seen.autoSyncMode(), "afterChange");
    // writeLastSync returns the value it stored. readLastSync reads back the same value from the
    // store.
    EXPECT_EQ(seen.writeLastSync(1234), 1234);
    EXPECT_EQ(KorvelPreference::store().getInt("w1::syncLastSyncedAtMs"), 1234);
    EXPECT_EQ(seen.readLastSync(), 1234);

    const auto first = WorkspaceServices::datastoreService();
    // The reset drops the status service and the datastore. The next request builds a new
    // datastore, which brings the count to 2.
    WorkspaceServices::resetMediaSync();
    EXPECT_EQ(WorkspaceServices::syncStatusService(), nullptr);
    EXPECT_NE(WorkspaceServices::datastoreService(), first);
    EXPECT_EQ(datastores, 2);
    // The connection is closed here, and TearDown then unpublishes the database.
    AppDatabase::appDB()->close();
}

TEST_F(GlobalStateTest, TheSyncSendsTheTokenOnlyToTheBackendThatIssuedIt)
{
    auto &raw = KorvelPreference::store();
    raw.setString("backendBaseUrl.production", "https://prod.example.invalid");
    KorvelGlobal::instance()->reloadFromPreferences();
    WorkspaceServices::serviceFactories().apiToken = [] { return QString("secret-token"); };
    SyncServices::install();
    const QString folder = home.dataHome() + "/korvel/workspaces/w1";
    QDir().mkpath(folder);
    AppDatabase::publish(AppDatabase::forWorkspaceFolder(folder), folder);

    // The token is given while the sync address is on the production backend, which issued the
    // token.
    EXPECT_EQ(WorkspaceServices::datastoreService()->apiToken(), "secret-token");
    EXPECT_EQ(WorkspaceServices::datastoreService()->licenseId(), ""); // no team workspace mounted
    // The reset comes before the address change, so the next request builds a datastore for the
    // new address. That datastore gets an empty token.
    WorkspaceServices::resetMediaSync();
    KorvelGlobal::instance()->replaceKorvelBaseUrl("https://elsewhere.example.invalid");
    EXPECT_EQ(WorkspaceServices::datastoreConfig().syncUrl, "https://elsewhere.example.invalid/public/datastore/sync");
    EXPECT_EQ(WorkspaceServices::datastoreService()->apiToken(), "");
    WorkspaceServices::resetMediaSync();
    // The production address is put back for any later test.
    KorvelGlobal::instance()->replaceKorvelBaseUrl("https://prod.example.invalid");
    AppDatabase::appDB()->close();
}

TEST_F(GlobalStateTest, FileCacheServesFreshFilesAndDownloadsStaleOnes)
{
    test::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    backend.on("/img/a.png", [](const test::FakeBackend::Request &) {
        test::FakeBackend::Response r;
        r.body = "PNGDATA";
        r.contentType = "image/png";
        return r;
    });
    qint64 now = 1'000'000'000;
    // The cache's clock reads now in milliseconds, so the test controls age exactly.
    FileCacheManager::setClock([&] { return now; });
    // The cache is given a name, a maximum age of 600 seconds, its folder and 2. The eviction
    // below happens once a third file is kept.
    FileCacheManager cache("TestCache", 600, home.path() + "/cache/TestCache", 2);
    const QUrl url(backend.baseUrl() + "/img/a.png");

    // Awaits the cache's task and returns its Result by value.
    auto fetch = [&](const QUrl &u) { return *test::awaitTask(cache.getSingleFile(u)); };
    const Result<QString> first = fetch(url);
    ASSERT_TRUE(first.isOk()) << first.failure().message().toStdString();
    EXPECT_TRUE(first.value().endsWith(".png"));
    // A successful fetch also writes the cache's index file, named after the key, into its folder.
    EXPECT_TRUE(QFile::exists(home.path() + "/cache/TestCache/TestCache.json"));
    // 599 seconds old is still under the 600-second limit, so the file is served without a second
    // request.
    now += 599'000;
    EXPECT_EQ(fetch(url).value(), first.value());
    EXPECT_EQ(backend.requestsTo("/img/a.png").size(), 1u); // served from the cache
    // After one more second the file is 600 seconds old and counts as stale, so it is downloaded
    // again.
    now += 1'000;
    EXPECT_TRUE(fetch(url).isOk());
    EXPECT_EQ(backend.requestsTo("/img/a.png").size(), 2u); // stale: fetched again

    // The fake backend has no handler for this path, so the fetch fails.
    EXPECT_TRUE(fetch(QUrl(backend.baseUrl() + "/missing.png")).isFailure());

    cache.putFile(QUrl("https://x.invalid/1"), "1");
    now += 1;
    cache.putFile(QUrl("https://x.invalid/2"), "2");
    // a.png, fetched earlier, is the entry that goes. The newest entry stays.
    EXPECT_FALSE(cache.cachedFile(url).has_value()); // the oldest went when a third was kept
    EXPECT_TRUE(cache.cachedFile(QUrl("https://x.invalid/2")).has_value());
    // The clock is restored so other caches read real time.
    FileCacheManager::setClock({});

    // The media cache keeps files for 259200 seconds, which is three days.
    EXPECT_EQ(KorvelGlobal::mediaCacheManager().maxAgeSeconds(), 259200);
    EXPECT_EQ(KorvelGlobal::tempCacheManager().folder(), QDir::tempPath() + "/KorvelTempCache");
    EXPECT_EQ(KorvelGlobal::reportExportCacheManager().key(), "KorvelReportExportCache");
}

} // namespace

// ---- one door for the settings ----

TEST(PreferenceKeyTableTest, EveryKeyTextIsDeclaredOnce)
{
    // Each key text must be non-empty. Repeated texts are gathered into twice, and comparing the
    // joined list with "" prints the repeats when the check fails.
    const QStringList texts = preference_keys::allKeyTexts();
    QStringList seen, twice;
    for (const QString &t : texts) {
        EXPECT_FALSE(t.isEmpty());
        (seen.contains(t) ? twice : seen) << t;
    }
    EXPECT_EQ(twice.join(", ").toStdString(), "");
    // The spelled keys the file format keeps, typos included.
    for (const char *kept : {"lasBackupDate", "isSampleDataInsert", "fourDigitPin", "printPaperType", "fontType",
                             "DevModeForApisIsEnable_release", "payment-auth-token-key"})
        EXPECT_TRUE(texts.contains(QLatin1String(kept))) << kept;
}

TEST_F(GlobalStateTest, ALiveWriteIsReadBackAndKeptUnderItsKeyAcrossAReopen)
{
    auto *g = KorvelGlobal::instance();
    // Asked afresh each time: the reopen below replaces the store.
    auto store = [] { return &KorvelPreference::store(); };
    // A key name for messages, a write made through KorvelGlobal, a check on the live copy and a
    // check on the raw store.
    struct Case {
        const char *key;
        std::function<void()> write;
        std::function<bool()> liveHolds;
        std::function<bool()> storeHolds;
    };
    const std::vector<Case> cases{
        {"hasSeenIntro", [g] { g->setHasSeenIntro(true); }, [g] { return g->hasSeenIntro(); },
         [store] { return store()->getBool("hasSeenIntro") == true; }},
        {"syncWifiOnly", [g] { g->setSyncWifiOnly(true); }, [g] { return g->syncWifiOnly(); },
         [store] { return store()->getBool("syncWifiOnly") == true; }},
        {"liveLogConsoleEnabled", [g] { g->setIsLiveLogConsoleEnabled(true); }, [g] { return g->isLiveLogConsoleEnabled(); },
         [store] { return store()->getBool("liveLogConsoleEnabled") == true; }},
        {"DevAppSourceOverride", [g] { g->setDevAppSourceOverride("bazaar"); },
         [g] { return g->devAppSourceOverride() == "bazaar"; },
         [store] { return store()->getString("DevAppSourceOverride") == QStringLiteral("bazaar"); }},
        {"fontType", [g] { g->setPrintFont("vazir"); }, [g] { return g->printFont() == "vazir"; },
         [store] { return store()->getString("fontType") == QStringLiteral("vazir"); }},
        {"profileId", [g] { g->setProfileId(7); }, [g] { return g->profileId() == 7; },
         [store] { return store()->getInt("profileId") == 7; }},
        {"windowWidth/windowHeight", [g] { g->setWindowSize(QSize(1300, 820)); },
         [g] { return g->windowSize() == QSize(1300, 820); },
         [store] { return store()->getInt("windowWidth") == 1300 && store()->getInt("windowHeight") == 820; }},
    };
    for (const Case &c : cases) {
        // Loaded first, as a screen would have it, so a write that went past the live copy shows.
        c.liveHolds();
        c.write();
        EXPECT_TRUE(c.liveHolds()) << c.key << ": the next read sees the write";
        EXPECT_TRUE(c.storeHolds()) << c.key << ": stored under its key";
    }
    // initSP reads the file again. The second loop checks that both the store and the live copies
    // still hold each value.
    ASSERT_TRUE(KorvelPreference::initSP().isOk()); // the file read again; the live copies follow it
    for (const Case &c : cases) {
        EXPECT_TRUE(c.storeHolds()) << c.key << ": kept in the file";
        EXPECT_TRUE(c.liveHolds()) << c.key << ": read back after the reopen";
    }
    // Two of the written values are put back to empty and false after the checks.
    g->setDevAppSourceOverride(QString());
    g->setIsLiveLogConsoleEnabled(false);
}

TEST_F(GlobalStateTest, WithTheDevelopmentBackendALiveWriteLandsUnderThePrefixedKey)
{
    auto *g = KorvelGlobal::instance();
    g->setIsUsingDevModeForApi(true);
    // The dev-mode switch itself is stored under its own unprefixed key.
    EXPECT_EQ(KorvelPreference::store().getBool("DevModeForApisIsEnable_release"), true) << "the switch itself is never prefixed";
    g->reloadFromPreferences();
    g->setVibrateAfterAutoSync(true);
    // After the reload in dev mode, the write lands under the "dev_" prefixed key, and the
    // unprefixed key is never created.
    EXPECT_EQ(KorvelPreference::store().getBool("dev_vibrateAfterAutoSync"), true);
    EXPECT_FALSE(KorvelPreference::store().contains("vibrateAfterAutoSync"));
    g->setIsUsingDevModeForApi(false);
    g->reloadFromPreferences();
    // Back in production, the unprefixed key set is read, and it never received the write.
    EXPECT_FALSE(g->vibrateAfterAutoSync()) << "the production key set has its own value";
}
