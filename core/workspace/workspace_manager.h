#pragma once
// The single owner of the mounted workspace: it keeps the registry, mounts one workspace at a
// time, opens, publishes and closes its database, registers the services that belong to it,
// follows the account's team by switching workspace, and starts the sync that fills a team
// workspace on entry. Mount, team resolution and withUnmounted run one at a time in arrival
// order (SerialOperationQueue); create and updateMetadata change only the registry.
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "workspace/serial_operation_queue.h"
#include "workspace/workspace_entry_sync.h"
#include "workspace_model/workspace_model.h"
#include "workspace/workspace_repo.h"

namespace korvel {

// The account's team record as the manager reads it.
struct LicenseTeamRecord {
    QString id;                   // the team id; empty counts as no team
    std::optional<QString> title; // the team's display title
};

// Services of other subsystems that belong to the mounted workspace. Each is optional: an unset
// hook is skipped. The global state and the sync subsystem set them. (The operation log writer
// is the manager's own to flush, dispose and prune.)
struct WorkspaceScopedHooks {
    // Registration, after the images folder was set and the media paths were re-anchored; a
    // failure fails the mount.
    std::function<QCoro::Task<void>()> initSyncStatusService;
    // Teardown, before the database is unpublished; failures are logged and skipped.
    std::function<void()> removeSyncStatusService;
    std::function<void()> resetMediaSync;
    // The registered sync status service, or nullptr.
    std::function<EntrySyncService *()> syncStatusService;
};

class WorkspaceManager : public QObject {
    Q_OBJECT
public:
    static inline const QString notBootstrappedError =
        QStringLiteral("WorkspaceManager used before WorkspaceManager.bootstrapApp().");

    // Makes the single manager, publishes it at once and mounts the start workspace. A second
    // call returns the existing manager, even while the first is still bootstrapping. On failure
    // the manager is unpublished and the error passes on.
    static QCoro::Task<WorkspaceManager *> bootstrapApp();
    // The manager; throws std::logic_error(notBootstrappedError) before bootstrapApp.
    static WorkspaceManager &instance();
    static WorkspaceManager *instanceOrNull();
    // Tears the mounted workspace down and drops the manager (process end, and between tests).
    static void release();

    static WorkspaceScopedHooks &hooks();

    // Queued: mounts the registered workspace with that id.
    QCoro::Task<void> mount(QString id);
    // Queued: runs body with the current workspace unmounted, then mounts it again.
    QCoro::Task<void> withUnmounted(std::function<QCoro::Task<void>()> body);
    // Queued: runs swap with the current workspace unmounted, mounts it again and runs check over
    // the mounted workspace. When the swap fails it is mounted again and the swap's error passes
    // on (the swap leaves the files as they were). When the mount or the check fails, undo runs
    // with the workspace unmounted, it is mounted once more, and the first error passes on.
    QCoro::Task<void> withUnmountedChecked(std::function<void()> swap, std::function<void()> check,
                                           std::function<void()> undo);
    // Queued: follows the account's team record (none: no account or no team).
    QCoro::Task<void> onLicenseResolved(std::optional<LicenseTeamRecord> license);

    // A new registry entry (fresh id, created now); nothing is mounted.
    WorkspaceModel create(WorkspaceKind kind, std::optional<QString> teamId = std::nullopt,
                          std::optional<QString> cachedLicenseSummary = std::nullopt);
    // Refreshes an entry from a team record; an unknown id changes nothing.
    void updateMetadata(const QString &id, const std::optional<LicenseTeamRecord> &license);

    // The mounted workspace's id, else the stored current id, else none.
    std::optional<QString> currentId() const;
    const std::optional<WorkspaceModel> &current() const { return _current; }
    // The entry sync started by the last team resolution, or nullptr.
    std::shared_ptr<EntrySyncRun> entrySync() const { return _entrySync; }
    const WorkspaceRepo &repo() const { return _repo; }

signals:
    void currentChanged();
    // The account's team made the manager enter another workspace (delivered from the event loop).
    void workspaceSwitched(const korvel::WorkspaceModel &workspace);
    // A mount replaced the mounted workspace by a different one (delivered from the event loop).
    void workspaceRemounted(const korvel::WorkspaceModel &workspace);

private:
    explicit WorkspaceManager(WorkspaceRepo repo);

    QCoro::Task<void> bootstrap();
    // The oldest registered personal workspace that never got its database, if any.
    std::optional<WorkspaceModel> unfinishedPersonalWorkspace() const;
    // Gives every registered workspace its folder (a registration whose folder is missing).
    void completeRegisteredFolders() const;
    // Makes the workspace's folder, then lists it in the registry.
    void registerWorkspace(const WorkspaceModel &entry);
    QCoro::Task<void> _mount(QString id);
    void _teardownMounted();
    QCoro::Task<void> registerWorkspaceScoped(QString mediaDir);
    void unregisterWorkspaceScoped();
    QCoro::Task<void> _resolveLicense(std::optional<LicenseTeamRecord> license);
    void _startSync(bool full);
    void setCurrent(std::optional<WorkspaceModel> workspace);
    void post(std::function<void()> fn);

    WorkspaceRepo _repo;
    SerialOperationQueue _queue;
    std::optional<WorkspaceModel> _current;
    std::shared_ptr<EntrySyncRun> _entrySync;
};

} // namespace korvel

Q_DECLARE_METATYPE(korvel::WorkspaceModel)
