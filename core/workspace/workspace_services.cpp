// The parts of the global state beyond the mirrored settings: application and device facts,
// start-up of the report facility and story feed, printing entry, file caches and the services
// of the mounted workspace.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <stdexcept>

#include "global/korvel_global.h"
#include "media_store/media_paths.h"
#include "media_store/media_repo.h"
#include "preferences/korveltems.h"
#include "workspace/workspace_manager.h"
#include "database/app_database.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

QString rawSetting(const QString &key)
{
    try {
        return KorvelGlobal::sharedPreference().getString(key).value_or(QString());
    } catch (const std::exception &) {
        return QString();
    }
}

struct ServiceSlots {
    std::shared_ptr<DatastoreService> datastore;
    std::shared_ptr<MediaSyncRepository> mediaSync;
    std::shared_ptr<DataSyncRepository> dataSync;
    std::shared_ptr<MediaRepo> mediaRepo;
    std::shared_ptr<SyncStatusService> syncStatus; // registered for good until removed
};

ServiceSlots &serviceSlots()
{
    static ServiceSlots s;
    return s;
}

template <typename F>
const F &require(const F &factory, const char *what)
{
    if (!factory)
        throw std::logic_error(std::string("No builder registered for the ") + what);
    return factory;
}

QString cacheRoot()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/korvel");
}

} // namespace

// ---- backend ----

QString KorvelGlobal::backendBaseUrlFor(bool development)
{
    return rawSetting(development ? QStringLiteral("backendBaseUrl.development") : QStringLiteral("backendBaseUrl.production"));
}

QString KorvelGlobal::backendApiKeyFor(bool development)
{
    return rawSetting(development ? QStringLiteral("backendApiKey.development") : QStringLiteral("backendApiKey.production"));
}

QString KorvelGlobal::backendApiKey() { return backendApiKeyFor(instance()->isUsingDevModeForApi()); }

QString KorvelGlobal::defaultStoryBaseUrl() { return backendBaseUrlFor(instance()->isUsingDevModeForApi()); }

// ---- application and device ----

void KorvelGlobal::setPackageInfo(const QString &versionName, const QString &buildNumber, const QString &packageName)
{
    _appVersion = versionName;
    _buildNumber = buildNumber;
    _packageName = packageName;
}

QString KorvelGlobal::getDeviceModel()
{
    const QString product = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    if (product.isEmpty() && kernel.isEmpty())
        return QStringLiteral("Error");
    return product + QLatin1Char('-') + kernel;
}

QString KorvelGlobal::getOsVersion()
{
    const QString major = QSysInfo::productVersion().section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    major.toInt(&ok);
    return ok ? major : QStringLiteral("Error");
}

QString KorvelGlobal::firebaseToken() { return Korveltems().firebaseToken(); }

void KorvelGlobal::setAppSource() { _appSourceKey = devAppSourceOverrideSource().value_or(AppSource::win64); }

QCoro::Task<void> KorvelGlobal::init()
{
    // The program declares its version as "<name>+<build>".
    const QString full = QCoreApplication::applicationVersion();
    setPackageInfo(full.section(QLatin1Char('+'), 0, 0), full.section(QLatin1Char('+'), 1),
                   QCoreApplication::organizationDomain().isEmpty() ? QCoreApplication::applicationName()
                                                                    : QCoreApplication::organizationDomain());
    _deviceModel = getDeviceModel();
    reloadFromPreferences();
    setNewNotificationsCount(int(Korveltems().newNotificationsCount()));

    if (_storyFeed)
        _storyFeed->startFirstFetch();

    if (const auto facility = _reportFacility) {
        Korveltems kt;
        const bool force = kt.templatesBuildNumber() != _buildNumber;
        bool ready = false;
        try {
            ready = co_await facility->ensureTemplatesReady(force);
        } catch (const std::exception &e) {
            ready = false;
        }
        if (ready)
            kt.setTemplatesBuildNumber(_buildNumber);
        // The usual port first, then one the system assigns; without either the preview and
        // export stay unavailable until the next start.
        if (facility->startServer(9521))
            _reportServerPort = 9521;
        else if (facility->startServer(0))
            _reportServerPort = 0;
        else
            _reportServerPort.reset();
    }
}

void KorvelGlobal::setIsPinAuthManagerActive(bool v)
{
    if (std::exchange(_isPinAuthManagerActive, v) != v)
        emit isPinAuthManagerActiveChanged(v);
}

void KorvelGlobal::setIsBackingUp(bool v)
{
    if (std::exchange(_isBackingUp, v) != v)
        emit isBackingUpChanged(v);
}

void KorvelGlobal::setIsOnCollapseMode(bool v)
{
    if (std::exchange(_isOnCollapseMode, v) != v)
        emit isOnCollapseModeChanged(v);
}

void KorvelGlobal::goToWebViewPrint(const std::function<void()> &action)
{
    if (_printPermission && !_printPermission())
        return; // the guard has told the user why
    webViewReturnRoute = QStringLiteral("/home");
    if (action)
        action();
}

// ---- caches ----

FileCacheManager &KorvelGlobal::mediaCacheManager()
{
    static FileCacheManager cache(QStringLiteral("KorvelMediaCache"), 259200, cacheRoot() + QStringLiteral("/KorvelMediaCache"));
    return cache;
}

