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

    // True without a signed-in member and for the team's owner; otherwise the member's own grant.
    static bool can(const QString &key);

    // The account facade publishes its current member through this; none installed (or an
    // empty function) means nobody is signed in.
    static void setCurrentMemberSource(CurrentMemberSource source);
    static std::optional<CurrentMemberModel> currentMember();
};

} // namespace korvel
