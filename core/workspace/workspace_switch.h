#pragma once
// The pure decisions of the workspace manager: which workspace the account's team leads to, and
// whether a mount must restart the screens.
#include <QString>
#include <optional>

#include "workspace_model/workspace_kind.h"

namespace korvel {

enum class WorkspaceSwitchAction {
    freshLimited,           // no team any more: create and mount a new personal workspace
    noSwitchAlreadyLimited, // no team, a plain personal workspace is mounted: nothing to do
    sameTeamMetadata,       // the mounted workspace is the team's: refresh its entry, sync
    mountExisting,          // another known team: mount its workspace
    createNewTeam,          // a team never seen here: create its workspace and mount it
};

QString workspaceSwitchActionName(WorkspaceSwitchAction action);

// accountTeamId is the team of the signed-in account (an empty text counts as none);
// teamKnown tells whether a registered workspace carries that team id.
WorkspaceSwitchAction decideWorkspaceSwitch(std::optional<WorkspaceKind> currentKind,
                                            const std::optional<QString> &currentTeamId,
                                            const std::optional<QString> &accountTeamId,
                                            bool teamKnown);

// True when a workspace was mounted before and it is not the one just mounted.
bool shouldRestartUiAfterMount(const QString &newId, const std::optional<QString> &previousId);

} // namespace korvel
