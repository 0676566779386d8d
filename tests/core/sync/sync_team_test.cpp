// The sync of the mounted workspace goes to that workspace's team only: a personal workspace
// has none, and a team workspace entered from the account's team syncs for that team.
#include <gtest/gtest.h>

#include "core/workspace/workspace_test_support.h"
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
        WorkspaceServices::serviceFactories() = {};
        WorkspaceServices::installWorkspaceHooks();
        SyncServices::install();
    }
    void TearDown() override
    {
        WorkspaceFixture::TearDown();
        WorkspaceServices::resetMediaSync();
        WorkspaceServices::serviceFactories() = {};
    }
};

TEST_F(SyncTeamTest, TheSyncTeamIsTheMountedWorkspacesTeam)
{
    WorkspaceManager &manager = boot();
    ASSERT_NE(WorkspaceServices::syncStatusService(), nullptr);
    EXPECT_EQ(WorkspaceServices::datastoreService()->licenseId(), ""); // personal

    await(manager.onLicenseResolved(LicenseTeamRecord{"team-9", QString("Shop")}));
    ASSERT_TRUE(manager.current());
    EXPECT_EQ(manager.current()->teamId.value_or(""), "team-9");
    EXPECT_EQ(WorkspaceServices::datastoreService()->licenseId(), "team-9");

    // Back to no team: a fresh personal workspace, which syncs for nobody.
    await(manager.onLicenseResolved(std::nullopt));
    EXPECT_EQ(WorkspaceServices::datastoreService()->licenseId(), "");
}

} // namespace
} // namespace korvel::test
