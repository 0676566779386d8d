// The sync of the mounted workspace goes to that workspace's team only: a personal workspace
// has none, and a team workspace entered from the account's team syncs for that team.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "backup/backup_handler.h"
#include "core/workspace/workspace_test_support.h"
#include "database/app_database.h"
#include "database/dao/base_dao.h"
#include "database/tables/media_entity_table.h"
#include "global/korvel_global.h"
#include "media_store/media_paths.h"
#include "preferences/korvel_preference.h"
#include "support/fake_datastore.h"
#include "datastore/datastore_service.h"
#include "sync/sync_services.h"
#include "workspace/workspace_services.h"

namespace korvel::test {
namespace {

class SyncTeamTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        // Clearing the service factories keeps settings from earlier tests out. The workspace
        // hooks and sync services are installed afresh for each test.
        WorkspaceServices::serviceFactories() = {};
        WorkspaceServices::installWorkspaceHooks();
        SyncServices::install();
    }
    void TearDown() override
    {
        WorkspaceFixture::TearDown();
        // Media sync and the factories are reset after the base teardown, so the next test starts
        // without them.
        WorkspaceServices::resetMediaSync();
        WorkspaceServices::serviceFactories() = {};
    }
};

TEST_F(SyncTeamTest, TheSyncTeamIsTheMountedWorkspacesTeam)
{
    WorkspaceManager &manager = boot();
    ASSERT_NE(WorkspaceServices::syncStatusService(), nullptr);
    // A freshly booted personal workspace gives the datastore an empty license id.
    EXPECT_EQ(WorkspaceServices::datastoreService()->licenseId(), ""); // personal

    // Resolving a license with a team mounts that team's workspace, and the datastore's license id
    // follows it.
    await(manager.onLicenseResolved(LicenseTeamRecord{"team-9", QString("Shop")}));
    ASSERT_TRUE(manager.current());
    EXPECT_EQ(manager.current()->teamId.value_or(""), "team-9");
    EXPECT_EQ(WorkspaceServices::datastoreService()->licenseId(), "team-9");

    // Back to no team: a fresh personal workspace, which syncs for nobody.
    await(manager.onLicenseResolved(std::nullopt));
    // Resolving to no team brings back a personal workspace and an empty license id.
    EXPECT_EQ(WorkspaceServices::datastoreService()->licenseId(), "");
}

TEST_F(SyncTeamTest, AManualBackupFirstUploadsTheTeamsPendingImages)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.start());
    FakeDatastore server{backend};
    server.allowTeam("team-9", "token-9");
    // The fake is the configured backend, so the account's token may go to it.
    const QString previousBase = KorvelGlobal::instance()->korvelBaseUrl();
    // Both the stored production URL and the global base URL point at the fake. They are restored
    // at the end of the test.
    KorvelPreference::store().setString("backendBaseUrl.production", backend.baseUrl());
    KorvelGlobal::instance()->replaceKorvelBaseUrl(backend.baseUrl());
    // The factories hand out the token that the fake datastore accepts for team-9.
    WorkspaceServices::serviceFactories().apiToken = [] { return QStringLiteral("token-9"); };
    WorkspaceManager &manager = boot();
    await(manager.onLicenseResolved(LicenseTeamRecord{"team-9", QString("Shop")}));

    const QString path = MediaPaths::mediaRoot() + QStringLiteral("/images/m1.jpg");
    QDir().mkpath(MediaPaths::mediaRoot() + QStringLiteral("/images"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("IMAGE");
    file.close();
    // A media row with an empty url and an existing file on disk is what counts as pending upload.
    auto m = MediaEntityCompanion::insert();
    m.uuid = QStringLiteral("m1");
    m.url = QString();
    m.filePath = std::optional<QString>(path);
    BaseDao<MediaEntityTable>(AppDatabase::appDB()).insertOne(m);

    // The manual backup first uploads the team's pending image, so the server sees one upload.
    await(BackupHandler::instance().backupServerImages());
    EXPECT_EQ(server.uploads(), 1);
    KorvelPreference::store().remove("backendBaseUrl.production");
    KorvelGlobal::instance()->replaceKorvelBaseUrl(previousBase);
}

} // namespace
} // namespace korvel::test
