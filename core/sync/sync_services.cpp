#include "sync/sync_services.h"

#include "database/app_database.h"
#include "datastore/datastore_service.h"
#include "backup/backup_api_service.h"
#include "backup/backup_handler.h"
#include "logger/zv_logger.h"
#include "global/korvel_global.h"
#include "media_store/media_paths.h"
#include "sync/data_sync_repository.h"
#include "sync/media_sync_repository.h"
#include "sync/sync_status_service.h"
#include "workspace/workspace_manager.h"
#include "workspace/workspace_services.h"

namespace korvel {

bool SyncServices::sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
           == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

void SyncServices::install()
{
    // A manual backup first uploads the images not yet on the server; its report is not examined,
    // and an image that cannot go up never stops the backup of the database.
    BackupHandler::setPendingImageUpload([]() -> QCoro::Task<void> {
        try {
            const std::shared_ptr<MediaSyncRepository> media = WorkspaceServices::mediaSyncRepository();
            MediaSyncRepository::Progress noProgress;
            QCoro::Task<MediaSyncReport> pass = media->syncPendingMedia(noProgress);
            co_await std::move(pass);
        } catch (const std::exception &e) {
            ZvLogger::log(QStringLiteral("BackupHandler: pending images not uploaded"),
                          {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
        }
    });
    auto &f = WorkspaceServices::serviceFactories();
    if (!f.datastoreService) {
        f.datastoreService = [](const DatastoreConfig &config, std::shared_ptr<AppDatabase> db, std::function<QString()> apiToken,
                                std::function<QString()>) {
            // The team of the workspace mounted when a run starts, read from the registry then (a
            // new team workspace gets its team id just after its mount); a personal workspace has
            // none and never syncs.
            auto team = [] {
                auto *manager = WorkspaceManager::instanceOrNull();
                const auto id = KorvelGlobal::currentWorkspaceId();
                if (!manager || !id)
                    return QString();
                const auto entry = manager->repo().findById(*id);
                if (!entry || entry->kind != WorkspaceKind::licensed)
                    return QString();
                return entry->teamId.value_or(QString());
            };
            // The token belongs to the configured backend; an address typed in the developer
            // tools that points elsewhere gets none.
            const bool development = KorvelGlobal::instance()->isUsingDevModeForApi();
            const QUrl issuer(KorvelGlobal::backendBaseUrlFor(development));
            const bool tokenMayGo = sameOrigin(QUrl(config.syncUrl), issuer);
            DatastoreService::Options options;
            std::weak_ptr<AppDatabase> bound = db;
            options.isCurrent = [bound] {
                const auto mine = bound.lock();
                return mine && AppDatabase::isMounted() && AppDatabase::appDB() == mine;
            };
            return std::make_shared<DatastoreService>(
                config, std::make_shared<WorkspaceDatastoreDb>(db), team,
                [apiToken, tokenMayGo] { return tokenMayGo && apiToken ? apiToken() : QString(); },
                std::function<void(const QString &)>(), options);
        };
    }
    if (!f.mediaSyncRepository) {
        f.mediaSyncRepository = [](std::shared_ptr<DatastoreService> datastore, const QString &backupBaseUrl,
                                   std::function<QString()>) {
            // Images are fetched with the backup store client's plain download, as restores fetch them.
            std::shared_ptr<BackupApiService> images = backupBaseUrl.isEmpty()
                                                           ? std::shared_ptr<BackupApiService>(BackupApiService::forSelectedBackend())
                                                           : std::make_shared<BackupApiService>(backupBaseUrl);
            return std::make_shared<MediaSyncRepository>(datastore, AppDatabase::appDB(), MediaPaths::mediaRoot(), images);
        };
    }
    if (!f.dataSyncRepository) {
        f.dataSyncRepository = [](std::shared_ptr<DatastoreService> datastore, std::shared_ptr<MediaSyncRepository> media) {
            return std::make_shared<DataSyncRepository>(datastore, media);
        };
    }
    if (!f.syncStatusService) {
        f.syncStatusService = [](std::shared_ptr<AppDatabase> db, std::shared_ptr<DataSyncRepository> repository,
                                 const SyncStatusCallbacks &callbacks) {
            auto service = std::make_shared<SyncStatusService>(db, repository, callbacks);
            service->onInit();
            return SyncStatusHandle{service, service.get()};
        };
    }
}

} // namespace korvel
