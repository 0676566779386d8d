#pragma once
// Restarts the user interface when the workspace manager mounts another workspace: the switching
// page replaces every page, the screen controllers of the old workspace are dropped, home opens
// fresh and a new personal workspace gets its sample data.
#include <QMetaObject>
#include <QObject>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "workspace_model/workspace_model.h"

namespace korvel {

class WorkspaceManager;

class WorkspaceRestart {
public:
    // Restarts on every remount the manager announces. Returns the connection.
    static QMetaObject::Connection listen(WorkspaceManager &manager);
    // One restart for the workspace now mounted.
    static QCoro::Task<void> restart(WorkspaceModel workspace);
    // True from the start to the end of a restart.
    static bool isRestarting();

    // Seeds the sample data into the new workspace when it needs it (set by the start-up, which
    // knows the sample-data handler); none: nothing to seed.
    static void setSampleDataSeeder(std::function<QCoro::Task<void>(std::optional<WorkspaceModel>)> seeder);
};

} // namespace korvel
