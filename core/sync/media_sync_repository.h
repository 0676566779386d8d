#pragma once
// Moves attached images between one workspace's images folder and the backend's media store:
// uploads the images still waiting, downloads the ones other devices attached, deletes server
// copies. Passes run one at a time, so two callers never upload the same file twice.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "datastore/datastore_media_cdn_api.h"
#include "model/records/media_model.h"
#include "workspace/serial_operation_queue.h"

namespace korvel {

class AppDatabase;
class DatastoreService;
class BackupApiService;

struct MediaSyncReport {
    int uploaded = 0;
    int skipped = 0;
    QStringList failedUuids;
    bool hasFailures() const { return !failedUuids.isEmpty(); }
};

struct MediaDownloadReport {
    int downloaded = 0;
    int skipped = 0;
    QStringList failedUuids;
    bool hasFailures() const { return !failedUuids.isEmpty(); }
};

class MediaSyncRepository {
public:
    using Progress = std::function<void(int done, int total)>;

    MediaSyncRepository(std::shared_ptr<DatastoreService> datastore, std::shared_ptr<AppDatabase> db, QString mediaRoot,
                        std::shared_ptr<BackupApiService> downloader);
    ~MediaSyncRepository();

    QCoro::Task<MediaSyncReport> syncPendingMedia(Progress onProgress = {});
    QCoro::Task<MediaDownloadReport> syncPendingDownloads(Progress onProgress = {});
    // Deletes the server copies of the rows; on success their url becomes "" and the key null.
    QCoro::Task<MediaSyncReport> deleteRemoteCopies(std::vector<MediaModel> rows);
    // Server copies of images deleted here whose remote delete failed before: tried again, and
    // their key is dropped only once the server copy is gone.
    QCoro::Task<MediaSyncReport> deleteOrphanedRemoteCopies();
    QCoro::Task<std::optional<MediaStatModel>> fetchMediaStat();

private:
    QCoro::Task<MediaSyncReport> uploadPass(Progress onProgress);
    QCoro::Task<MediaDownloadReport> downloadPass(Progress onProgress);
    QCoro::Task<MediaSyncReport> deletePass(std::vector<MediaModel> rows);

    std::shared_ptr<DatastoreService> _datastore;
    std::shared_ptr<AppDatabase> _db;
    QString _mediaRoot;
    std::shared_ptr<BackupApiService> _downloader; // only its image download is used
    SerialOperationQueue _passes;
};

} // namespace korvel
