/*
 * Moves image files between the local media folder and the server's media store in three kinds of
 * pass: upload of unsynced rows, download of synced rows whose file is absent locally, and removal
 * of server copies. Each public entry hands its pass to the serial queue `_passes` and returns the
 * queued task, so passes run one after another. Passes read rows through MediaDao and resolve each
 * file under `_mediaRoot` with MediaPaths::resolveUnder. They report progress as (done, total) and
 * record per-row problems as counts and failed uuids in a report instead of throwing.
 * deleteOrphanedRemoteCopies looks up soft-deleted rows that still carry a key and feeds them into
 * the same delete pass.
 */
#include "sync/media_sync_repository.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "backup/backup_api_service.h"
#include "database/dao/media_dao.h"
#include "datastore/datastore_exception.h"
#include "datastore/datastore_service.h"
#include "logger/zv_logger.h"
#include "media_store/media_paths.h"

namespace korvel {

// Only stores the collaborators; no database or network work happens until a pass runs.
MediaSyncRepository::MediaSyncRepository(std::shared_ptr<DatastoreService> datastore, std::shared_ptr<AppDatabase> db,
                                         QString mediaRoot, std::shared_ptr<BackupApiService> downloader)
    : _datastore(std::move(datastore)), _db(std::move(db)), _mediaRoot(std::move(mediaRoot)),
      _downloader(std::move(downloader))
{
}

MediaSyncRepository::~MediaSyncRepository() = default;

// Plain functions handing back the queued pass (no coroutine frame of their own holding copies).
QCoro::Task<MediaSyncReport> MediaSyncRepository::syncPendingMedia(Progress onProgress)
{
    // The lambda captures `this` and a copy of the callback, and the pass starts only when the
    // queue reaches it, so the repository has to be alive at that point.
    return _passes.enqueue<MediaSyncReport>([this, onProgress] { return uploadPass(onProgress); });
}

QCoro::Task<MediaDownloadReport> MediaSyncRepository::syncPendingDownloads(Progress onProgress)
{
    return _passes.enqueue<MediaDownloadReport>([this, onProgress] { return downloadPass(onProgress); });
}

QCoro::Task<MediaSyncReport> MediaSyncRepository::deleteRemoteCopies(std::vector<MediaModel> rows)
{
    // The rows go into one shared const vector so the queued lambda holds just a pointer;
    // deletePass still gets its own copy, since it takes the vector by value.
    auto shared = std::make_shared<const std::vector<MediaModel>>(std::move(rows));
    return _passes.enqueue<MediaSyncReport>([this, shared] { return deletePass(*shared); });
}

QCoro::Task<MediaSyncReport> MediaSyncRepository::deleteOrphanedRemoteCopies()
{
    // The orphan lookup runs at once, outside the queue; only the remote delete itself is queued.
    std::vector<MediaModel> orphans;
    try {
        MediaDao dao(_db);
        // Selects soft-deleted rows whose key is present and not blank after trimming, so keyless
        // rows never reach the delete pass.
        const SqlRows rows = dao.db().select(QStringLiteral("SELECT * FROM \"Media\" WHERE \"is_deleted\" = 1 AND "
                                                            "\"hollbex_media_key\" IS NOT NULL AND TRIM(\"hollbex_media_key\") <> ''"));
        for (const SqlRow &row : rows)
            orphans.push_back(TableOps<MediaEntityTable>::map(row));
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("MediaSyncRepository: orphan lookup failed"), {{QStringLiteral("error"), errorText(e)}});
        // Drops any rows mapped before the failure, so a failed lookup leads to an empty report
        // rather than a partial delete.
        orphans.clear();
    }
    // Nothing to delete means an empty report without queuing a pass.
    if (orphans.empty())
        co_return MediaSyncReport{};
    co_return co_await deleteRemoteCopies(std::move(orphans));
}

QCoro::Task<std::optional<MediaStatModel>> MediaSyncRepository::fetchMediaStat()
{
    // Not queued: reading the stat does not wait for running passes.
    co_return co_await _datastore->fetchMediaStat();
}

QCoro::Task<MediaSyncReport> MediaSyncRepository::uploadPass(Progress onProgress)
{
    MediaSyncReport report;
    std::vector<MediaModel> rows;
    {
        // A failed read leaves the list empty, so the pass ends with an empty report instead of
        // reporting an error.
        auto read = MediaDao(_db).getAllUnsyncedMedias();
        if (read.isOk())
            rows = std::move(read).value();
    }
    if (rows.empty())
        co_return report;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        const MediaModel &row = rows[std::size_t(i)];
        // Progress is reported before each row, so three rows give 0/3, 1/3, 2/3 and then 3/3
        // after the loop.
        if (onProgress)
            onProgress(i, n);
        const auto path = MediaPaths::resolveUnder(_mediaRoot, row.filePath);
        // A row whose path cannot be resolved under the root, or whose file is gone, counts as
        // skipped, not failed.
        if (!path || !QFileInfo::exists(*path)) {
            ++report.skipped;
            continue;
        }
        try {
            // The token is read again for every row, so each upload uses the token current at that
            // moment.
            const QString token = _datastore->apiToken();
            auto uploading = _datastore->mediaClient().uploadMedia(token, *path);
            const auto result = co_await std::move(uploading);
            // An empty result is a failure for this row only; the loop goes on with the next one.
            if (!result) {
                report.failedUuids << row.uuid;
                continue;
            }
            // Only a successful local update counts as uploaded; if storing the key and url fails,
            // the row is reported as failed even though the file went up.
            if (MediaDao(_db).markUploaded(result->hollbexMediaKey, row, result->url).isOk())
                ++report.uploaded;
            else
                report.failedUuids << row.uuid;
        } catch (const std::exception &e) {
            // An exception is recorded against this row alone, so one bad upload does not end the
            // pass.
            report.failedUuids << row.uuid;
            ZvLogger::log(QStringLiteral("MediaSyncRepository: upload failed"),
                          {{QStringLiteral("uuid"), row.uuid}, {QStringLiteral("error"), errorText(e)}});
        }
    }
    if (onProgress)
        onProgress(n, n);
    co_return report;
}

