#pragma once
// Adoption of workspace folders that the registry does not list (left by an older registry or
// a lost preferences file), and the check for the older app's database.
#include <QList>
#include <QSet>
#include <QString>

#include "workspace_model/workspace_model.h"

namespace korvel {

class WorkspaceMigration {
public:
    // Personal entries for the unlisted folders of the workspaces root that are named like a
    // workspace id and hold a database file, oldest folder first. Never fails: an error gives
    // an empty list.
    static QList<WorkspaceModel> recoverOrphanedWorkspaces(const QSet<QString> &registeredIds);
    // A new personal entry with a fresh id, created now.
    static WorkspaceModel newAdoptionWorkspace();
    // Whether the older app's database file exists.
    static bool hasLegacyData();
};

} // namespace korvel
