/*
 * Makes, uploads and prunes the backups of the mounted database for the process-wide
 * BackupHandler. A backup first snapshots the database with VACUUM INTO. The snapshot is then
 * packed on a worker thread into a single-entry ZIP named from the clock, the archive is uploaded
 * through BackupApiService, and the time of success is recorded in KorvelGlobal. The manual path
 * also uploads pending images first and prunes old server archives afterwards. The automatic path
 * checks the period, the busy state and a retry delay after a failure. The clock and the image
 * upload live in function-local statics that tests or the sync subsystem can replace.
 */
#include "backup/backup_handler.h"

#include <QNetworkAccessManager>

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

#include "account/preferences_payment_store.h"
#include "backup/backup_api_service.h"
#include "database/app_database.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "model/backup_max_file_enum.h"
#include "model/backup_period_enum.h"

namespace korvel {

namespace {

std::function<qint64()> &clockSlot()
{
    // An empty function means now() reads the wall clock.
    static std::function<qint64()> clock;
    return clock;
}

std::function<QCoro::Task<void>()> &pendingImageUpload()
{
    static std::function<QCoro::Task<void>()> upload;
    return upload;
}

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Packs one file as the single archive entry; runs on a worker thread.
void writeArchive(const QString &source, const QString &archivePath, const QString &entryName, qint64 mtimeSecs)
{
    // ZIP_EXCL refuses an existing file, so a leftover archive at this path is removed first.
    QFile::remove(archivePath);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error("Cannot create the archive: " + why);
    }
    // The handle is discarded before throwing, so no partly written archive is left open.
    auto fail = [zip](const char *what) {
        const std::string why = std::string(what) + ": " + zip_strerror(zip);
        zip_discard(zip);
        throw std::runtime_error(why);
    };
    zip_source_t *src = zip_source_file(zip, QFile::encodeName(source).constData(), 0, -1);
    if (!src)
        fail("Cannot read the database file");
    const zip_int64_t index = zip_file_add(zip, entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // The archive takes ownership of the source only when the add succeeds, so a failed add
        // frees it here.
        zip_source_free(src);
        fail("Cannot add the database entry");
    }
    if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0)
        fail("Cannot set the compression");
    // The Unix mode goes in the upper 16 bits of the external attributes, so the entry unpacks as
    // a regular file with mode 0644.
    if (zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | 0644) << 16) < 0)
        fail("Cannot set the file mode");
    if (zip_file_set_mtime(zip, zip_uint64_t(index), time_t(mtimeSecs), 0) < 0)
        fail("Cannot set the file time");
    // A failed close keeps the handle open, and fail then discards it.
    if (zip_close(zip) != 0)
        fail("Cannot write the archive");
}

// A private folder for one backup's files, removed with the object.
std::unique_ptr<QTemporaryDir> privateWorkFolder(const char *kind)
{
    // The XXXXXX is replaced with random characters, so concurrent backups get separate folders.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvel-%1-XXXXXX").arg(QLatin1String(kind)));
    if (!dir->isValid())
        throw std::runtime_error(("Cannot create a temporary folder: " + dir->errorString()).toStdString());
    return dir;
}

} // namespace

BackupHandler::BackupHandler() = default;
BackupHandler::~BackupHandler() = default;

BackupHandler &BackupHandler::instance()
{
    // The instance is created on first use and never deleted.
    static BackupHandler *handler = [] {
        auto *h = new BackupHandler();
        (void)h->initialize();
        return h;
    }();
    return *handler;
}

QCoro::Task<void> BackupHandler::initialize()
{
    _appExtension = QStringLiteral(".zip");
    _platformExtension = linuxPlatformTag;
    co_return;
}

void BackupHandler::setClock(std::function<qint64()> clock) { clockSlot() = std::move(clock); }

// A test clock set by setClock takes precedence over the wall clock.
qint64 BackupHandler::now() { return clockSlot() ? clockSlot()() : QDateTime::currentMSecsSinceEpoch(); }

QString BackupHandler::errorTextForm(const std::exception &e)
{
    const QString text = errorText(e);
    // BackupApiException texts already start with the prefix, so it is added only where missing
    // and never doubled.
    return text.startsWith(QLatin1String("Exception: ")) ? text : QStringLiteral("Exception: ") + text;
}

