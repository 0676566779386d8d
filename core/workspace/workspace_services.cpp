// The services of the mounted workspace (sync, media sync, media repository, sync status), built
// lazily over the database mounted at that moment and dropped at every mount.
#include "workspace/workspace_services.h"

#include <stdexcept>

#include "database/app_database.h"
#include "global/korvel_global.h"
#include "media_store/media_repo.h"
#include "shared/failure_model.h"
#include "workspace/workspace_manager.h"

namespace korvel {

namespace {

// Process-wide holders for the built services. An empty pointer means the service is built on the
// next request; each getter fills its own slot once and keeps returning it until resetMediaSync
// clears the slots.
struct ServiceSlots {
    std::shared_ptr<DatastoreService> datastore;
    std::shared_ptr<MediaSyncRepository> mediaSync;
    std::shared_ptr<DataSyncRepository> dataSync;
    std::shared_ptr<MediaRepo> mediaRepo;
    std::shared_ptr<SyncStatusService> syncStatus; // registered for good until removed
    // Raw entry-sync pointer that arrives with the service from the builder. It is cleared on
    // every path that resets syncStatus, and the manager's hook returns it only while syncStatus
    // is set.
    EntrySyncService *syncStatusEntry = nullptr;
};

// Function-local static, so the slots are created on first use.
ServiceSlots &serviceSlots()
{
    static ServiceSlots s;
    return s;
}

// Returns the builder unchanged when it is set. Otherwise it throws std::logic_error naming the
// service, instead of letting an empty std::function be called.
template <typename F>
const F &require(const F &factory, const char *what)
{
    if (!factory)
        throw std::logic_error(std::string("No builder registered for the ") + what);
    return factory;
}

} // namespace

// ---- workspace services ----

WorkspaceServiceFactories &WorkspaceServices::serviceFactories()
{
    static WorkspaceServiceFactories factories;
    return factories;
}

// The sync endpoint is the base URL with "/public/datastore/sync" appended, read at each call.
DatastoreConfig WorkspaceServices::datastoreConfig()
{
    DatastoreConfig config;
    config.syncUrl = KorvelGlobal::instance()->korvelBaseUrl() + QStringLiteral("/public/datastore/sync");
    config.apiKey = KorvelGlobal::backendApiKey();
    return config;
}

std::shared_ptr<DatastoreService> WorkspaceServices::datastoreService()
{
    if (!serviceSlots().datastore) {
        // Taken before the builder runs, so without a mounted workspace the getter throws and the
        // slot stays empty.
        std::shared_ptr<AppDatabase> db = AppDatabase::appDB(); // the mount guard
        const auto &f = serviceFactories();
        // Missing token or team providers fall back to ones that return an empty string, so the
        // builder always receives callable functions.
        const auto token = f.apiToken ? f.apiToken : std::function<QString()>([] { return QString(); });
        const auto team = f.teamId ? f.teamId : std::function<QString()>([] { return QString(); });
        serviceSlots().datastore = require(f.datastoreService, "datastore service")(datastoreConfig(), db, token, team);
    }
    return serviceSlots().datastore;
}

std::shared_ptr<MediaSyncRepository> WorkspaceServices::mediaSyncRepository()
{
    if (!serviceSlots().mediaSync) {
        // Media sync is built on the datastore, so asking for it first also builds or reuses the
        // datastore slot.
        auto datastore = datastoreService();
        const auto &f = serviceFactories();
        const auto token = f.apiToken ? f.apiToken : std::function<QString()>([] { return QString(); });
        serviceSlots().mediaSync = require(f.mediaSyncRepository, "media sync repository")(datastore, KorvelGlobal::defaultStoryBaseUrl(), token);
    }
    return serviceSlots().mediaSync;
}

std::shared_ptr<DataSyncRepository> WorkspaceServices::dataSyncRepository()
{
    if (!serviceSlots().dataSync) {
        // Both dependencies come from their slots, so data sync shares the same datastore instance
        // as the media sync repository.
        auto datastore = datastoreService();
        auto media = mediaSyncRepository();
        serviceSlots().dataSync = require(serviceFactories().dataSyncRepository, "data sync repository")(datastore, media);
    }
    return serviceSlots().dataSync;
}

std::shared_ptr<DataSyncRepository> WorkspaceServices::dataSyncRepositoryIfMounted()
{
    // Per the header, any throw from the build chain (no mount, missing builder) ends here as
    // nullptr, not as an exception.
    Result<std::shared_ptr<DataSyncRepository>> repository = catchToResult([] { return dataSyncRepository(); });
    return repository.isOk() ? repository.value() : nullptr;
}

QCoro::Task<std::shared_ptr<MediaRepo>> WorkspaceServices::mediaRepo()
{
    // Built once for the mounted workspace and reused until resetMediaSync clears the slot.
    if (!serviceSlots().mediaRepo)
        serviceSlots().mediaRepo = std::make_shared<MediaRepo>(MediaRepo::forMountedWorkspace());
    co_return serviceSlots().mediaRepo;
}

SyncStatusService *WorkspaceServices::syncStatusService() { return serviceSlots().syncStatus.get(); }

QCoro::Task<void> WorkspaceServices::initSyncStatusService()
{
    // A second call while a service is held does nothing; removeSyncStatusService or
    // resetMediaSync is needed before it is rebuilt.
    if (serviceSlots().syncStatus)
        co_return;
    // The mount guard comes first, then the data sync chain, so a missing mount throws before any
    // callback or builder is set up.
    std::shared_ptr<AppDatabase> db = AppDatabase::appDB();
    auto repository = dataSyncRepository();
    SyncStatusCallbacks callbacks;
    // Each callback reads KorvelGlobal when it is called rather than capturing a value, so
    // settings changed later are seen.
    callbacks.autoSyncMode = [] { return KorvelGlobal::instance()->autoSyncMode(); };
    callbacks.readRunHistory = [] { return KorvelGlobal::syncRunHistoryJson(); };
    // The write callbacks store the value and hand the same value back.
    callbacks.writeRunHistory = [](const QString &json) {
        KorvelGlobal::setSyncRunHistoryJson(json);
        return json;
    };
    callbacks.readLastSync = [] { return KorvelGlobal::syncLastSyncedAtMs(); };
    callbacks.writeLastSync = [](qint64 ms) {
        KorvelGlobal::setSyncLastSyncedAtMs(ms);
        return ms;
    };
    callbacks.syncOnLowBattery = [] { return KorvelGlobal::instance()->syncOnLowBattery(); };
    callbacks.wifiOnly = [] { return KorvelGlobal::instance()->syncWifiOnly(); };
    callbacks.vibrateAfterAutoSync = [] { return KorvelGlobal::instance()->vibrateAfterAutoSync(); };
    SyncStatusHandle built = require(serviceFactories().syncStatusService, "sync status service")(db, repository, callbacks);
    serviceSlots().syncStatus = std::move(built.service);
    serviceSlots().syncStatusEntry = built.entrySync;
}

void WorkspaceServices::removeSyncStatusService()
{
    serviceSlots().syncStatus.reset();
    serviceSlots().syncStatusEntry = nullptr;
}

void WorkspaceServices::resetMediaSync()
{
    // Clearing every slot, the sync status service included, makes the next request build over
    // whatever database is mounted then.
    serviceSlots().datastore.reset();
    serviceSlots().mediaSync.reset();
    serviceSlots().dataSync.reset();
    serviceSlots().mediaRepo.reset();
    serviceSlots().syncStatus.reset();
    serviceSlots().syncStatusEntry = nullptr;
}

void WorkspaceServices::installWorkspaceHooks()
{
    auto &h = WorkspaceManager::hooks();
    // Without a registered sync subsystem there is nothing to set up for a mount.
    h.initSyncStatusService = []() -> QCoro::Task<void> {
        // Checking the builder here keeps require from throwing std::logic_error during a mount
        // when no sync subsystem registered one.
        if (serviceFactories().syncStatusService)
            co_await initSyncStatusService();
    };
    h.removeSyncStatusService = [] { removeSyncStatusService(); };
    h.resetMediaSync = [] { resetMediaSync(); };
    // Hands out the entry face only while the service exists, so the manager never gets a pointer
    // left over after removal.
    h.syncStatusService = []() -> EntrySyncService * { return serviceSlots().syncStatus ? serviceSlots().syncStatusEntry : nullptr; };
}

} // namespace korvel
