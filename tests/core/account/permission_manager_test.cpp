// Who may do what: in the personal workspace everybody may do everything; in a team workspace the
// owner may, anyone else only what their permission map grants with the boolean true, and nobody
// known is refused.
#include <gtest/gtest.h>

#include "account/permission_manager.h"

using namespace korvel;

namespace {

// Scoped setup: it installs the current member and the team-workspace flag as callbacks on
// PermissionManager's static hooks. The destructor resets both hooks to empty, so the next test
// starts with nothing mounted. An object declared later in a test replaces the hooks of an earlier
// one.
struct MemberAs {
    explicit MemberAs(std::optional<CurrentMemberModel> member, bool team = true)
    {
        // The lambdas capture copies of the arguments, so they stay valid after the constructor
        // returns.
        PermissionManager::setCurrentMemberSource([member] { return member; });
        PermissionManager::setTeamWorkspaceCheck([team] { return team; });
    }
    ~MemberAs()
    {
        PermissionManager::setCurrentMemberSource({});
        PermissionManager::setTeamWorkspaceCheck({});
    }
};

// Builds a member with a fixed user id. The permissions may be an object, null or any other JSON
// value, which lets the tests probe what counts as a grant.
CurrentMemberModel member(MemberRole role, nlohmann::ordered_json permissions)
{
    CurrentMemberModel m;
    m.userId = QStringLiteral("u1");
    m.role = role;
    m.permissions = std::move(permissions);
    return m;
}

} // namespace

TEST(PermissionManagerTest, ThePersonalWorkspaceAllowsEverything)
{
    // With both hooks empty the test expects the personal workspace, where even a check with no
    // member allows the action.
    EXPECT_FALSE(PermissionManager::isTeamWorkspace()); // nothing mounted
    EXPECT_TRUE(PermissionManager::can(QLatin1String(permission_keys::editCheckGroup)));
    MemberAs none(std::nullopt, false);
    EXPECT_TRUE(PermissionManager::can(QLatin1String(permission_keys::printButtonWebview)));
    // A plain member with a null map is still allowed when the workspace is not a team one.
    MemberAs bare(member(MemberRole::member, nullptr), false);
    EXPECT_TRUE(PermissionManager::can(QLatin1String(permission_keys::addCheckGroup)));
}

TEST(PermissionManagerTest, ATeamWorkspaceWithNobodyKnownFailsClosed)
{
    MemberAs none(std::nullopt, true);
    EXPECT_FALSE(PermissionManager::can(QLatin1String(permission_keys::addCheckGroup)));
    EXPECT_FALSE(PermissionManager::can(QLatin1String(permission_keys::printButtonWebview)));
}

TEST(PermissionManagerTest, TheOwnerMayDoEverythingWithAnEmptyMap)
{
    // The owner is allowed with an empty object and, below, with a null map alike.
    MemberAs owner(member(MemberRole::owner, nlohmann::ordered_json::object()));
    EXPECT_TRUE(PermissionManager::can(QLatin1String(permission_keys::addFactorGroup)));
    MemberAs ownerWithoutMap(member(MemberRole::owner, nullptr));
    EXPECT_TRUE(PermissionManager::can(QLatin1String(permission_keys::addFactorGroup)));
}

TEST(PermissionManagerTest, OthersNeedTheBooleanTrue)
{
    using J = nlohmann::ordered_json;
    const struct {
        J value;
        bool granted;
    } cases[] = {{true, true}, {false, false}, {nullptr, false}, {"true", false}, {1, false}, {J::array({true}), false}};
    // Both non-owner roles are held to the same rule, and each case also checks that a key absent
    // from the map is refused.
    for (MemberRole role : {MemberRole::admin, MemberRole::member}) {
        for (const auto &c : cases) {
            MemberAs m(member(role, J{{"edit_check_group", c.value}}));
            EXPECT_EQ(PermissionManager::can(QStringLiteral("edit_check_group")), c.granted) << c.value.dump();
            EXPECT_FALSE(PermissionManager::can(QStringLiteral("add_check_group"))) << "a missing key is refused";
        }
    }
}
