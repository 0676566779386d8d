/*
 * Runs one full sync and turns its outcome into a report. syncAll forwards the datastore's log and
 * progress signals to the caller for the length of the run, optionally resets cursors, awaits the
 * table sync and, unless skipped or media is excluded, cleans orphaned server images, uploads and
 * downloads media. DataSyncReport combines the table result with the two optional media reports;
 * success, errors, summary and details are all derived from these.
 */
#include "sync/data_sync_repository.h"

#include <QMetaObject>

#include "datastore/datastore_service.h"
#include "logger/zv_logger.h"

namespace korvel {

DataSyncReport DataSyncReport::failed(const QString &message)
{
    DataSyncReport r;
    r.result.success = false;
    r.result.errors << message;
    return r;
}

// Any failed media file or a skipped run makes the whole report unsuccessful, even when the table
// sync succeeded.
bool DataSyncReport::success() const
{
    return result.success && !(media && media->hasFailures()) && !(mediaDownload && mediaDownload->hasFailures()) && !skipped;
}

QStringList DataSyncReport::errors() const
{
    QStringList out = result.errors;
    if (media && media->hasFailures())
        out << QStringLiteral("%1 media file(s) could not be uploaded.").arg(media->failedUuids.size());
    if (mediaDownload && mediaDownload->hasFailures())
        out << QStringLiteral("%1 media file(s) could not be downloaded.").arg(mediaDownload->failedUuids.size());
    return out;
}

// A run that failed without moving any rows shows only its first error; otherwise the counts are
// listed, for example "Sync complete — ↑3 sent, ↓5 received, 2 media".
QString DataSyncReport::summary() const
{
    if (skipped)
        return QStringLiteral("A sync is already in progress.");
    if (!success() && rowsSent() == 0 && rowsReceived() == 0) {
        const QStringList e = errors();
        return e.isEmpty() ? QStringLiteral("Sync failed.") : e.first();
    }
    QStringList parts{QStringLiteral("↑%1 sent").arg(rowsSent()), QStringLiteral("↓%1 received").arg(rowsReceived())};
    if (rowsDeleted() > 0)
        parts << QStringLiteral("✗%1 deleted").arg(rowsDeleted());
    if (media)
        parts << QStringLiteral("%1 media").arg(media->uploaded);
    if (mediaDownload && mediaDownload->downloaded > 0)
        parts << QStringLiteral("%1 media fetched").arg(mediaDownload->downloaded);
    return (success() ? QStringLiteral("Sync complete") : QStringLiteral("Sync finished with errors")) + QStringLiteral(" — ")
           + parts.join(QStringLiteral(", "));
}

QString DataSyncReport::details() const
{
    QStringList lines;
    lines << QStringLiteral("Success: %1  |  %2ms").arg(success() ? QStringLiteral("true") : QStringLiteral("false")).arg(result.durationMs);
    lines << QStringLiteral("Rows  ↑%1  ↓%2  ↑server %3  ✗%4")
                 .arg(result.totalSent())
                 .arg(result.totalReceived())
                 .arg(result.totalResolved())
                 .arg(result.totalDeleted());
    for (const TableSyncStat &t : result.tables)
        lines << QStringLiteral("  %1 %2: ↑%3 ↓%4 ✗%5 (%6ms)")
                     .arg(t.checksumOk ? QStringLiteral("✅") : QStringLiteral("❌"), t.table)
                     .arg(t.sent)
                     .arg(t.received)
                     .arg(t.deleted)
                     .arg(t.durationMs);
    if (media)
        lines << QStringLiteral("Media  ↑%1  skipped %2  failed %3").arg(media->uploaded).arg(media->skipped).arg(media->failedUuids.size());
    if (mediaDownload)
        lines << QStringLiteral("Media  ↓%1  skipped %2  failed %3")
                     .arg(mediaDownload->downloaded)
                     .arg(mediaDownload->skipped)
                     .arg(mediaDownload->failedUuids.size());
    if (result.staleCursorReset)
        lines << QStringLiteral("⚠️  Stale cursor — cursors were reset.");
    for (const QString &e : errors())
        lines << QStringLiteral("❌ ") + e;
    QString text = lines.join(QLatin1Char('\n'));
    // Removes trailing whitespace so the text never ends in a blank line.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

namespace {
// Kept out of the coroutine below (conditional expressions over temporaries are unsafe there).
void logFinished(const DataSyncReport &report)
{
    // Absent media reports are logged as zero counts.
    ZvLogger::log(QStringLiteral("DataSyncRepository: sync finished"),
                  {{QStringLiteral("success"), report.success() ? QStringLiteral("true") : QStringLiteral("false")},
                   {QStringLiteral("sent"), QString::number(report.result.totalSent())},
                   {QStringLiteral("received"), QString::number(report.result.totalReceived())},
                   {QStringLiteral("mediaUploaded"), QString::number(report.media ? report.media->uploaded : 0)},
                   {QStringLiteral("mediaDownloaded"), QString::number(report.mediaDownload ? report.mediaDownload->downloaded : 0)},
                   {QStringLiteral("errors"), report.errors().join(QStringLiteral(", "))}});
}
} // namespace

DataSyncRepository::DataSyncRepository(std::shared_ptr<DatastoreService> datastore, std::shared_ptr<MediaSyncRepository> media)
    : _datastore(std::move(datastore)), _media(std::move(media))
{
}

qint64 DataSyncRepository::pendingChangeCount() { return _datastore->pendingChangeCount(); }

QString DataSyncRepository::lastRunLog() const { return _datastore->lastRunLog(); }

// The callbacks are copied into Qt connections with the datastore as context, so they only fire
// while the datastore object lives.
QCoro::Task<DataSyncReport> DataSyncRepository::syncAll(SyncAllOptions options)
{
    const auto log = [&](const QString &line) {
        if (options.onLog)
            options.onLog(line);
    };
    QMetaObject::Connection logSub, progressSub;
    if (options.onLog)
        logSub = QObject::connect(_datastore.get(), &DatastoreService::logLine, _datastore.get(), options.onLog);
    if (options.onProgress)
        progressSub = QObject::connect(_datastore.get(), &DatastoreService::progress, _datastore.get(), options.onProgress);
    // Holds references to the two connection locals and disconnects them on every exit from the
    // coroutine, including early returns and exceptions, so callbacks never outlive this call.
    struct Subscriptions {
        QMetaObject::Connection &a, &b;
        ~Subscriptions()
        {
            QObject::disconnect(a);
            QObject::disconnect(b);
        }
    } subscriptions{logSub, progressSub};

    try {
        // A full sync also bypasses the cooldown, so the reset cursors are used at once.
        if (options.fullSync) {
            log(QStringLiteral("♻️  Full sync requested — resetting every table cursor."));
            _datastore->resetAllCursors();
        }
        DataSyncReport report;
        report.result = co_await _datastore->sync(options.bypassCooldown || options.fullSync);
        // A skipped run returns before any media work, and success() then reports false.
        if (report.result.skipped) {
            log(QStringLiteral("ℹ️  A sync is already in progress — this request was skipped."));
            report.skipped = true;
            co_return report;
        }
        // The steps are awaited one after another, so downloads start only after uploads have
        // finished.
        if (options.includeMedia) {
            // Server copies of images deleted earlier whose delete failed are retried first.
            co_await _media->deleteOrphanedRemoteCopies();
            log(QStringLiteral("🖼️  Uploading pending media …"));
            report.media = co_await _media->syncPendingMedia(options.onMediaProgress);
            log(QStringLiteral("🖼️  Media: %1 uploaded, %2 skipped, %3 failed.")
                    .arg(report.media->uploaded)
                    .arg(report.media->skipped)
                    .arg(report.media->failedUuids.size()));
            log(QStringLiteral("🖼️  Downloading missing media …"));
            report.mediaDownload = co_await _media->syncPendingDownloads(options.onMediaProgress);
            log(QStringLiteral("🖼️  Media: %1 downloaded, %2 skipped, %3 failed.")
                    .arg(report.mediaDownload->downloaded)
                    .arg(report.mediaDownload->skipped)
                    .arg(report.mediaDownload->failedUuids.size()));
        }
        logFinished(report);
        co_return report;
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        ZvLogger::log(QStringLiteral("DataSyncRepository: sync crashed"),
                      {{QStringLiteral("error"), error}, {QStringLiteral("stack"), QString()}});
        log(QStringLiteral("❌ Sync error — ") + error);
    }
    co_return DataSyncReport::failed(QStringLiteral("Sync failed unexpectedly. Please try again."));
}

} // namespace korvel