namespace {
QString fileNameOfUrl(const QString &trimmed)
{
    const QUrl url(trimmed, QUrl::StrictMode);
    QString path = url.isValid() && !url.scheme().isEmpty() ? url.path() : trimmed;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.section(QLatin1Char('/'), -1);
}
} // namespace

QCoro::Task<MediaDownloadReport> MediaSyncRepository::downloadPass(Progress onProgress)
{
    MediaDownloadReport report;
    std::vector<MediaModel> rows;
    {
        // Keeps only synced rows with a non-blank file path whose resolved file does not exist;
        // rows whose path cannot be resolved are dropped here without being counted.
        auto read = MediaDao(_db).getAllSyncedMedias();
        if (read.isOk()) {
            for (MediaModel &m : std::move(read).value()) {
                if (!m.filePath || m.filePath->trimmed().isEmpty())
                    continue;
                const auto path = MediaPaths::resolveUnder(_mediaRoot, m.filePath);
                if (path && !QFileInfo::exists(*path))
                    rows.push_back(std::move(m));
            }
        }
    }
    if (rows.empty())
        co_return report;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        const MediaModel &row = rows[std::size_t(i)];
        if (onProgress)
            onProgress(i, n);
        // The path is resolved again so the loop works from the row alone.
        const auto path = MediaPaths::resolveUnder(_mediaRoot, row.filePath);
        const QString url = row.url.trimmed();
        // A blank url or one without a file name is skipped, since there is nothing to fetch or no
        // file name to fetch.
        if (!path || url.isEmpty() || fileNameOfUrl(url).isEmpty()) {
            ++report.skipped;
            continue;
        }
        try {
            // The parent folder is created first, and a failure is thrown so it lands in the row's
            // failed uuids like a failed download.
            if (!QDir().mkpath(QFileInfo(*path).path()))
                throw DatastoreException(QStringLiteral("Cannot create the images folder"));
            co_await _downloader->downloadMediaFile(*path, url);
            ++report.downloaded;
        } catch (const std::exception &e) {
            report.failedUuids << row.uuid;
            ZvLogger::log(QStringLiteral("MediaSyncRepository: download failed"),
                          {{QStringLiteral("uuid"), row.uuid}, {QStringLiteral("error"), errorText(e)}});
        }
    }
    if (onProgress)
        onProgress(n, n);
    co_return report;
}

QCoro::Task<MediaSyncReport> MediaSyncRepository::deletePass(std::vector<MediaModel> rows)
{
    MediaSyncReport report;
    std::vector<MediaModel> kept;
    // Rows without a non-blank key have no server copy to remove and are counted as skipped.
    for (const MediaModel &m : rows)
        if (m.hollbexMediaKey && !m.hollbexMediaKey->trimmed().isEmpty())
            kept.push_back(m);
    const int given = int(rows.size());
    if (kept.empty()) {
        report.skipped = given;
        co_return report;
    }
    // All keys go in one request, so the whole batch succeeds or fails together.
    QStringList keys;
    for (const MediaModel &m : kept)
        keys << *m.hollbexMediaKey;
    std::optional<QString> failure;
    try {
        co_await _datastore->deleteRemoteMedia(keys);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // On failure no local row is touched; every kept row is listed as failed, and only the keyless
    // ones count as skipped.
    if (failure) {
        // The keys stay: the server copies are deleted by a later pass, not leaked.
        ZvLogger::log(QStringLiteral("MediaSyncRepository: remote delete failed"), {{QStringLiteral("error"), *failure}});
        // Example: 5 rows given with 3 keyed gives skipped 2 and 3 failed uuids.
        report.skipped = given - int(kept.size());
        for (const MediaModel &m : kept)
            report.failedUuids << m.uuid;
        co_return report;
    }
    MediaDao dao(_db);
    for (const MediaModel &m : kept) {
        // Read afresh: the caller's copy may predate a soft delete made since.
        const SqlRows stored = dao.db().select(QStringLiteral("SELECT * FROM \"Media\" WHERE \"uuid\" = ?"), {m.uuid});
        MediaModel base = m;
        if (!stored.empty())
            base = TableOps<MediaEntityTable>::map(stored.front());
        // Only url and key are cleared, so every other field keeps its stored value, including a
        // soft delete.
        dao.updateOne(base.copyWith([](MediaModel &r) {
            r.url = QString();
            r.hollbexMediaKey = std::nullopt;
        }));
    }
    // `uploaded` here counts server copies removed; with 5 given and 3 keyed the report is
    // uploaded 3, skipped 2.
    report.uploaded = int(kept.size());
    report.skipped = given - int(kept.size());
    co_return report;
}

} // namespace korvel
