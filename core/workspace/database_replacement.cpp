#include "workspace/database_replacement.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <optional>
#include <QSet>
#include <stdexcept>

#include "workspace/workspace_manager.h"
#include "workspace_model/workspace_paths.h"
#include "database/app_database.h"
#include "utils/private_files.h"

namespace korvel {

namespace {

std::runtime_error fail(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

const char *const journalSuffixes[] = {"-journal", "-wal", "-shm"};

// rename(2) replaces the target in one step on the same file system.
void renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw fail(QStringLiteral("Cannot move %1 to %2").arg(from, to));
}

bool exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

void removeAny(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (exists(path))
        QFile::remove(path);
}

// Moves a staged file into the workspace folder: a rename where both lie on one file system,
// otherwise a copy.
void moveInto(const QString &from, const QString &to)
{
    removeAny(to);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    QFile source(from);
    if (!source.copy(to))
        throw fail(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString()));
    PrivateFiles::tighten(to);
}

// Flips the operation-log switch for the length of the swap.
struct OperationLogPause {
    OperationLogPause() { AppDatabase::setOperationLogAllowed(false); }
    ~OperationLogPause() { AppDatabase::setOperationLogAllowed(true); }
};

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The files of one swap and what was moved aside, so it can be undone.
struct Swap {
    PreparedRestore prepared;
    QString target;
    QString previous;
    QString imagesDir;
    QString previousImages;
    bool databaseAside = false;   // the old file has its second name
    bool databaseLinked = false;  // ... as a hard link, so it is still under its own name too
    bool databaseSwapped = false; // the new file is under the database's name
    QStringList journalsAside;
    bool imagesSwapped = false;
    bool imagesAside = false;

    explicit Swap(PreparedRestore p) : prepared(std::move(p))
    {
        const QDir folder(prepared.folder);
        target = folder.filePath(AppDatabase::databaseFileName);
        previous = target + QStringLiteral(".previous");
        imagesDir = folder.filePath(QLatin1String(WorkspacePaths::mediaFolderName));
        previousImages = imagesDir + QStringLiteral(".previous");
    }

    void run()
    {
        if (QDir::cleanPath(AppDatabase::dbFolderPath()) != QDir::cleanPath(prepared.folder))
            throw fail(QStringLiteral("The workspace changed while the backup was being prepared"));
        for (const QString &stale : {previous, previousImages})
            removeAny(stale);
        for (const char *suffix : journalSuffixes)
            removeAny(previous + QLatin1String(suffix));
        try {
            // The old database and its journals are kept aside (a journal keeps the name of its
            // file, so the pair stays whole) until the new one has been mounted and read.
            // A second name for the old file, then one rename over it: at no moment is the
            // workspace without its database, even if the process dies here.
            if (exists(target)) {
                databaseLinked =
                    ::link(QFile::encodeName(target).constData(), QFile::encodeName(previous).constData()) == 0;
                if (!databaseLinked)
                    renameOver(target, previous);
                databaseAside = true;
            }
            for (const char *suffix : journalSuffixes) {
                if (exists(target + QLatin1String(suffix))) {
                    renameOver(target + QLatin1String(suffix), previous + QLatin1String(suffix));
                    journalsAside << QLatin1String(suffix);
                }
            }
            if (!prepared.incomingImages.isEmpty()) {
                if (exists(imagesDir)) {
                    renameOver(imagesDir, previousImages);
                    imagesAside = true;
                }
                renameOver(prepared.incomingImages, imagesDir);
                imagesSwapped = true;
                qDebug().noquote() << "Images directory successfully generated.";
            }
            // The database goes last and in one rename: while the new file still waits under its
            // incoming name, a process that dies puts the old files back at the next mount; once
            // it is in place, the next mount completes the swap.
            renameOver(prepared.incomingDatabase, target);
            databaseSwapped = true;
            qDebug().noquote() << "Replaced the database file.";
        } catch (...) {
            undo();
            throw;
        }
    }

