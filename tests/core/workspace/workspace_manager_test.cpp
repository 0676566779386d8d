// The workspace manager over real folders, a real preferences file and real databases.
#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>

#include "support/file_times.h"
#include "workspace_model/workspace_id.h"
#include "workspace/workspace_repo.h"
#include "workspace_test_support.h"

using namespace korvel;
using korvel::test::failureOf;

namespace {

// All tests use the shared workspace fixture unchanged; boot, drainEvents and home come from it.
class WorkspaceManagerTest : public korvel::test::WorkspaceFixture {};

// The sync subsystem's service as the boundary double: records which run was asked for.
class RecordingSync : public EntrySyncService {
public:
    // Each run appends "full" or "incremental" in call order, so a test can check which sync the
    // manager asked for.
    QStringList calls;
    QCoro::Task<EntrySyncReport> runFullSync() override
    {
        calls << "full";
        // A full run reports success with the counts 3 and 4; the team test reads the 4 back as
        // rowsReceived.
        co_return EntrySyncReport{true, 3, 4};
    }
    QCoro::Task<EntrySyncReport> syncNow() override
    {
        calls << "incremental";
        // An incremental run reports failure with zero counts; the team test reads this back as
        // success false.
        co_return EntrySyncReport{false, 0, 0};
    }
};

// Used where a test needs the database file to exist on disk, since mounting alone does not create
// it.
void touchDatabase()
{
    // The first statement opens the file and creates the schema.
    AppDatabase::appDB()->select("SELECT count(*) AS n FROM \"CheckGroups\"");
}

} // namespace

// With an empty home, boot creates exactly one limited workspace, stores it as current, lists it
// alone in the registry and points the database at its folder.
TEST_F(WorkspaceManagerTest, FirstStartCreatesAndMountsOnePersonalWorkspace)
{
    WorkspaceManager &manager = boot();
    ASSERT_TRUE(manager.current().has_value());
    const WorkspaceModel ws = *manager.current();
    EXPECT_EQ(ws.kind, WorkspaceKind::limited);
    EXPECT_TRUE(WorkspaceId::isValid(ws.id));
    EXPECT_EQ(Korveltems::currentWorkspaceId(), ws.id);
    EXPECT_EQ(WorkspaceRepo().all(), QList<WorkspaceModel>{ws});

    const QString folder = home.dataHome() + "/korvel/workspaces/" + ws.id;
    EXPECT_TRUE(QDir(folder + "/images").exists());
    EXPECT_EQ(AppDatabase::mountedFolder(), folder);
    EXPECT_EQ(AppDatabase::dbFolderPath(), folder);
    touchDatabase();
    EXPECT_TRUE(QFile::exists(folder + "/KorveleCheck2.db"));
    // No legacy database exists here, so the flag is stored as false rather than left unset.
    EXPECT_EQ(KorvelPreference::store().getBool("hasOldAppDataToMigrate"), false);

    // A second bootstrap hands back the same manager.
    EXPECT_EQ(korvel::test::await(WorkspaceManager::bootstrapApp()), &manager);
}

// instance() must throw std::logic_error with this exact message when no bootstrap has run. FAIL
// marks the test failed if it returns instead.
TEST_F(WorkspaceManagerTest, InstanceBeforeBootstrapFails)
{
    try {
        WorkspaceManager::instance();
        FAIL();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "WorkspaceManager used before WorkspaceManager.bootstrapApp().");
    }
}

TEST_F(WorkspaceManagerTest, StoredCurrentWorkspaceIsMountedWithoutAdoption)
{
    WorkspaceRepo repo;
    repo.upsert({"W-a-00000001", WorkspaceKind::limited, 1});
    repo.upsert({"W-b-00000002", WorkspaceKind::licensed, 2, QString("t")});
    Korveltems::setCurrentWorkspaceId("W-b-00000002");
    // An unlisted folder with a database stays unlisted when the stored current one is known.
    QDir().mkpath(WorkspacePaths::workspacesRoot() + "/W-c-00000003");
    // Opening for write creates an empty database file, which makes W-c look like an orphan
    // folder.
    QFile(WorkspacePaths::workspacesRoot() + "/W-c-00000003/KorveleCheck2.db").open(QIODevice::WriteOnly);

    WorkspaceManager &manager = boot();
    EXPECT_EQ(manager.current()->id, "W-b-00000002");
    // Still only the two registered entries: W-c was not adopted, because a known current id skips
    // adoption.
    EXPECT_EQ(repo.all().size(), 2);
}

