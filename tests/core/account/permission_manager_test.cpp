// Who may do what: nobody signed in and the owner may do everything; anyone else only what their
// permission map grants with the boolean true.
#include <gtest/gtest.h>

#include "account/permission_manager.h"

using namespace korvel;

namespace {

struct MemberAs {
    explicit MemberAs(std::optional<CurrentMemberModel> member)
    {
        PermissionManager::setCurrentMemberSource([member] { return member; });
    }
    ~MemberAs() { PermissionManager::setCurrentMemberSource({}); }
};

CurrentMemberModel member(MemberRole role, nlohmann::ordered_json permissions)
{
    CurrentMemberModel m;
    m.userId = QStringLiteral("u1");
    m.role = role;
    m.permissions = std::move(permissions);
    return m;
}

} // namespace

TEST(PermissionManagerTest, NobodySignedInMayDoEverything)
{
    EXPECT_TRUE(PermissionManager::can(QLatin1String(permission_keys::editCheckGroup)));
    MemberAs none(std::nullopt);
    EXPECT_TRUE(PermissionManager::can(QLatin1String(permission_keys::printButtonWebview)));
}

TEST(PermissionManagerTest, TheOwnerMayDoEverythingWithAnEmptyMap)
{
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
    for (MemberRole role : {MemberRole::admin, MemberRole::member}) {
        for (const auto &c : cases) {
            MemberAs m(member(role, J{{"edit_check_group", c.value}}));
            EXPECT_EQ(PermissionManager::can(QStringLiteral("edit_check_group")), c.granted) << c.value.dump();
            EXPECT_FALSE(PermissionManager::can(QStringLiteral("add_check_group"))) << "a missing key is refused";
        }
    }
}