QCoro::Task<QString> BackupHandler::apiToken()
{
    const auto store = co_await PreferencesPaymentStore::create();
    co_return store->apiToken().value_or(QString());
}

QString BackupHandler::getDatabaseFile()
{
    return QDir(AppDatabase::dbFolderPath()).filePath(AppDatabase::databaseFileName);
}

QString BackupHandler::archiveName(const QDateTime &localTime) const
{
    return QStringLiteral("Backup_") + localTime.toString(QStringLiteral("yyyyMMdd-HH-mm-ss")) + QLatin1Char('_')
           + _platformExtension + _appExtension;
}

QString BackupHandler::snapshotDatabase(const QString &outputFolder)
{
    const auto db = AppDatabase::appDB();
    // An open transaction is refused, so uncommitted changes never reach a snapshot.
    if (db->inTransaction())
        throw std::runtime_error("The database is in the middle of a change; try again");
    const QString target = QDir(outputFolder).filePath(QStringLiteral("snapshot.db"));
    // VACUUM INTO does not write over an existing file, so a leftover snapshot is removed first.
    QFile::remove(target);
    // One read of the whole database at one moment; the path is bound, never spliced into SQL.
    db->customStatement(QStringLiteral("VACUUM INTO ?"), {SqlValue(target)});
    if (!QFileInfo(target).isFile())
        throw std::runtime_error("The database snapshot was not written");
    return target;
}

QCoro::Task<QString> BackupHandler::zipDatabase(QString databaseFile, QString outputFolder)
{
    try {
        if (!QFileInfo(databaseFile).isFile())
            throw std::runtime_error(("Database file not found: " + databaseFile).toStdString());
        // The name and the entry's modification time both come from this single reading of the
        // clock, so they agree to the second.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(now());
        const QString archive = QDir(outputFolder).filePath(archiveName(at));
        const qint64 mtime = at.toSecsSinceEpoch();
        // The worker reports failure as a non-empty text instead of throwing across the thread;
        // the empty text means success.
        QFuture<QString> packing = QtConcurrent::run([databaseFile, archive, mtime]() -> QString {
            try {
                writeArchive(databaseFile, archive, AppDatabase::databaseFileName, mtime);
                return QString();
            } catch (const std::exception &e) {
                return errorText(e);
            }
        });
        const QString failure = co_await packing;
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return archive;
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("Error during zipping database : ") + errorText(e));
        // The caller still receives the failure after it is logged.
        throw;
    }
}

QCoro::Task<QString> BackupHandler::makeBackupArchive(QString outputFolder)
{
    QString snapshot;
    try {
        snapshot = snapshotDatabase(outputFolder);
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("Error during zipping database : ") + errorText(e));
        throw;
    }
    const QString archive = co_await zipDatabase(snapshot, outputFolder);
    // The snapshot is removed only after a successful zip; if zipping throws, it stays in
    // outputFolder.
    QFile::remove(snapshot);
    co_return archive;
}

void BackupHandler::setPendingImageUpload(std::function<QCoro::Task<void>()> upload)
{
    pendingImageUpload() = std::move(upload);
}

QCoro::Task<void> BackupHandler::backupServerImages()
{
    // The registered function is copied before it is awaited.
    if (const auto upload = pendingImageUpload())
        co_await upload();
    else
        qDebug().noquote() << "[backup] no media sync registered; images are not uploaded";
}

void BackupHandler::recordSuccess()
{
    const qint64 at = now();
    auto *g = KorvelGlobal::instance();
    g->setLastBackupDate(at); // the live value and "lasBackupDate" together
    // The current auto-backup value is sent again so that listeners refresh the last-backup date.
    emit g->isAutoBackupChanged(g->isAutoBackup());
    emit backupRecorded(at);
}

QCoro::Task<void> BackupHandler::runManualBackup()
{
    // The check precedes any suspension, so a second call made while the first is suspended is
    // refused.
    if (_manualRunning)
        throw BackupApiException(QStringLiteral("A backup is already running"));
    _manualRunning = true;
    // The flag is cleared when the coroutine ends, whether it returns or throws.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{_manualRunning};

    // Images go up before the archive is made; a failure there stops the backup before anything is
    // archived.
    co_await backupServerImages();
    // The folder, with any snapshot or archive left in it, is removed when the coroutine ends.
    const auto folder = privateWorkFolder("backup");
    const QString archive = co_await makeBackupArchive(folder->path());
    const QString token = co_await apiToken();
    const auto api = BackupApiService::forSelectedBackend();
    co_await api->uploadBackupFile(token, archive);
    QFile::remove(archive);
    // The backup is made; whatever happens next, its time is kept.
    recordSuccess();
    // Pruning runs after the success is recorded and only logs its failures, so the manual backup
    // still succeeds if pruning fails.
    co_await removeOldServerBackups(*api, token, backupMaxFileCount(KorvelGlobal::instance()->backupMaxFile()));
}

