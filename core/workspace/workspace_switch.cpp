/*
 * Names the workspace-switch actions and picks, from the mounted workspace and the account's team,
 * which switch the manager performs. It also decides whether a mount restarts the UI. The
 * functions keep no state and have no side effects.
 */
#include "workspace/workspace_switch.h"

namespace korvel {

QString workspaceSwitchActionName(WorkspaceSwitchAction action)
{
    switch (action) {
    case WorkspaceSwitchAction::freshLimited: return QStringLiteral("freshLimited");
    case WorkspaceSwitchAction::noSwitchAlreadyLimited: return QStringLiteral("noSwitchAlreadyLimited");
    case WorkspaceSwitchAction::sameTeamMetadata: return QStringLiteral("sameTeamMetadata");
    case WorkspaceSwitchAction::mountExisting: return QStringLiteral("mountExisting");
    case WorkspaceSwitchAction::createNewTeam: return QStringLiteral("createNewTeam");
    }
    return QString();
}

WorkspaceSwitchAction decideWorkspaceSwitch(std::optional<WorkspaceKind> currentKind,
                                            const std::optional<QString> &currentTeamId,
                                            const std::optional<QString> &accountTeamId,
                                            bool teamKnown)
{
    // An account team decides first. With current team "A": account "A" gives sameTeamMetadata, a
    // known "B" gives mountExisting, and an unknown "B" gives createNewTeam.
    const bool hasAccountTeam = accountTeamId.has_value() && !accountTeamId->isEmpty();
    if (hasAccountTeam) {
        if (currentTeamId && *currentTeamId == *accountTeamId)
            return WorkspaceSwitchAction::sameTeamMetadata;
        return teamKnown ? WorkspaceSwitchAction::mountExisting : WorkspaceSwitchAction::createNewTeam;
    }
    // With no account team, only a limited workspace without a team id stays mounted. A licensed
    // one, or a limited one still carrying a team id, leads to freshLimited.
    if (currentKind == WorkspaceKind::limited && !currentTeamId)
        return WorkspaceSwitchAction::noSwitchAlreadyLimited;
    return WorkspaceSwitchAction::freshLimited;
}

bool shouldRestartUiAfterMount(const QString &newId, const std::optional<QString> &previousId)
{
    // Neither the first mount (no previous id) nor remounting the same id restarts the screens.
    return previousId.has_value() && *previousId != newId;
}

} // namespace korvel
