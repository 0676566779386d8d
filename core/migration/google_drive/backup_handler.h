#pragma once
// The Google Drive side of the backup component: signing in to the Google account the older app
// used (an installed-app sign-in in the system browser, answered on a loopback listener), listing
// the older app's backups in the Drive application-data folder and downloading the chosen one.
//
// The sign-in binds its listener to 127.0.0.1 on a port the system picks, sends a PKCE challenge
// and lets the flow check the "state" it sent. The refresh token that makes later sign-ins silent
// is kept with the account's other secrets ("driveRefreshToken" in the account store), never in
// the preferences. Google's addresses and the client identifier are settings, so the whole flow
// runs against a fake server in tests.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QOAuth2AuthorizationCodeFlow;

namespace korvel {

class PreferencesPaymentStore;

struct GoogleDriveConfig {
    QString clientId;         // "googleOAuth.clientId" (no built-in value)
    QUrl authorizationUrl;    // "googleOAuth.authorizationUrl"
    QUrl tokenUrl;            // "googleOAuth.tokenUrl"
    QUrl apiBaseUrl;          // "googleDrive.apiBaseUrl": files live under <base>/drive/v3
    QUrl uploadBaseUrl;       // unused by the migration
    // From the raw preferences, Google's public addresses where none is set.
    static GoogleDriveConfig fromSettings();
};

struct DriveFileEntry {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> createdTime;
    std::optional<QString> size;
};

class BackupHandler : public QObject {
    Q_OBJECT
public:
    // The one instance of the process.
    static BackupHandler &instance();

    static inline const QString oldBackupMarker = QStringLiteral(".kvb");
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
    // Drops everything held in memory (a new process).
    void resetForTests();

private:
    BackupHandler() = default;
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