QStringList BackupHandler::filesToPrune(const std::vector<BackupFileModel> &files, int keep)
{
    std::vector<std::pair<QDateTime, QString>> dated;
    for (const BackupFileModel &f : files)
        if (const auto when = f.knownDate())
            dated.emplace_back(when->toUTC(), f.fileName);
    // A negative count prunes nothing, and so does a count at or above the number of dated
    // entries.
    if (keep < 0 || qsizetype(dated.size()) <= keep)
        return {};
    // The sort is newest first; stable_sort keeps entries with equal times in listing order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList out;
    // With five dated archives and keep 3, the two oldest names are returned.
    for (std::size_t i = std::size_t(keep); i < dated.size(); ++i)
        out << dated[i].second;
    return out;
}

QCoro::Task<void> BackupHandler::removeOldServerBackups(BackupApiService &api, QString apiToken, int keep)
{
    try {
        const std::vector<BackupFileModel> files = co_await api.getBackupFiles(apiToken);
        const QStringList doomed = filesToPrune(files, keep);
        // Nothing is sent when there is nothing to delete; otherwise all names go in one request.
        if (!doomed.isEmpty())
            co_await api.deleteBackupFile(apiToken, doomed);
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("Error deleting old backups: ") + errorText(e));
    }
}

bool BackupHandler::isAutomaticBackupDue() const
{
    const auto *g = KorvelGlobal::instance();
    const qint64 last = g->lastBackupDate();
    // A stored 0 means no backup has been recorded, so one is due at once.
    if (last == 0)
        return true;
    // Integer division truncates toward zero, so a backup "in the future" counts as recent.
    const qint64 days = (now() - last) / dayMs;
    // For a one-day period, a backup 36 hours ago gives 1 whole day and is due; one 20 hours ago
    // gives 0 and is not.
    return days >= backupPeriodDays(g->backupPeriod());
}

QCoro::Task<BackupHandler::AutoOutcome> BackupHandler::runAutomaticBackupIfDue()
{
    auto *g = KorvelGlobal::instance();
    if (!g->isAutoBackup())
        co_return AutoOutcome{AutoResult::off, {}};
    if (g->isBackingUp() || _manualRunning)
        co_return AutoOutcome{AutoResult::busy, {}};
    if (!isAutomaticBackupDue())
        co_return AutoOutcome{AutoResult::notDue, {}};
    // With a one-hour delay, a failure 30 minutes ago makes the run wait. A clock set back before
    // the failure time lets the run go ahead.
    if (_lastAutomaticFailureMs != 0 && now() - _lastAutomaticFailureMs < automaticRetryDelayMs
        && now() >= _lastAutomaticFailureMs)
        co_return AutoOutcome{AutoResult::waitingAfterFailure, {}};
    // Nothing runs between the test above and this.
    g->setIsBackingUp(true);
    // The outcome stays succeeded unless the handler below replaces it.
    AutoOutcome outcome{AutoResult::succeeded, {}};
    try {
        const auto folder = privateWorkFolder("backup");
        const QString archive = co_await makeBackupArchive(folder->path());
        const QString token = co_await apiToken();
        const auto api = BackupApiService::forSelectedBackend();
        co_await api->uploadBackupFile(token, archive);
        // Only a success clears the failure time, so the retry delay counts from the latest
        // failure.
        _lastAutomaticFailureMs = 0;
        recordSuccess();
    } catch (const std::exception &e) {
        _lastAutomaticFailureMs = now();
        outcome = AutoOutcome{AutoResult::failed, errorTextForm(e)};
        ZvLogger::log(QStringLiteral("Automatic backup failed: ") + errorText(e));
    }
    // The busy flag is cleared on success and after any std::exception, because the handler above
    // does not rethrow.
    g->setIsBackingUp(false);
    co_return outcome;
}

} // namespace korvel