    // Puts back whatever run() moved; the new files are dropped. The new database first leaves
    // the database's name for its incoming one, so a process that dies while the old files go
    // back is put back by the next mount as well.
    void undo()
    {
        if (databaseSwapped) {
            for (const char *suffix : journalSuffixes)
                removeAny(target + QLatin1String(suffix));
            renameOver(target, prepared.incomingDatabase);
            databaseSwapped = false;
        }
        if (imagesSwapped && !imagesAside)
            removeAny(imagesDir); // there were no images before
        putBackPrevious(prepared.folder);
        databaseAside = databaseLinked = imagesSwapped = imagesAside = false;
        journalsAside.clear();
    }

    // Undoes an unfinished swap from what lies in the workspace folder: the old images back under
    // their name, the old database under its name (where it is not still there), its journals
    // with it.
    static void putBackPrevious(const QString &folder)
    {
        const Swap swap(PreparedRestore{folder, {}, {}});
        if (QFileInfo(swap.previousImages).isDir()) {
            removeAny(swap.imagesDir);
            renameOver(swap.previousImages, swap.imagesDir);
        }
        if (exists(swap.previous)) {
            if (exists(swap.target))
                QFile::remove(swap.previous); // a second name of the file that never left
            else
                renameOver(swap.previous, swap.target);
        }
        for (const char *suffix : journalSuffixes) {
            const QString aside = swap.previous + QLatin1String(suffix);
            if (exists(aside) && !exists(swap.target + QLatin1String(suffix)))
                renameOver(aside, swap.target + QLatin1String(suffix));
            else
                removeAny(aside);
        }
    }

    // The new database, mounted: every table reads.
    static void check()
    {
        const auto db = AppDatabase::appDB();
        for (const SchemaEntity &entity : AppDatabase::allSchemaEntities())
            db->select(QStringLiteral("SELECT * FROM \"%1\" LIMIT 1").arg(entity.name));
    }

    // After success: the old files go, and so does anything left of the new ones.
    void finish() const
    {
        removeAny(previous);
        for (const char *suffix : journalSuffixes)
            removeAny(previous + QLatin1String(suffix));
        removeAny(previousImages);
    }

    void discardIncoming() const
    {
        removeAny(prepared.incomingDatabase);
        if (!prepared.incomingImages.isEmpty())
            removeAny(prepared.incomingImages);
    }
};

} // namespace

namespace {
// The workspace folders a restore of this process is working in: their files in between are its
// own, not the leftovers of a process that died.
QSet<QString> &foldersBeingRestored()
{
    static QSet<QString> folders;
    return folders;
}

struct RestoreInProgress {
    QString folder;
    explicit RestoreInProgress(const QString &f) : folder(QDir::cleanPath(f)) { foldersBeingRestored().insert(folder); }
    ~RestoreInProgress() { foldersBeingRestored().remove(folder); }
};
} // namespace

bool DatabaseReplacement::recoverInterruptedSwap(const QString &workspaceFolder)
{
    if (foldersBeingRestored().contains(QDir::cleanPath(workspaceFolder)))
        return false;
    const QDir folder(workspaceFolder);
    const Swap swap(PreparedRestore{workspaceFolder,
                                    folder.filePath(AppDatabase::databaseFileName + QStringLiteral(".restoring")),
                                    folder.filePath(QLatin1String(WorkspacePaths::mediaFolderName) + QStringLiteral(".restoring"))});
    const bool uncommitted = exists(swap.prepared.incomingDatabase);
    const bool finished = !uncommitted && !exists(swap.previous) && !exists(swap.previousImages)
                          && !exists(swap.prepared.incomingImages);
    if (finished)
        return false;
    try {
        if (uncommitted) {
            // The process died before the new database took the database's name: the old files
            // are the workspace.
            Swap::putBackPrevious(workspaceFolder);
        } else if (!exists(swap.imagesDir) && QFileInfo(swap.previousImages).isDir()) {
            // No images under their name: the kept-aside ones are the only ones there are.
            renameOver(swap.previousImages, swap.imagesDir);
        }
        // The new database is in place (or there is none to put in): what was kept aside goes.
        if (exists(swap.previous) && !exists(swap.target))
            renameOver(swap.previous, swap.target);
        swap.finish();
        swap.discardIncoming();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Completing an interrupted restore failed:" << e.what();
    }
    return true;
}

