/*
 * Picks the start workspace at bootstrap and drives every mount: it opens and publishes the
 * workspace database, registers the workspace-scoped hooks, and tears all of that down before the
 * next mount or on release. The public mount, withUnmounted, withUnmountedChecked and
 * onLicenseResolved calls only enqueue work on _queue. Inside an operation that already holds its
 * turn, the code calls _mount directly rather than mount. _current and the stored current id move
 * together: the id is stored before registration and put back if the mount fails. Signals that
 * announce a new workspace are posted to the event loop, not emitted inside the queued operation.
 */
#include "workspace/workspace_manager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <stdexcept>

#include "media_store/media_path_rebase.h"
#include "media_store/media_repo.h"
#include "utils/private_files.h"
#include "workspace/database_replacement.h"
#include "workspace_model/workspace_id.h"
#include "workspace/workspace_migration.h"
#include "workspace_model/workspace_paths.h"
#include "workspace/workspace_switch.h"
#include "database/app_database.h"
#include "database/operation_log_writer.h"

namespace korvel {

namespace {
// Set as soon as bootstrapApp creates the manager, before bootstrap finishes, and cleared by
// release or by a failed bootstrap.
WorkspaceManager *s_instance = nullptr;

void debugLine(const QString &line)
{
    qDebug().noquote() << line;
}

// Turns a captured exception into text for a debug line; anything not derived from std::exception
// becomes "unknown error".
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Runs one teardown step; a failure is written as a debug line and does not stop the teardown.
template <typename Fn>
void guarded(const char *prefix, Fn &&fn)
{
    // Catches everything, so a throwing step costs only a debug line and the caller's next step
    // still runs.
    try {
        fn();
    } catch (...) {
        debugLine(QString::fromUtf8(prefix) + errorText(std::current_exception()));
    }
}
} // namespace

WorkspaceManager::WorkspaceManager(WorkspaceRepo repo) : _repo(repo)
{
    // Registers WorkspaceModel so that queued connections can carry it as an argument of
    // workspaceSwitched and workspaceRemounted.
    qRegisterMetaType<WorkspaceModel>();
}

WorkspaceScopedHooks &WorkspaceManager::hooks()
{
    // The hooks are a function-local static, not a member, so subsystems can set them before
    // bootstrapApp and they stay set across release.
    static WorkspaceScopedHooks h;
    return h;
}

WorkspaceManager *WorkspaceManager::instanceOrNull()
{
    return s_instance;
}

WorkspaceManager &WorkspaceManager::instance()
{
    if (!s_instance)
        throw std::logic_error(notBootstrappedError.toStdString());
    return *s_instance;
}

QCoro::Task<WorkspaceManager *> WorkspaceManager::bootstrapApp()
{
    if (s_instance)
        co_return s_instance;
    auto *manager = new WorkspaceManager(WorkspaceRepo(Korveltems()));
    s_instance = manager;
    // With the workspace unmounted (a restore), the database folder is the current workspace's.
    AppDatabase::setCurrentWorkspaceFolderHook([]() -> std::optional<QString> {
        // Answers none when no manager exists or no id is known, mounted or stored.
        if (!s_instance)
            return std::nullopt;
        const auto id = s_instance->currentId();
        if (!id)
            return std::nullopt;
        return WorkspacePaths::workspaceDir(*id);
    });

    // The error is held rather than handled in the catch, so the unpublishing below runs before it
    // is rethrown.
    std::exception_ptr failure;
    try {
        co_await manager->bootstrap();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLine(QStringLiteral("[WorkspaceManager] bootstrap failed: ") + errorText(failure));
        // The pointer and the folder hook are cleared only while they still refer to this manager.
        if (s_instance == manager) {
            s_instance = nullptr;
            AppDatabase::setCurrentWorkspaceFolderHook({});
        }
        // deleteLater destroys the manager from the event loop after this coroutine has rethrown.
        manager->deleteLater();
        std::rethrow_exception(failure);
    }
    co_return manager;
}

void WorkspaceManager::release()
{
    // Unlike mount, release does not go through the queue: it tears down at once, emits
    // currentChanged with no workspace, and then clears the pointer and the folder hook before
    // deleting.
    WorkspaceManager *manager = s_instance;
    if (!manager)
        return;
    manager->_teardownMounted();
    manager->setCurrent(std::nullopt);
    s_instance = nullptr;
    AppDatabase::setCurrentWorkspaceFolderHook({});
    delete manager;
}

QCoro::Task<void> WorkspaceManager::bootstrap()
{
    // The start workspace is chosen in this order: the stored current id if the registry still
    // lists it, else the oldest adopted orphan folder, else the oldest personal workspace without
    // a database, else a new personal workspace. Example: with no stored id and two unlisted
    // folders that hold databases, both folders are registered and the older one is mounted.
    Korveltems items;
    const auto stored = Korveltems::currentWorkspaceId();
    QString id;
    if (stored && _repo.findById(*stored)) {
        id = *stored;
    } else {
        QSet<QString> registered;
        for (const auto &entry : _repo.all())
            registered.insert(entry.id);
        // Only folders missing from the registry are candidates, so a registered workspace is
        // never adopted twice.
        const QList<WorkspaceModel> adopted = WorkspaceMigration::recoverOrphanedWorkspaces(registered);
        for (const auto &entry : adopted)
            _repo.upsert(entry);
        if (!adopted.isEmpty()) {
            items.setWorkspaceMigrationDone();
            id = adopted.first().id;
        } else if (const auto unfinished = unfinishedPersonalWorkspace()) {
            // A start that ended between registering its new workspace and mounting it: finish
            // that one rather than adding a second personal workspace.
            debugLine(QStringLiteral("[WorkspaceManager] completing unfinished workspace ") + unfinished->id);
            id = unfinished->id;
        } else {
            const WorkspaceModel fresh = WorkspaceMigration::newAdoptionWorkspace();
            registerWorkspace(fresh);
            id = fresh.id;
        }
        // The mount stores the id as current once it has succeeded.
    }
    // Runs over every entry, including the ones just adopted or created, so each registered
    // workspace has its folder before the mount.
    completeRegisteredFolders();

    // Data folders made by earlier versions were readable by every local user. Tightened after
    // the adoption above, which orders unlisted folders by their change time.
    PrivateFiles::tightenTree(WorkspacePaths::appFolder());

    // Uses mount, not _mount: bootstrap itself is not queued, so it waits its turn like any other
    // caller.
    co_await mount(id);

    // Looks for legacy data only until the old-data migration is recorded as done; after that the
    // flag is always written as false.
    const bool legacy = items.oldAppDataMigrationDone() ? false : WorkspaceMigration::hasLegacyData();
    items.setHasOldAppDataToMigrate(legacy);
}

std::optional<WorkspaceModel> WorkspaceManager::unfinishedPersonalWorkspace() const
{
    // all() is sorted by createdAtMs, so the first match is the oldest. Only limited entries
    // without a team qualify, and the test is whether the database file exists in the entry's
    // folder.
    for (const auto &entry : _repo.all()) {
        if (entry.kind != WorkspaceKind::limited || entry.teamId)
            continue;
        const QString db = QDir(QDir(WorkspacePaths::workspacesRoot()).filePath(entry.id))
                               .filePath(QLatin1String(WorkspacePaths::databaseFileName));
        if (!QFileInfo::exists(db))
            return entry; // oldest first
    }
    return std::nullopt;
}

void WorkspaceManager::completeRegisteredFolders() const
{
    for (const auto &entry : _repo.all()) {
        // A failing entry is logged and the loop goes on, so one bad folder does not stop the
        // others from being completed.
        try {
            WorkspacePaths::mediaDir(entry.id); // creates the workspace folder too
        } catch (const std::exception &e) {
            debugLine(QStringLiteral("[WorkspaceManager] cannot complete the folder of %1: %2")
                          .arg(entry.id, QString::fromUtf8(e.what())));
        }
    }
}

void WorkspaceManager::registerWorkspace(const WorkspaceModel &entry)
{
    // The folder first: a registered workspace always has its folder, whatever moment the
    // process ends at.
    WorkspacePaths::mediaDir(entry.id);
    _repo.upsert(entry);
}

QCoro::Task<void> WorkspaceManager::mount(QString id)
{
    // The id is captured by value because the operation may run long after the caller's argument
    // is gone.
    return _queue.enqueue<void>([this, id]() { return _mount(id); });
}

QCoro::Task<void> WorkspaceManager::withUnmounted(std::function<QCoro::Task<void>()> body)
{
    return _queue.enqueue<void>([this, body = std::move(body)]() -> QCoro::Task<void> {
        // The inner coroutine takes self and run as parameters so that they are copied into its
        // frame. A capturing coroutine lambda would keep them in the closure, which is destroyed
        // once the outer lambda returns its task.
        return [](WorkspaceManager *self, std::function<QCoro::Task<void>()> run) -> QCoro::Task<void> {
            // When nothing is mounted this falls back to the stored id, and that id is the one
            // mounted again afterwards.
            const auto id = self->currentId();
            if (!id)
                throw std::runtime_error("withUnmounted() called before any workspace was mounted.");
            // An error from the teardown or the body is held, so the remount always runs.
            std::exception_ptr bodyError;
            try {
                self->_teardownMounted();
                co_await run();
            } catch (...) {
                bodyError = std::current_exception();
            }
            std::exception_ptr mountError;
            try {
                co_await self->_mount(*id);
            } catch (...) {
                mountError = std::current_exception();
            }
            // The remount's error wins: if both the body and the remount throw, the caller sees
            // the mount error.
            if (mountError)
                std::rethrow_exception(mountError);
            if (bodyError)
                std::rethrow_exception(bodyError);
        }(this, body);
    });
}

QCoro::Task<void> WorkspaceManager::withUnmountedChecked(std::function<void()> swap, std::function<void()> check,
                                                         std::function<void()> undo)
{
    return _queue.enqueue<void>([this, swap = std::move(swap), check = std::move(check),
                                 undo = std::move(undo)]() -> QCoro::Task<void> {
        return [](WorkspaceManager *self, std::function<void()> swap, std::function<void()> check,
                  std::function<void()> undo) -> QCoro::Task<void> {
            const auto id = self->currentId();
            if (!id)
                throw std::runtime_error("withUnmounted() called before any workspace was mounted.");
            std::exception_ptr swapError;
            try {
                self->_teardownMounted();
                swap();
            } catch (...) {
                swapError = std::current_exception();
            }
            // This remount is not guarded: if it throws, its error reaches the caller in place of
            // the swap's error.
            if (swapError) {
                co_await self->_mount(*id);
                std::rethrow_exception(swapError);
            }
            // failure holds whichever of the remount or the check threw first; the check does not
            // run when the remount threw.
            std::exception_ptr failure;
            try {
                co_await self->_mount(*id);
                check();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure)
                co_return;
            // The new files cannot be used: the old ones go back and are mounted again.
            try {
                // Failures while restoring are only logged, so the caller always receives the
                // original failure.
                self->_teardownMounted();
                undo();
            } catch (...) {
                debugLine(QStringLiteral("[WorkspaceManager] putting the previous files back failed: ")
                          + errorText(std::current_exception()));
            }
            try {
                co_await self->_mount(*id);
            } catch (...) {
                debugLine(QStringLiteral("[WorkspaceManager] mounting the previous files again failed: ")
                          + errorText(std::current_exception()));
            }
            std::rethrow_exception(failure);
        }(this, swap, check, undo);
    });
}

QCoro::Task<void> WorkspaceManager::onLicenseResolved(std::optional<LicenseTeamRecord> license)
{
    return _queue.enqueue<void>([this, license]() { return _resolveLicense(license); });
}

QCoro::Task<void> WorkspaceManager::_mount(QString id)
{
    // An unknown id throws before any state, stored or mounted, has changed.
    const auto entry = _repo.findById(id);
    if (!entry)
        throw std::runtime_error("Cannot mount unknown workspace: " + id.toStdString());

    // previousId is the mounted workspace, not the stored one, and feeds the UI-restart decision
    // below; previousStored is what a failed mount writes back.
    const std::optional<QString> previousId = _current ? std::optional<QString>(_current->id) : std::nullopt;
    const std::optional<QString> previousStored = Korveltems::currentWorkspaceId();

    // The folders come first: an id that cannot be a folder fails before anything is torn down.
    const QString folder = WorkspacePaths::workspaceDir(id);
    // Files left by an interrupted database swap in the target folder are settled before that
    // folder's database is opened.
    if (DatabaseReplacement::recoverInterruptedSwap(folder))
        debugLine(QStringLiteral("[WorkspaceManager] settled the files of an interrupted restore in ") + folder);
    const QString mediaDir = WorkspacePaths::mediaDir(id);

    // Stored before the registration, which reads workspace-scoped settings of this workspace.
    Korveltems::setCurrentWorkspaceId(id);
    // The teardown comes after the id is stored and before the new database is published, so the
    // old workspace's services and database are gone first.
    _teardownMounted();

    std::exception_ptr failure;
    try {
        AppDatabase::publish(AppDatabase::forWorkspaceFolder(folder), folder);
        co_await registerWorkspaceScoped(mediaDir);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Leave nothing half mounted, and keep the broken workspace from becoming the start
        // workspace of the next run.
        _teardownMounted();
        // A missing previous value is written back as an empty string.
        Korveltems::setCurrentWorkspaceId(previousStored.value_or(QString()));
        setCurrent(std::nullopt);
        std::rethrow_exception(failure);
    }

    // _current changes only after registration succeeded; until then currentId falls back to the
    // stored id, which is already the new one.
    setCurrent(*entry);
    debugLine(QStringLiteral("[WorkspaceManager] mounted %1 (%2) at %3")
                  .arg(id, workspaceKindText(entry->kind), folder));
    if (shouldRestartUiAfterMount(id, previousId)) {
        const WorkspaceModel mounted = *entry;
        // Posted, so listeners run after this queued operation rather than inside it.
        post([this, mounted] { emit workspaceRemounted(mounted); });
    }
}

void WorkspaceManager::_teardownMounted()
{
    // The database is taken before the hooks are unregistered, so the same instance can still be
    // closed after unpublish. With nothing mounted, only the hooks are removed.
    std::shared_ptr<AppDatabase> db = AppDatabase::isMounted() ? AppDatabase::appDB() : nullptr;
    unregisterWorkspaceScoped();
    if (!db)
        return;
    AppDatabase::unpublish();
    // Drops whatever was recorded after the flush above: nothing is published to write it to.
    guarded("[workspace] OperationLogWriter teardown failed: ", [] { OperationLogWriter::instance().dispose(); });
    try {
        // A close failure is logged, not thrown, so the mount that called the teardown can go on.
        db->close();
    } catch (...) {
        debugLine(QStringLiteral("[WorkspaceManager] closing previous database failed: ")
                  + errorText(std::current_exception()));
    }
}

QCoro::Task<void> WorkspaceManager::registerWorkspaceScoped(QString mediaDir)
{
    // The images folder is set before the media paths are rebased and before pending copies in
    // that folder are settled. A settle failure is only logged, while a rebase or sync-service
    // failure propagates and fails the mount.
    AppDatabase::setWorkspaceMediaDir(mediaDir);
    co_await MediaPathRebase::run();
    try {
        if (const int removed = MediaRepo::settlePendingCopies(mediaDir))
            debugLine(QStringLiteral("[workspace] removed %1 image copies of unfinished inserts").arg(removed));
    } catch (...) {
        debugLine(QStringLiteral("[workspace] settling pending image copies failed: ") + errorText(std::current_exception()));
    }
    if (const auto init = hooks().initSyncStatusService)
        co_await init();
    OperationLogWriter::instance().removeOldLogs();
}

void WorkspaceManager::unregisterWorkspaceScoped()
{
    // Each step is guarded, so an unset hook is skipped and a throwing one is logged while the
    // later steps still run.
    const WorkspaceScopedHooks &h = hooks();
    if (h.removeSyncStatusService)
        guarded("[workspace] SyncStatusService teardown failed: ", h.removeSyncStatusService);
    if (h.resetMediaSync)
        guarded("[workspace] media/datastore teardown failed: ", h.resetMediaSync);
    // Flushes the buffered entries into the database that is still published.
    guarded("[workspace] OperationLogWriter teardown failed: ", [] { OperationLogWriter::instance().dispose(); });
}

QCoro::Task<void> WorkspaceManager::_resolveLicense(std::optional<LicenseTeamRecord> license)
{
    // The previous run handle is dropped first, so entrySync() only ever reports a sync started by
    // this resolution; branches that start none leave it null.
    _entrySync.reset();
    // Before any mount there is nothing to switch from.
    if (!AppDatabase::isMounted()) {
        debugLine(QStringLiteral("[WorkspaceManager] team resolved before bootstrap; ignored"));
        co_return;
    }
    // An empty team id counts as no team. Example: a record whose id is "" gives an accountTeamId
    // of none, so known is false.
    const std::optional<QString> accountTeamId =
        license && !license->id.isEmpty() ? std::optional<QString>(license->id) : std::nullopt;
    const bool known = accountTeamId && _repo.findByTeamId(*accountTeamId).has_value();
    const std::optional<WorkspaceKind> currentKind =
        _current ? std::optional<WorkspaceKind>(_current->kind) : std::nullopt;
    const std::optional<QString> currentTeamId = _current ? _current->teamId : std::nullopt;
    const WorkspaceSwitchAction action = decideWorkspaceSwitch(currentKind, currentTeamId, accountTeamId, known);
    debugLine(QStringLiteral("[WorkspaceManager] team resolution: %1 (current team: %2, account team: %3)")
                  .arg(workspaceSwitchActionName(action), currentTeamId.value_or(QStringLiteral("null")),
                       accountTeamId.value_or(QStringLiteral("null"))));

    switch (action) {
    case WorkspaceSwitchAction::sameTeamMetadata:
        // Stays in the mounted workspace: the entry's team and title are refreshed, then an
        // incremental sync starts.
        updateMetadata(_current->id, license);
        _startSync(false);
        break;
    case WorkspaceSwitchAction::mountExisting: {
        // The metadata is refreshed before the mount, so the entry that _mount reads, and stores
        // as _current, already carries the new title.
        const WorkspaceModel target = *_repo.findByTeamId(*accountTeamId);
        updateMetadata(target.id, license);
        co_await _mount(target.id);
        _startSync(false);
        const WorkspaceModel entered = *_current;
        // entered is a copy taken now, so the posted lambda does not read _current later, after it
        // may have changed.
        post([this, entered] { emit workspaceSwitched(entered); });
        break;
    }
    case WorkspaceSwitchAction::createNewTeam: {
        // The new entry is created with the team id and title. updateMetadata after the mount then
        // sets _current to the refreshed licensed entry, and a new team workspace starts a full
        // sync.
        const WorkspaceModel created = create(WorkspaceKind::licensed, accountTeamId, license->title);
        co_await _mount(created.id);
        updateMetadata(created.id, license);
        _startSync(true);
        const WorkspaceModel entered = *_current;
        post([this, entered] { emit workspaceSwitched(entered); });
        break;
    }
    case WorkspaceSwitchAction::noSwitchAlreadyLimited:
        break;
    case WorkspaceSwitchAction::freshLimited: {
        // A new personal workspace is mounted with no sync and no signal.
        const WorkspaceModel created = create(WorkspaceKind::limited);
        co_await _mount(created.id);
        break;
    }
    }
}

WorkspaceModel WorkspaceManager::create(WorkspaceKind kind, std::optional<QString> teamId,
                                        std::optional<QString> cachedLicenseSummary)
{
    WorkspaceModel entry;
    entry.id = WorkspaceId::generate();
    entry.kind = kind;
    entry.createdAtMs = QDateTime::currentMSecsSinceEpoch();
    entry.teamId = std::move(teamId);
    entry.cachedLicenseSummary = std::move(cachedLicenseSummary);
    // registerWorkspace makes the folder before the entry is listed; nothing is mounted here.
    registerWorkspace(entry);
    return entry;
}

void WorkspaceManager::updateMetadata(const QString &id, const std::optional<LicenseTeamRecord> &license)
{
    const auto entry = _repo.findById(id);
    if (!entry)
        return;
    // Without a record the entry is written back unchanged; with one it becomes licensed and takes
    // the record's id and title.
    const WorkspaceModel updated =
        license ? entry->copyWith(WorkspaceKind::licensed, license->id, license->title) : *entry;
    _repo.upsert(updated);
    // Keeps _current in step when the mounted entry changed.
    if (_current && _current->id == id)
        setCurrent(updated);
}

std::optional<QString> WorkspaceManager::currentId() const
{
    if (_current)
        return _current->id;
    return Korveltems::currentWorkspaceId();
}

void WorkspaceManager::_startSync(bool full)
{
    // The hook may be unset or may return nullptr; either way no run is recorded.
    EntrySyncService *service = hooks().syncStatusService ? hooks().syncStatusService() : nullptr;
    if (!service) {
        _entrySync.reset();
        debugLine(QStringLiteral("[WorkspaceManager] workspace-entry sync skipped: sync service not registered"));
        return;
    }
    auto run = std::make_shared<EntrySyncRun>(full);
    // The run is stored before the sync starts, so entrySync() hands it out at once and readers
    // can wait on it through result().
    _entrySync = run;
    debugLine(QStringLiteral("[WorkspaceManager] %1 sync on workspace entry")
                  .arg(full ? QStringLiteral("full") : QStringLiteral("incremental")));
    // Not awaited: the team resolution goes on while the sync runs.
    EntrySyncRun::follow(run, full ? service->runFullSync() : service->syncNow());
}

void WorkspaceManager::setCurrent(std::optional<WorkspaceModel> workspace)
{
    // An equal value emits nothing, so repeating the same model stays silent.
    if (_current == workspace)
        return;
    _current = std::move(workspace);
    emit currentChanged();
}

void WorkspaceManager::post(std::function<void()> fn)
{
    // Queued on this object: the function runs from the event loop, and not at all if the manager
    // is deleted first.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

} // namespace korvel
