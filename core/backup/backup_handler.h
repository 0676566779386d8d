#pragma once
// The backups of the mounted workspace: a consistent snapshot of its database packed into one
// time-stamped ZIP archive and uploaded to the backup store, by hand (with the pending images and
// the removal of the oldest server backups beyond the kept count) or automatically when the
// chosen period has passed since the last backup. One process-wide instance.
//
// The snapshot is taken with VACUUM INTO on the open connection, so rows written meanwhile are
// either wholly in it or not at all; the file on disk is never copied. Every successful backup
// records its time here, whatever became of the screen that started it.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "backup/backup_file_model.h"

namespace korvel {

class BackupApiService;

class BackupHandler : public QObject {
    Q_OBJECT
public:
    // The platform tag of archives made here: Backup_<yyyyMMdd-HH-mm-ss>_linux.zip.
    static inline const QString linuxPlatformTag = QStringLiteral("linux");
    static constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
    // After a failed automatic backup the next try waits this long, instead of being made by
    // every page that opens.
    static constexpr qint64 automaticRetryDelayMs = 60LL * 60 * 1000;

    // The instance, created and initialised by the first request.
    static BackupHandler &instance();

    // Sets the archive and platform extensions; completes at once.
    QCoro::Task<void> initialize();
    QString appExtension() const { return _appExtension; }
    QString platformExtension() const { return _platformExtension; }
    // The file ending of the older app's backups, read by its data migration.
    QString oldAppBackupMarker() const { return QStringLiteral(".kvb"); }

    // The mounted workspace's database file (not tested for existence).
    static QString getDatabaseFile();
    // "Backup_" + the local time as yyyyMMdd-HH-mm-ss + "_" + platform + extension.
    QString archiveName(const QDateTime &localTime) const;

    // A consistent copy of the mounted database in outputFolder (a folder of the caller's own).
    // Throws std::runtime_error.
    static QString snapshotDatabase(const QString &outputFolder);
    // Packs the database file into outputFolder as the backup archive: one entry
    // "KorveleCheck2.db", deflated at level 1, mode 0644, time of archiving, no password. The
    // packing runs off the event loop. Logs and rethrows a failure.
    QCoro::Task<QString> zipDatabase(QString databaseFile, QString outputFolder);
    // Snapshot and archive together.
    QCoro::Task<QString> makeBackupArchive(QString outputFolder);

    // Uploads the workspace's images that are not yet on the server, through the media sync
    // registered by the sync subsystem; nothing to do where none is registered.
    QCoro::Task<void> backupServerImages();
    static void setPendingImageUpload(std::function<QCoro::Task<void>()> upload);

    // The manual backup: images, archive, upload, then the removal of old server backups (which
    // never fails it). Records the time of the backup on success; throws the failure otherwise.
    // A second manual backup while one runs is refused.
    QCoro::Task<void> runManualBackup();
    bool isManualBackupRunning() const { return _manualRunning; }

    // The server backups beyond the newest `keep` that can be dated (by the server's date, or by
    // the time stamp in an archive name when the server gave none), oldest last. Entries without
    // any date are neither deleted nor counted.
    static QStringList filesToPrune(const std::vector<BackupFileModel> &files, int keep);
    // Lists the server backups and deletes those beyond the kept count in one request. Failures
    // are logged only.
    static QCoro::Task<void> removeOldServerBackups(BackupApiService &api, QString apiToken, int keep);

    // ---- automatic backup ----
    enum class AutoResult { off, busy, notDue, waitingAfterFailure, succeeded, failed };
    struct AutoOutcome {
        AutoResult result;
        QString error; // the failure's text form when failed
    };
    // Whole days since the last backup (toward zero) against the period's days; due when never made.
    bool isAutomaticBackupDue() const;
    // Runs one automatic backup when it is on, due and nothing else is backing up. The test of
    // KorvelGlobal::isBackingUp and its setting happen together, so two checks never both run.
    QCoro::Task<AutoOutcome> runAutomaticBackupIfDue();

    // The clock in epoch ms; replaceable for tests.
    static void setClock(std::function<qint64()> clock);
    static qint64 now();

    // The text a failure shows: "Exception: " and the message (the client's errors carry it already).
    static QString errorTextForm(const std::exception &e);

    // The account's api token, the empty text when there is none.
    static QCoro::Task<QString> apiToken();

signals:
    void backupRecorded(qint64 epochMs);

private:
    BackupHandler();
    void recordSuccess();

    QString _appExtension = QStringLiteral(".zip");
    QString _platformExtension = linuxPlatformTag;
    bool _manualRunning = false;
    qint64 _lastAutomaticFailureMs = 0;
};

} // namespace korvel
