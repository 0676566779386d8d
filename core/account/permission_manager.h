#pragma once
// Answers whether the signed-in member may do something. Stateless: every check reads the current
// member at that moment, so a new role or permission map applies to the next check.
#include <QString>
#include <functional>
#include <optional>

#include "account/current_member_model.h"

namespace korvel {

// The permission keys the application checks.
namespace permission_keys {
inline constexpr const char *addCheckGroup = "add_check_group";
inline constexpr const char *editCheckGroup = "edit_check_group";
inline constexpr const char *addFactorGroup = "add_factor_group";
inline constexpr const char *editFactorGroup = "edit_factor_group";
inline constexpr const char *printButtonWebview = "print_button_webview";
} // namespace permission_keys

class PermissionManager {
public:
    using CurrentMemberSource = std::function<std::optional<CurrentMemberModel>()>;

    // In the personal workspace every action is allowed. In a team workspace the owner may do
    // everything, any other member only what its own grant holds, and with no member known the
    // check fails closed.
    static bool can(const QString &key);

    // Whether the mounted workspace is a team workspace; by default the workspace manager's
    // mounted workspace is asked. Tests install their own answer; an empty function restores it.
    using TeamWorkspaceCheck = std::function<bool()>;
    static void setTeamWorkspaceCheck(TeamWorkspaceCheck check);
    static bool isTeamWorkspace();

    // The account facade publishes its current member through this; none installed (or an
    // empty function) means nobody is signed in.
    static void setCurrentMemberSource(CurrentMemberSource source);
    static std::optional<CurrentMemberModel> currentMember();
};

} // namespace korvel
