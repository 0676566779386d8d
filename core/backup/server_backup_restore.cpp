/*
 * Rebuilds the workspace from a server backup archive, then refetches the images its media rows
 * point to, reusing the same BackupApiService. restore runs strictly in order: temporary folder,
 * token, download, database replacement, media reset and rebase, sync status restart, images. Each
 * image download is its own coroutine that records its outcome in a shared ImageJob.
 */
#include "backup/server_backup_restore.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "backup/backup_handler.h"
#include "database/app_database.h"
#include "database/dao/media_dao.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "media_store/media_path_rebase.h"
#include "media_store/media_paths.h"
#include "utils/private_files.h"
#include "workspace/backup_archive.h"
#include "workspace/database_replacement.h"
#include "workspace/workspace_services.h"

namespace korvel {

namespace {

struct ImageJob {
    QString name;
    QString error; // empty on success
};

// Catches the download's exception into job->error, so awaiting these tasks never throws. The job
// is held by shared_ptr, so it outlives the coroutine.
QCoro::Task<void> fetchImage(BackupApiService &api, QString url, QString savePath, std::shared_ptr<ImageJob> job)
{
    try {
        co_await api.downloadMediaFile(savePath, url);
    } catch (const std::exception &e) {
        job->error = QString::fromUtf8(e.what());
    }
}

} // namespace

QCoro::Task<RestoreReport> ServerBackupRestore::restore(QString fileName, BackupApiLimits limits)
{
    // Downloads go to a folder of our own (0700), never to a shared one under a name the server
    // chose; only the name's last segment is used.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/korvel-restore-XXXXXX"));
    if (!work.isValid())
        throw BackupApiException(QStringLiteral("Cannot create a temporary folder: ") + work.errorString());
    QString localName = BackupArchive::safeBaseName(fileName);
    // A file name with no usable last segment still gets a fixed local name inside the private
    // folder.
    if (localName.isEmpty())
        localName = QStringLiteral("backup.zip");
    const QString archive = QDir(work.path()).filePath(localName);

    const QString token = co_await BackupHandler::apiToken();
    BackupApiService api(KorvelGlobal::defaultStoryBaseUrl(), limits);
    co_await api.downloadBackupFile(token, fileName, archive);

    co_await DatabaseReplacement::replaceDatabaseFile(archive, work.path());
    // The archive is deleted once the database is replaced; the QTemporaryDir removes the folder
    // when restore returns.
    QFile::remove(archive);

    WorkspaceServices::resetMediaSync();
    co_await MediaPathRebase::run();
    if (WorkspaceServices::serviceFactories().syncStatusService) {
        try {
            co_await WorkspaceServices::initSyncStatusService();
        } catch (const std::exception &e) {
            // The status service comes back at the next mount; the restore itself is done.
            ZvLogger::log(QStringLiteral("Error restarting the sync status after a restore: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return co_await downloadRestoredImages(api);
}

QCoro::Task<RestoreReport> ServerBackupRestore::downloadRestoredImages(BackupApiService &api)
{
    RestoreReport report;
    std::vector<MediaModel> rows;
    try {
        Result<std::vector<MediaModel>> synced = MediaDao().getAllSyncedMedias();
        // A failed or throwing read of the media rows sets imagesSkipped and returns with no
        // downloads and no warnings.
        if (synced.isFailure()) {
            report.imagesSkipped = true;
            co_return report;
        }
        rows = std::move(synced).value();
    } catch (const std::exception &) {
        report.imagesSkipped = true;
        co_return report;
    }
    const QString imagesDir = AppDatabase::workspaceMediaDir().value_or(
        QDir(MediaPaths::mediaRoot()).filePath(QStringLiteral("images")));
    // When the images folder cannot be created, the report carries that single warning and no
    // download is tried.
    if (!PrivateFiles::ensureDir(imagesDir)) {
        report.imageWarnings << QStringLiteral("Cannot create %1").arg(imagesDir);
        co_return report;
    }

    std::vector<std::shared_ptr<ImageJob>> jobs;
    std::vector<QCoro::Task<void>> running;
    for (const MediaModel &row : rows) {
        // Rows without a file path, or with only blanks, are skipped without a count or a warning.
        if (!row.filePath || row.filePath->trimmed().isEmpty())
            continue;
        // The row comes from the restored database: only a plain file name inside the images
        // folder is written.
        const QString name = BackupArchive::safeBaseName(*row.filePath);
        auto job = std::make_shared<ImageJob>();
        job->name = name.isEmpty() ? *row.filePath : name;
        jobs.push_back(job);
        // A path with no safe base name appears under its raw path as "not a file name", without a
        // download.
        if (name.isEmpty()) {
            job->error = QStringLiteral("not a file name");
            continue;
        }
        running.push_back(fetchImage(api, row.url, QDir(imagesDir).filePath(name), job));
    }
    // All downloads are created before any is awaited; results are read only after every task has
    // finished.
    for (auto &task : running)
        co_await task;
    // Example: three rows, one blank, one saved and one failing give imagesDownloaded 1 and one
    // warning.
    for (const auto &job : jobs) {
        if (job->error.isEmpty())
            ++report.imagesDownloaded;
        else
            report.imageWarnings << job->name + QStringLiteral(": ") + job->error;
    }
    if (!report.imageWarnings.isEmpty())
        ZvLogger::log(QStringLiteral("Images not restored: ") + report.imageWarnings.join(QStringLiteral("; ")));
    co_return report;
}

} // namespace korvel