// The registry holds only a team workspace and no current id is stored. A new limited workspace is
// added, and the existing entry keeps its teamId.
TEST_F(WorkspaceManagerTest, MissingCurrentIdWithoutOrphansCreatesANewPersonalWorkspace)
{
    WorkspaceRepo repo;
    repo.upsert({"W-a-00000001", WorkspaceKind::licensed, 1, QString("t")});
    WorkspaceManager &manager = boot();
    EXPECT_NE(manager.current()->id, "W-a-00000001");
    EXPECT_EQ(manager.current()->kind, WorkspaceKind::limited);
    EXPECT_EQ(repo.all().size(), 2);
    EXPECT_EQ(repo.findById("W-a-00000001")->teamId, QString("t"));
}

TEST_F(WorkspaceManagerTest, ARegistrationLeftByAKilledStartIsCompletedInsteadOfAddingASecondWorkspace)
{
    // Registered, never mounted: no folder and no database, and no current id stored yet.
    WorkspaceRepo repo;
    repo.upsert({"W-team-00000001", WorkspaceKind::licensed, 1, QString("t")});
    repo.upsert({"W-mine-00000002", WorkspaceKind::limited, 2});
    repo.upsert({"W-later-00000003", WorkspaceKind::limited, 3});
    WorkspaceManager &manager = boot();
    // The licensed entry, though registered first, is passed over. Of the two limited ones, the
    // one registered before W-later is completed.
    EXPECT_EQ(manager.current()->id, "W-mine-00000002"); // the oldest unfinished personal one
    EXPECT_EQ(repo.all().size(), 3);
    // Every registered workspace has its folder now; the team's entry kept its team.
    for (const auto &entry : repo.all())
        EXPECT_TRUE(QDir(WorkspacePaths::workspacesRoot() + "/" + entry.id + "/images").exists()) << entry.id.toStdString();
    EXPECT_EQ(repo.findById("W-team-00000001")->teamId, QString("t"));

    // A new workspace has its folder before it is registered.
    const WorkspaceModel created = manager.create(WorkspaceKind::limited);
    EXPECT_TRUE(QDir(WorkspacePaths::workspacesRoot() + "/" + created.id).exists());
}

// Both folders hold a database file but have no registry entry, and the stored id names nothing
// registered. Both are adopted, and the one with the earlier change time is mounted and stored as
// current.
TEST_F(WorkspaceManagerTest, UnlistedWorkspaceFoldersAreAdoptedAndTheOldestMounted)
{
    for (const char *id : {"W-old-00000001", "W-new-00000002"}) {
        ASSERT_TRUE(QDir().mkpath(WorkspacePaths::workspacesRoot() + "/" + id));
        QFile(WorkspacePaths::workspacesRoot() + "/" + id + "/KorveleCheck2.db").open(QIODevice::WriteOnly);
        // The older folder must carry the earlier change time.
        ASSERT_TRUE(korvel::test::waitForLaterChangeTime(WorkspacePaths::workspacesRoot() + "/" + id));
    }
    Korveltems::setCurrentWorkspaceId("W-gone-00000009"); // stored but not registered
    WorkspaceManager &manager = boot();
    EXPECT_EQ(manager.current()->id, "W-old-00000001");
    EXPECT_EQ(WorkspaceRepo().all().size(), 2);
    // Adoption records the workspaceMigrationDone flag.
    EXPECT_EQ(KorvelPreference::store().getBool("workspaceMigrationDone"), true);
    EXPECT_EQ(Korveltems::currentWorkspaceId(), "W-old-00000001");
}

// A legacy database beside the marker folder makes boot report hasOldAppDataToMigrate. Once
// setOldAppDataMigrationDone is recorded, the next boot reports false although the file is still
// there.
TEST_F(WorkspaceManagerTest, LegacyDatabaseIsReportedUnlessItsMigrationIsDone)
{
    ASSERT_TRUE(QDir().mkpath(WorkspacePaths::appFolder() + "/no-legacy-windows-app"));
    QFile(WorkspacePaths::legacyDatabaseFile()).open(QIODevice::WriteOnly);
    boot();
    EXPECT_EQ(KorvelPreference::store().getBool("hasOldAppDataToMigrate"), true);

    // release drops the manager, so the second boot builds a fresh one and recomputes the flag.
    WorkspaceManager::release();
    Korveltems().setOldAppDataMigrationDone();
    boot();
    EXPECT_EQ(KorvelPreference::store().getBool("hasOldAppDataToMigrate"), false);
}

