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
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backup/backup_file_model.h"
#include "backup/google_drive_config.h"

class QNetworkAccessManager;

namespace korvel {

class BackupApiService;
class PreferencesPaymentStore;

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
    static inline const QString oldBackupMarker = QStringLiteral(".kvb");
    QString oldAppBackupMarker() const { return oldBackupMarker; }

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

    // ---- Google Drive, for the older app's data migration ----
    // Signing in to the Google account the older app used (an installed-app sign-in in the system
    // browser, answered on a listener bound to 127.0.0.1 on a port the system picks, with PKCE and
    // the "state" check), listing the older app's backups in the Drive application-data folder and
    // downloading the chosen one. The refresh token that makes later sign-ins silent is kept with
    // the account's other secrets ("driveRefreshToken"), never in the preferences.
    static constexpr int signInTimeoutMs = 60000;
    // A backup of the older app is refused above this size while downloading.
    static constexpr qint64 maxDownloadBytes = 256LL * 1024 * 1024;

    // The signed-in e-mail, or none. Throws on a failed, refused or timed-out sign-in.
    QCoro::Task<std::optional<QString>> login();
    void initializeDrive();
    // The Drive listing of the app-data folder, or none.
    QCoro::Task<std::optional<std::vector<DriveFileEntry>>> listFiles();
    // The downloaded file's path; progress 0..100. Throws on failure.
    QCoro::Task<QString> downloadFileToTemp(QString fileId, std::function<void(int)> onProgress);
    QCoro::Task<bool> logout();

    bool hasDriveClient() const { return _driveReady; }

    // Opening the sign-in page in the system browser (the app registers its URL launcher).
    void setBrowserOpener(std::function<bool(const QUrl &)> opener) { _openBrowser = std::move(opener); }
    // Bringing the main window to the front after the browser sign-in.
    void setWindowRaiser(std::function<void()> raise) { _raiseWindow = std::move(raise); }
    void setConfigForTests(std::optional<GoogleDriveConfig> config) { _configOverride = std::move(config); }
    void setSignInTimeoutMs(int ms) { _signInTimeoutMs = ms; }
    // Drops the Drive session held in memory (as a new process would start).
    void resetForTests();

signals:
    void backupRecorded(qint64 epochMs);

private:
    BackupHandler();
    ~BackupHandler() override;
    void recordSuccess();

    QString _appExtension = QStringLiteral(".zip");
    QString _platformExtension = linuxPlatformTag;
    bool _manualRunning = false;
    qint64 _lastAutomaticFailureMs = 0;

    // Google Drive
    GoogleDriveConfig config() const;
    QCoro::Task<bool> silentSignIn();
    QCoro::Task<bool> interactiveSignIn();
    void adoptTokens(const PreferencesPaymentStore &store, const QString &accessToken, const QString &refreshToken,
                     const QString &idToken);
    QUrl filesUrl(const QString &suffix = QString()) const;

    std::optional<QString> _accessToken;
    std::optional<QString> _idToken;
    bool _driveReady = false;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::function<bool(const QUrl &)> _openBrowser;
    std::function<void()> _raiseWindow;
    std::optional<GoogleDriveConfig> _configOverride;
    int _signInTimeoutMs = signInTimeoutMs;
};

} // namespace korvel
