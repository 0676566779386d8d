/*
 * Answers whether the current user may do something. Outside a team workspace everything is
 * allowed. Inside one, a known member is needed: the owner may do anything, and anyone else needs
 * the key set to true. The team check and the member source are function objects kept in
 * function-local statics, and both can be replaced. With no member source set, nobody is known, so
 * every team-workspace check is refused.
 */
#include "account/permission_manager.h"

#include "workspace/workspace_manager.h"

namespace korvel {

namespace {
PermissionManager::CurrentMemberSource &memberSource()
{
    static PermissionManager::CurrentMemberSource source;
    return source;
}
PermissionManager::TeamWorkspaceCheck &teamCheck()
{
    static PermissionManager::TeamWorkspaceCheck check;
    return check;
}
} // namespace

bool CurrentMemberModel::hasPermission(const QString &key) const
{
    // Covers permissions left null because none were sent, and any non-object value.
    if (!permissions.is_object())
        return false;
    const auto it = permissions.find(key.toStdString());
    return it != permissions.end() && it->is_boolean() && it->get<bool>();
}

bool PermissionManager::can(const QString &key)
{
    if (!isTeamWorkspace())
        return true;
    const std::optional<CurrentMemberModel> member = currentMember();
    if (!member)
        return false; // a team workspace with nobody known: refuse rather than guess
    if (member->role == MemberRole::owner)
        return true;
    return member->hasPermission(key);
}

void PermissionManager::setTeamWorkspaceCheck(TeamWorkspaceCheck check) { teamCheck() = std::move(check); }

bool PermissionManager::isTeamWorkspace()
{
    // A check that has been set replaces the workspace manager's answer entirely.
    if (const TeamWorkspaceCheck &check = teamCheck())
        return check();
    const WorkspaceManager *manager = WorkspaceManager::instanceOrNull();
    // With no manager or no current workspace, this is not a team workspace, so can() allows.
    return manager && manager->current() && manager->current()->kind == WorkspaceKind::licensed;
}

void PermissionManager::setCurrentMemberSource(CurrentMemberSource source) { memberSource() = std::move(source); }

std::optional<CurrentMemberModel> PermissionManager::currentMember()
{
    const CurrentMemberSource &source = memberSource();
    return source ? source() : std::nullopt;
}

} // namespace korvel
