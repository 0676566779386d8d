#pragma once
// The services that work on the mounted workspace (sync, media sync, media repository, sync
// status). The sync subsystem registers their builders here (SyncServices::install); each is built lazily over
// the database mounted at that moment and dropped when the workspace changes.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "datastore/datastore_config.h"
#include "workspace/workspace_entry_sync.h"

namespace korvel {

class AppDatabase;

class DatastoreService;
class MediaSyncRepository;
class DataSyncRepository;
class SyncStatusService;

// What the sync status service reads and writes of the settings, each at the moment it is called.
struct SyncStatusCallbacks {
    std::function<QString()> autoSyncMode;
    std::function<QString()> readRunHistory;
    std::function<QString(const QString &)> writeRunHistory;
    std::function<qint64()> readLastSync;
    std::function<qint64(qint64)> writeLastSync;
    std::function<bool()> syncOnLowBattery;
    std::function<bool()> wifiOnly;
    std::function<bool()> vibrateAfterAutoSync;
};

// A built sync status service and the entry-sync face the workspace manager starts syncs on.
struct SyncStatusHandle {
    std::shared_ptr<SyncStatusService> service;
    EntrySyncService *entrySync = nullptr;
};

// Builders registered by the sync subsystem. An unset builder makes its getter fail.
struct WorkspaceServiceFactories {
    std::function<std::shared_ptr<DatastoreService>(const DatastoreConfig &, std::shared_ptr<AppDatabase>,
                                                    std::function<QString()> apiToken,
                                                    std::function<QString()> teamId)>
        datastoreService;
    std::function<std::shared_ptr<MediaSyncRepository>(std::shared_ptr<DatastoreService>, const QString &backupBaseUrl,
                                                        std::function<QString()> apiToken)>
        mediaSyncRepository;
    std::function<std::shared_ptr<DataSyncRepository>(std::shared_ptr<DatastoreService>,
                                                      std::shared_ptr<MediaSyncRepository>)>
        dataSyncRepository;
    std::function<SyncStatusHandle(std::shared_ptr<AppDatabase>, std::shared_ptr<DataSyncRepository>,
                                   const SyncStatusCallbacks &)>
        syncStatusService;
    // The account's API token and team id (empty when nobody is signed in).
    std::function<QString()> apiToken;
    std::function<QString()> teamId;
};

class MediaRepo;

// The services of the mounted workspace as the rest of the application reaches them.
class WorkspaceServices {
public:
    static WorkspaceServiceFactories &serviceFactories();
    static DatastoreConfig datastoreConfig();
    // Each throws the mount guard's error without a mounted workspace, and std::logic_error
    // when its builder was not registered.
    static std::shared_ptr<DatastoreService> datastoreService();
    static std::shared_ptr<MediaSyncRepository> mediaSyncRepository();
    static std::shared_ptr<DataSyncRepository> dataSyncRepository();
    // The same, or none where dataSyncRepository throws: for pages that only show it.
    static std::shared_ptr<DataSyncRepository> dataSyncRepositoryIfMounted();
    static QCoro::Task<std::shared_ptr<MediaRepo>> mediaRepo();
    // None while no workspace runs one; never throws.
    static SyncStatusService *syncStatusService();
    static QCoro::Task<void> initSyncStatusService();
    static void removeSyncStatusService();
    static void resetMediaSync();
    // Lets the workspace manager register and drop these services at every mount.
    static void installWorkspaceHooks();
};

} // namespace korvel
