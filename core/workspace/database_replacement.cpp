#include "workspace/database_replacement.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "workspace/workspace_manager.h"
#include "workspace/model/workspace_paths.h"
#include "database/app_database.h"

namespace korvel {

namespace {

std::runtime_error fail(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// rename(2) replaces the target in one step on the same file system.
void renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw fail(QStringLiteral("Cannot move %1 to %2").arg(from, to));
}

void copyFresh(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        throw fail(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString()));
}

// Flips the operation-log switch for the length of a replacement.
struct OperationLogPause {
    OperationLogPause() { AppDatabase::setOperationLogAllowed(false); }
    ~OperationLogPause() { AppDatabase::setOperationLogAllowed(true); }
};

} // namespace

void DatabaseReplacement::restoreInto(const QString &archivePath, const QString &stagingDir,
                                      const BackupArchiveLimits &limits)
{
    const StagedBackup staged = BackupArchive::stage(archivePath, stagingDir, limits);
    if (staged.database.isEmpty() || !QFileInfo(staged.database).isFile())
        throw fail(QStringLiteral("No .db file found in the backup archive"));
    BackupArchive::checkDatabase(staged.database);

    const QDir folder(AppDatabase::dbFolderPath());
    const QString target = folder.filePath(AppDatabase::databaseFileName);
    const QString incoming = target + QStringLiteral(".restoring");
    const QString imagesDir = folder.filePath(QLatin1String(WorkspacePaths::mediaFolderName));
    const QString incomingImages = imagesDir + QStringLiteral(".restoring");
    const QString previousImages = imagesDir + QStringLiteral(".previous");

    // Everything new is prepared beside the old files first, so a failure up to the swap leaves
    // the workspace as it was.
    if (!staged.images.isEmpty()) {
        QDir(incomingImages).removeRecursively();
        if (!QDir().mkpath(incomingImages))
            throw fail(QStringLiteral("Cannot create %1").arg(incomingImages));
        for (const QString &image : staged.images)
            copyFresh(image, QDir(incomingImages).filePath(QFileInfo(image).fileName()));
    }
    copyFresh(staged.database, incoming);

    renameOver(incoming, target);
    qDebug().noquote() << "Replaced the database file.";
    // Journals of the old file would be applied to the new one at its next opening.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));

    if (!staged.images.isEmpty()) {
        QDir(previousImages).removeRecursively();
        const bool hadImages = QFileInfo(imagesDir).exists();
        if (hadImages)
            renameOver(imagesDir, previousImages);
        try {
            renameOver(incomingImages, imagesDir);
        } catch (...) {
            if (hadImages)
                renameOver(previousImages, imagesDir);
            throw;
        }
        QDir(previousImages).removeRecursively();
        qDebug().noquote() << "Images directory successfully generated.";
    }
}

QCoro::Task<void> DatabaseReplacement::replaceDatabaseFile(QString archivePath, QString stagingDir,
                                                          BackupArchiveLimits limits)
{
    OperationLogPause pause;
    std::exception_ptr failure;
    try {
        if (!QFileInfo(archivePath).isFile())
            throw fail(QStringLiteral("Backup archive not found: %1").arg(archivePath));
        WorkspaceManager &manager = WorkspaceManager::instance();
        // Named, not temporaries of the co_await expression: g++ 12 destroys those twice.
        std::function<QCoro::Task<void>()> body = [archivePath, stagingDir, limits]() -> QCoro::Task<void> {
            restoreInto(archivePath, stagingDir, limits);
            co_return;
        };
        QCoro::Task<void> offline = manager.withUnmounted(std::move(body));
        co_await offline;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("unknown error");
        }
        qDebug().noquote() << "Error replacing database file:" << text;
        throw std::runtime_error(("Exception: " + text).toStdString());
    }
    qDebug().noquote() << "Database restored successfully.";
}

} // namespace korvel
