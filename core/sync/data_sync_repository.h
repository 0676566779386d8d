/*
 * Declares one full sync run, its options and its report. DataSyncRepository shares the datastore
 * service and the media repository, and syncAll drives both and returns a DataSyncReport that
 * folds the table result together with the two optional media reports.
 */
#pragma once
// One sync of everything: the tables through the datastore service (after a cursor reset for a
// full sync), then the pending image uploads and the missing image downloads, folded into one
// report.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "datastore/datastore_models.h"
#include "sync/media_sync_repository.h"

namespace korvel {

class DatastoreService;

struct DataSyncReport {
    SyncResult result;
    // Absent when media was excluded or the run was skipped; present reports count toward success
    // and errors.
    std::optional<MediaSyncReport> media;
    std::optional<MediaDownloadReport> mediaDownload;
    // Set when another sync was already running; this run then did nothing.
    bool skipped = false;

    static DataSyncReport failed(const QString &message);

    bool success() const;
    QStringList errors() const;
    qint64 rowsSent() const { return result.totalSent(); }
    qint64 rowsReceived() const { return result.totalReceived(); }
    qint64 rowsDeleted() const { return result.totalDeleted(); }
    int mediaFailed() const { return media ? int(media->failedUuids.size()) : 0; }
    int mediaDownloadFailed() const { return mediaDownload ? int(mediaDownload->failedUuids.size()) : 0; }
    QString summary() const;
    QString details() const;
};

struct DataSyncOptions {
    bool bypassCooldown = false;
    bool fullSync = false;
    // When false, neither orphan cleanup nor media upload or download runs.
    bool includeMedia = true;
    // Called with each log line, both from the datastore's signal and from syncAll's own steps.
    std::function<void(const QString &)> onLog;
    std::function<void(const SyncProgress &)> onProgress;
    MediaSyncRepository::Progress onMediaProgress;
};

class DataSyncRepository {
public:
    using SyncAllOptions = DataSyncOptions;

    DataSyncRepository(std::shared_ptr<DatastoreService> datastore, std::shared_ptr<MediaSyncRepository> media);

    QCoro::Task<DataSyncReport> syncAll(SyncAllOptions options = {});
    qint64 pendingChangeCount();
    QString lastRunLog() const;
    const std::shared_ptr<DatastoreService> &datastore() const { return _datastore; }
    const std::shared_ptr<MediaSyncRepository> &media() const { return _media; }

private:
    std::shared_ptr<DatastoreService> _datastore;
    std::shared_ptr<MediaSyncRepository> _media;
};

} // namespace korvel