TEST_F(WorkspaceManagerTest, RemountEventOnlyWhenAnotherWorkspaceReplacesTheMountedOne)
{
    WorkspaceManager &manager = boot();
    const QString first = manager.current()->id;
    QSignalSpy remounted(&manager, &WorkspaceManager::workspaceRemounted);

    // Mounting the workspace that is already mounted emits no workspaceRemounted, even after the
    // event loop runs.
    korvel::test::await(manager.mount(first));
    drainEvents();
    EXPECT_EQ(remounted.count(), 0);

    const WorkspaceModel other = manager.create(WorkspaceKind::limited);
    korvel::test::await(manager.mount(other.id));
    EXPECT_EQ(remounted.count(), 0); // delivered from the event loop, not inside the mount
    drainEvents();
    ASSERT_EQ(remounted.count(), 1);
    // The signal's first argument carries the newly mounted WorkspaceModel.
    EXPECT_EQ(remounted.at(0).at(0).value<WorkspaceModel>().id, other.id);
    EXPECT_EQ(AppDatabase::mountedFolder(), WorkspacePaths::workspaceDir(other.id));
    EXPECT_EQ(Korveltems::currentWorkspaceId(), other.id);
}

TEST_F(WorkspaceManagerTest, MountingAnUnknownWorkspaceChangesNothing)
{
    WorkspaceManager &manager = boot();
    const QString id = manager.current()->id;
    // failureOf yields the message of the exception the task ended with; nothing else may change.
    EXPECT_EQ(failureOf(manager.mount("W-zz-00000000")), "Cannot mount unknown workspace: W-zz-00000000");
    EXPECT_EQ(manager.current()->id, id);
    EXPECT_TRUE(AppDatabase::isMounted());
    EXPECT_EQ(Korveltems::currentWorkspaceId(), id);
}

TEST_F(WorkspaceManagerTest, AFailedMountLeavesNothingPublishedAndKeepsTheStoredCurrentWorkspace)
{
    WorkspaceManager &manager = boot();
    const QString good = manager.current()->id;
    const WorkspaceModel broken = manager.create(WorkspaceKind::limited);
    // The hook sees broken.id as the stored current id during that mount. Afterwards the stored id
    // is good again, so a failed mount restores the previous stored value.
    WorkspaceManager::hooks().initSyncStatusService = [&]() -> QCoro::Task<void> {
        if (Korveltems::currentWorkspaceId() == broken.id)
            throw std::runtime_error("sync service refused");
        co_return;
    };
    QSignalSpy remounted(&manager, &WorkspaceManager::workspaceRemounted);

    EXPECT_EQ(failureOf(manager.mount(broken.id)), "sync service refused");
    drainEvents();
    // After the failure nothing is mounted and the manager has no current workspace.
    EXPECT_FALSE(AppDatabase::isMounted());
    EXPECT_FALSE(manager.current().has_value());
    EXPECT_EQ(Korveltems::currentWorkspaceId(), good); // the next start mounts the good one
    EXPECT_EQ(remounted.count(), 0);

    // A later mount of the good workspace succeeds, so the failure left the manager usable.
    korvel::test::await(manager.mount(good));
    EXPECT_TRUE(AppDatabase::isMounted());
}

TEST_F(WorkspaceManagerTest, AFailedBootstrapUnpublishesTheManagerAndStoresNoCurrentWorkspace)
{
    // Every mount fails, including the one bootstrap performs.
    WorkspaceManager::hooks().initSyncStatusService = []() -> QCoro::Task<void> {
        throw std::runtime_error("sync service failed");
        co_return;
    };
    EXPECT_EQ(failureOf(WorkspaceManager::bootstrapApp()), "sync service failed");
    EXPECT_EQ(WorkspaceManager::instanceOrNull(), nullptr);
    EXPECT_FALSE(AppDatabase::isMounted());
    EXPECT_FALSE(Korveltems::currentWorkspaceId().has_value());
    // With no workspace mounted, dbFolderPath throws instead of returning a folder.
    EXPECT_THROW(AppDatabase::dbFolderPath(), std::exception);
}