FileCacheManager &KorvelGlobal::tempCacheManager()
{
    static FileCacheManager cache(QStringLiteral("KorvelTempCache"), 3600, QDir::tempPath() + QStringLiteral("/KorvelTempCache"));
    return cache;
}

FileCacheManager &KorvelGlobal::reportExportCacheManager()
{
    static FileCacheManager cache(QStringLiteral("KorvelReportExportCache"), 3600,
                                  cacheRoot() + QStringLiteral("/KorvelReportExportCache"));
    return cache;
}

// ---- workspace services ----

WorkspaceServiceFactories &KorvelGlobal::serviceFactories()
{
    static WorkspaceServiceFactories factories;
    return factories;
}

DatastoreConfig KorvelGlobal::datastoreConfig()
{
    DatastoreConfig config;
    config.syncEndpoint = defaultStoryBaseUrl() + QStringLiteral("/public/datastore/sync");
    config.apiKey = backendApiKey();
    return config;
}

std::shared_ptr<DatastoreService> KorvelGlobal::datastoreService()
{
    if (!serviceSlots().datastore) {
        std::shared_ptr<AppDatabase> db = AppDatabase::appDB(); // the mount guard
        const auto &f = serviceFactories();
        const auto token = f.apiToken ? f.apiToken : std::function<QString()>([] { return QString(); });
        const auto team = f.teamId ? f.teamId : std::function<QString()>([] { return QString(); });
        serviceSlots().datastore = require(f.datastoreService, "datastore service")(datastoreConfig(), db, token, team);
    }
    return serviceSlots().datastore;
}

std::shared_ptr<MediaSyncRepository> KorvelGlobal::mediaSyncRepository()
{
    if (!serviceSlots().mediaSync) {
        auto datastore = datastoreService();
        const auto &f = serviceFactories();
        const auto token = f.apiToken ? f.apiToken : std::function<QString()>([] { return QString(); });
        serviceSlots().mediaSync = require(f.mediaSyncRepository, "media sync repository")(datastore, defaultStoryBaseUrl(), token);
    }
    return serviceSlots().mediaSync;
}

std::shared_ptr<DataSyncRepository> KorvelGlobal::dataSyncRepository()
{
    if (!serviceSlots().dataSync) {
        auto datastore = datastoreService();
        auto media = mediaSyncRepository();
        serviceSlots().dataSync = require(serviceFactories().dataSyncRepository, "data sync repository")(datastore, media);
    }
    return serviceSlots().dataSync;
}

QCoro::Task<std::shared_ptr<MediaRepo>> KorvelGlobal::mediaRepo()
{
    if (!serviceSlots().mediaRepo)
        serviceSlots().mediaRepo = std::make_shared<MediaRepo>(MediaRepo::forMountedWorkspace());
    co_return serviceSlots().mediaRepo;
}

SyncStatusService *KorvelGlobal::syncStatusService() { return serviceSlots().syncStatus.get(); }

QCoro::Task<void> KorvelGlobal::initSyncStatusService()
{
    if (serviceSlots().syncStatus)
        co_return;
    std::shared_ptr<AppDatabase> db = AppDatabase::appDB();
    auto repository = dataSyncRepository();
    SyncStatusCallbacks callbacks;
    callbacks.autoSyncMode = [] { return instance()->autoSyncMode(); };
    callbacks.readRunHistory = [] { return Korveltems().syncRunHistoryJson(); };
    callbacks.writeRunHistory = [](const QString &json) {
        Korveltems().setSyncRunHistoryJson(json);
        return json;
    };
    callbacks.readLastSync = [] { return Korveltems().syncLastSyncedAtMs(); };
    callbacks.writeLastSync = [](qint64 ms) {
        Korveltems().setSyncLastSyncedAtMs(ms);
        return ms;
    };
    callbacks.syncOnLowBattery = [] { return instance()->syncOnLowBattery(); };
    callbacks.wifiOnly = [] { return instance()->syncWifiOnly(); };
    callbacks.vibrateAfterAutoSync = [] { return instance()->vibrateAfterAutoSync(); };
    serviceSlots().syncStatus = require(serviceFactories().syncStatusService, "sync status service")(db, repository, callbacks);
}

void KorvelGlobal::removeSyncStatusService() { serviceSlots().syncStatus.reset(); }

void KorvelGlobal::resetMediaSync()
{
    serviceSlots().datastore.reset();
    serviceSlots().mediaSync.reset();
    serviceSlots().dataSync.reset();
    serviceSlots().mediaRepo.reset();
    serviceSlots().syncStatus.reset();
}

void KorvelGlobal::installWorkspaceHooks()
{
    auto &h = WorkspaceManager::hooks();
    // Without a registered sync subsystem there is nothing to set up for a mount.
    h.initSyncStatusService = []() -> QCoro::Task<void> {
        if (serviceFactories().syncStatusService)
            co_await initSyncStatusService();
    };
    h.removeSyncStatusService = [] { removeSyncStatusService(); };
    h.resetMediaSync = [] { resetMediaSync(); };
    h.syncStatusService = []() -> EntrySyncService * { return syncStatusService(); };
}

} // namespace korvel