PreparedRestore DatabaseReplacement::prepare(const QString &archivePath, const QString &stagingDir,
                                             const QString &workspaceFolder, const BackupArchiveLimits &limits)
{
    // The caller's folder may be shared; only the folder made inside it below is ours.
    if (!QDir().mkpath(stagingDir))
        throw fail(QStringLiteral("Cannot create the staging folder %1").arg(stagingDir));
    // A fresh folder of our own (0700, removed when this returns or throws): nothing planted in
    // the shared staging folder can redirect what is written.
    QTemporaryDir staging(QDir(stagingDir).filePath(QStringLiteral("restore-XXXXXX")));
    if (!staging.isValid())
        throw fail(QStringLiteral("Cannot create a staging folder in %1: %2").arg(stagingDir, staging.errorString()));

    const StagedBackup staged = BackupArchive::stage(archivePath, staging.path(), limits);
    if (staged.database.isEmpty() || !QFileInfo(staged.database).isFile())
        throw fail(QStringLiteral("No .db file found in the backup archive"));
    BackupArchive::checkDatabase(staged.database);

    PreparedRestore prepared;
    prepared.folder = workspaceFolder;
    const QDir folder(workspaceFolder);
    prepared.incomingDatabase = folder.filePath(AppDatabase::databaseFileName + QStringLiteral(".restoring"));
    try {
        moveInto(staged.database, prepared.incomingDatabase);
        if (!staged.images.isEmpty()) {
            prepared.incomingImages =
                folder.filePath(QLatin1String(WorkspacePaths::mediaFolderName) + QStringLiteral(".restoring"));
            removeAny(prepared.incomingImages);
            if (!PrivateFiles::ensureDir(prepared.incomingImages))
                throw fail(QStringLiteral("Cannot create %1").arg(prepared.incomingImages));
            for (const QString &image : staged.images)
                moveInto(image, QDir(prepared.incomingImages).filePath(QFileInfo(image).fileName()));
        }
    } catch (...) {
        Swap(prepared).discardIncoming();
        throw;
    }
    return prepared;
}

QCoro::Task<void> DatabaseReplacement::replaceDatabaseFile(QString archivePath, QString stagingDir,
                                                          BackupArchiveLimits limits)
{
    std::exception_ptr failure;
    std::shared_ptr<Swap> swap;
    std::optional<RestoreInProgress> inProgress;
    try {
        if (!QFileInfo(archivePath).isFile())
            throw fail(QStringLiteral("Backup archive not found: %1").arg(archivePath));
        WorkspaceManager &manager = WorkspaceManager::instance();
        const QString folder = AppDatabase::dbFolderPath();
        inProgress.emplace(folder);

        // Unpacking and checking run off the event loop: the window stays responsive and the
        // mounted database is not touched until the swap.
        struct Outcome {
            PreparedRestore prepared;
            QString error; // the worker's failure, handed back as text
        };
        QFuture<Outcome> preparing = QtConcurrent::run([archivePath, stagingDir, folder, limits] {
            Outcome outcome;
            try {
                outcome.prepared = prepare(archivePath, stagingDir, folder, limits);
            } catch (const std::exception &e) {
                outcome.error = QString::fromUtf8(e.what());
            } catch (...) {
                outcome.error = QStringLiteral("unknown error");
            }
            return outcome;
        });
        Outcome outcome = co_await preparing;
        if (!outcome.error.isEmpty())
            throw fail(outcome.error);
        swap = std::make_shared<Swap>(std::move(outcome.prepared));

        OperationLogPause pause;
        QCoro::Task<void> offline = manager.withUnmountedChecked([swap] { swap->run(); }, [] { Swap::check(); },
                                                                 [swap] { swap->undo(); });
        co_await offline;
        swap->finish();
    } catch (...) {
        failure = std::current_exception();
    }
    if (swap)
        swap->discardIncoming();
    if (failure) {
        const QString text = errorText(failure);
        qDebug().noquote() << "Error replacing database file:" << text;
        throw std::runtime_error(("Exception: " + text).toStdString());
    }
    qDebug().noquote() << "Database restored successfully.";
}

} // namespace korvel