TEST_F(WorkspaceManagerTest, TeardownFlushesTheOperationLogIntoTheOldDatabaseAndSurvivesHookFailures)
{
    QStringList steps;
    auto &h = WorkspaceManager::hooks();
    // This teardown hook throws, yet the switch carries on: resetMediaSync still runs after it and
    // the new workspace ends up mounted.
    h.removeSyncStatusService = [&] {
        steps << "sync";
        throw std::runtime_error("sync teardown failed");
    };
    h.resetMediaSync = [&] { steps << "media"; };
    WorkspaceManager &manager = boot();
    const QString oldFolder = AppDatabase::dbFolderPath();
    auto db = AppDatabase::appDB();
    // A group write is buffered by the operation log writer, not yet in the table.
    db->insert("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES ('g1')");
    // Zero rows right after the insert shows the log entry is still buffered.
    EXPECT_EQ(db->select("SELECT count(*) AS n FROM \"OperationLogs\"").at(0).integer(u"n"), 0);
    steps.clear();

    korvel::test::await(manager.mount(manager.create(WorkspaceKind::limited).id));
    // Only the first two steps are compared, since mounting the new workspace may record more.
    EXPECT_EQ(steps.mid(0, 2), (QStringList{"sync", "media"}));
    // The old handle is closed. The count read from the old file afterwards shows the buffered
    // entry reached it before closing.
    EXPECT_TRUE(db->isClosed());
    EXPECT_TRUE(AppDatabase::isMounted());
    // Read-only suffices here because the manager has already closed this database.
    SQLite::Database old((oldFolder + "/KorveleCheck2.db").toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(old.execAndGet("SELECT count(*) FROM OperationLogs").getInt(), 1);
}

TEST_F(WorkspaceManagerTest, WithUnmountedRunsTheBodyOfflineAndMountsTheSameWorkspaceAgain)
{
    WorkspaceManager &manager = boot();
    const QString id = manager.current()->id;
    QSignalSpy remounted(&manager, &WorkspaceManager::workspaceRemounted);
    auto before = AppDatabase::appDB();

    bool sawOffline = false;
    QString folderDuringBody;
    korvel::test::await(manager.withUnmounted([&]() -> QCoro::Task<void> {
        sawOffline = !AppDatabase::isMounted();
        // During the body the folder path still names the same workspace, though nothing is
        // mounted.
        folderDuringBody = AppDatabase::dbFolderPath();
        co_return;
    }));
    EXPECT_TRUE(sawOffline);
    EXPECT_EQ(folderDuringBody, WorkspacePaths::workspaceDir(id));
    EXPECT_TRUE(before->isClosed());
    // The workspace comes back with a new database handle, not the closed one.
    EXPECT_NE(AppDatabase::appDB(), before);
    EXPECT_EQ(manager.current()->id, id);

    // A failing body still gets the workspace back, and its error reaches the caller.
    EXPECT_EQ(failureOf(manager.withUnmounted([]() -> QCoro::Task<void> {
                  throw std::runtime_error("body failed");
                  co_return;
              })),
              "body failed");
    EXPECT_TRUE(AppDatabase::isMounted());
    drainEvents();
    // Neither the successful nor the failing run emits workspaceRemounted, since the same
    // workspace returns each time.
    EXPECT_EQ(remounted.count(), 0);
}

TEST_F(WorkspaceManagerTest, QueuedOperationsWaitForAnUnmountedBody)
{
    WorkspaceManager &manager = boot();
    const QString first = manager.current()->id;
    const WorkspaceModel second = manager.create(WorkspaceKind::limited);
    QStringList order;

    // The body waits 30 ms on a timer. The mount requested meanwhile is queued behind it, so it
    // runs only after the body ends, even though it is awaited first.
    auto restore = manager.withUnmounted([&]() -> QCoro::Task<void> {
        order << "body start";
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        co_await timer;
        order << "body end";
    });
    auto mount = [](WorkspaceManager &m, QString id, QStringList *log) -> QCoro::Task<void> {
        co_await m.mount(id);
        log->append("mounted " + id);
    }(manager, second.id, &order);
    korvel::test::await(std::move(mount));
    korvel::test::await(std::move(restore));
    EXPECT_EQ(order, (QStringList{"body start", "body end", "mounted " + second.id}));
    EXPECT_EQ(manager.current()->id, second.id);
    EXPECT_NE(first, second.id);
}

TEST_F(WorkspaceManagerTest, TeamResolutionFollowsTheAccountsTeam)
{
    RecordingSync sync;
    // The manager gets its sync service through this hook, so every sync request lands in the
    // recorder.
    WorkspaceManager::hooks().syncStatusService = [&]() -> EntrySyncService * { return &sync; };
    WorkspaceManager &manager = boot();
    const QString personal = manager.current()->id;
    QSignalSpy switched(&manager, &WorkspaceManager::workspaceSwitched);
    QSignalSpy remounted(&manager, &WorkspaceManager::workspaceRemounted);

    // A team never seen here: a team workspace is created and entered with a full sync.
    korvel::test::await(manager.onLicenseResolved(LicenseTeamRecord{"t1", QString("Acme")}));
    const WorkspaceModel team = *manager.current();
    EXPECT_EQ(team.kind, WorkspaceKind::licensed);
    EXPECT_EQ(team.teamId, QString("t1"));
    EXPECT_EQ(team.cachedLicenseSummary, QString("Acme"));
    ASSERT_TRUE(manager.entrySync());
    // Entering a team workspace for the first time runs a full sync. The 4 received rows come from
    // RecordingSync's full report.
    EXPECT_TRUE(manager.entrySync()->isFull());
    EXPECT_EQ(korvel::test::await(manager.entrySync()->result()).rowsReceived, 4);
    drainEvents();
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.at(0).at(0).value<WorkspaceModel>().id, team.id);
    // One switch signal and one remount for the single entry into the team workspace.
    EXPECT_EQ(remounted.count(), 1);

    // The same team again: its entry is refreshed and an incremental sync runs, no mount.
    korvel::test::await(manager.onLicenseResolved(LicenseTeamRecord{"t1", QString("Acme Ltd")}));
    EXPECT_EQ(manager.current()->id, team.id);
    EXPECT_EQ(manager.current()->cachedLicenseSummary, QString("Acme Ltd"));
    EXPECT_EQ(WorkspaceRepo().findById(team.id)->cachedLicenseSummary, QString("Acme Ltd"));
    // An incremental entry sync replaced the full one, and no mount took place.
    EXPECT_FALSE(manager.entrySync()->isFull());

    // No team any more: a new personal workspace every time, earlier ones are not reused.
    korvel::test::await(manager.onLicenseResolved(std::nullopt));
    const QString fresh = manager.current()->id;
    EXPECT_EQ(manager.current()->kind, WorkspaceKind::limited);
    EXPECT_NE(fresh, personal);
    // No entry sync is kept for a personal workspace.
    EXPECT_EQ(manager.entrySync(), nullptr);

    // Back in the known team: its workspace is mounted again with an incremental sync.
    korvel::test::await(manager.onLicenseResolved(LicenseTeamRecord{"t1", std::nullopt}));
    EXPECT_EQ(manager.current()->id, team.id);
    EXPECT_EQ(manager.current()->cachedLicenseSummary, QString("Acme Ltd")); // no title keeps the old one
    EXPECT_FALSE(manager.entrySync()->isFull());
    // The false comes from RecordingSync's incremental report.
    EXPECT_FALSE(korvel::test::await(manager.entrySync()->result()).success);

    // Signed out twice: the second time a plain personal workspace is already mounted.
    korvel::test::await(manager.onLicenseResolved(LicenseTeamRecord{"", std::nullopt}));
    const QString lastPersonal = manager.current()->id;
    korvel::test::await(manager.onLicenseResolved(std::nullopt));
    // A second sign-out while a plain personal workspace is mounted keeps it instead of creating
    // another.
    EXPECT_EQ(manager.current()->id, lastPersonal);

    drainEvents();
    EXPECT_EQ(switched.count(), 2); // only the two entries into a team workspace
    EXPECT_EQ(sync.calls, (QStringList{"full", "incremental", "incremental"}));
    // Four entries: the first personal workspace, the team one, the one created at the first
    // sign-out and the one created on the empty team id.
    EXPECT_EQ(WorkspaceRepo().all().size(), 4);
}

// Without a syncStatusService hook, entering a team workspace still mounts it but leaves entrySync
// null.
TEST_F(WorkspaceManagerTest, EntrySyncIsSkippedWithoutASyncService)
{
    WorkspaceManager &manager = boot();
    korvel::test::await(manager.onLicenseResolved(LicenseTeamRecord{"t9", QString("T")}));
    EXPECT_EQ(manager.current()->teamId, QString("t9"));
    EXPECT_EQ(manager.entrySync(), nullptr);
}
