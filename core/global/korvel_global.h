#pragma once
// Process-wide state: the observable copies of the user's settings, the backend base URLs and the
// data folder. Every setting is read from the preferences at its first use; a setter changes the
// live value and its preference together and notifies observers when the value changed.
#include <QObject>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "global/app_source.h"
#include "cache/file_cache_manager.h"
#include "preferences/korvel_preference.h"
#include "workspace/workspace_services.h"
#include "model/backup_max_file_enum.h"
#include "model/backup_period_enum.h"
#include "model/currency_enum.h"
#include "model/round_type.h"
#include "model/settlement_period_model.h"

namespace korvel {

class MediaRepo;

class KorvelGlobal : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appLocale READ appLocale WRITE setAppLocale NOTIFY appLocaleChanged)
    Q_PROPERTY(bool isUsingDevModeForApi READ isUsingDevModeForApi WRITE setIsUsingDevModeForApi NOTIFY isUsingDevModeForApiChanged)
    Q_PROPERTY(bool isOnDeveloperMode READ isOnDeveloperMode WRITE setIsOnDeveloperMode NOTIFY isOnDeveloperModeChanged)
    Q_PROPERTY(bool isLiveLogConsoleEnabled READ isLiveLogConsoleEnabled WRITE setIsLiveLogConsoleEnabled NOTIFY isLiveLogConsoleEnabledChanged)
    Q_PROPERTY(int themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(bool isPinActive READ isPinActive WRITE setIsPinActive NOTIFY isPinActiveChanged)
    Q_PROPERTY(QString pinCode READ pinCode WRITE setPinCode NOTIFY pinCodeChanged)
    Q_PROPERTY(QString fourDigitPassword READ fourDigitPassword WRITE setFourDigitPassword NOTIFY fourDigitPasswordChanged)
    Q_PROPERTY(double defaultInterest READ defaultInterest WRITE setDefaultInterest NOTIFY defaultInterestChanged)
    Q_PROPERTY(CurrencyEnum defaultCurrency READ defaultCurrency WRITE setDefaultCurrency NOTIFY defaultCurrencyChanged)
    Q_PROPERTY(RoundType defaultRoundType READ defaultRoundType WRITE setDefaultRoundType NOTIFY defaultRoundTypeChanged)
    Q_PROPERTY(SettlementPeriodModel defaultSettlementPeriod READ defaultSettlementPeriod WRITE setDefaultSettlementPeriod NOTIFY defaultSettlementPeriodChanged)
    Q_PROPERTY(bool plusInterest READ plusInterest WRITE setPlusInterest NOTIFY plusInterestChanged)
    Q_PROPERTY(bool isAddSignature READ isAddSignature WRITE setIsAddSignature NOTIFY isAddSignatureChanged)
    Q_PROPERTY(bool isAutoCalculatorAndCalendar READ isAutoCalculatorAndCalendar WRITE setIsAutoCalculatorAndCalendar NOTIFY isAutoCalculatorAndCalendarChanged)
    Q_PROPERTY(bool isFactorRaas30Days READ isFactorRaas30Days WRITE setIsFactorRaas30Days NOTIFY isFactorRaas30DaysChanged)
    Q_PROPERTY(bool isAutoBackup READ isAutoBackup WRITE setIsAutoBackup NOTIFY isAutoBackupChanged)
    Q_PROPERTY(qint64 lastBackupDate READ lastBackupDate WRITE setLastBackupDate NOTIFY lastBackupDateChanged)
    Q_PROPERTY(BackupPeriodEnum backupPeriod READ backupPeriod WRITE setBackupPeriod NOTIFY backupPeriodChanged)
    Q_PROPERTY(BackupMaxFileEnum backupMaxFile READ backupMaxFile WRITE setBackupMaxFile NOTIFY backupMaxFileChanged)
    Q_PROPERTY(bool hasSeenIntro READ hasSeenIntro WRITE setHasSeenIntro NOTIFY hasSeenIntroChanged)
    Q_PROPERTY(bool useReporterDebugSilentMode READ useReporterDebugSilentMode WRITE setUseReporterDebugSilentMode NOTIFY useReporterDebugSilentModeChanged)
    Q_PROPERTY(bool useReporterReleaseSilentMode READ useReporterReleaseSilentMode WRITE setUseReporterReleaseSilentMode NOTIFY useReporterReleaseSilentModeChanged)
    Q_PROPERTY(QString devAppSourceOverride READ devAppSourceOverride WRITE setDevAppSourceOverride NOTIFY devAppSourceOverrideChanged)
    Q_PROPERTY(int newNotificationsCount READ newNotificationsCount WRITE setNewNotificationsCount NOTIFY newNotificationsCountChanged)
    Q_PROPERTY(QString autoSyncMode READ autoSyncMode WRITE setAutoSyncMode NOTIFY autoSyncModeChanged)
    Q_PROPERTY(bool syncOnLowBattery READ syncOnLowBattery WRITE setSyncOnLowBattery NOTIFY syncOnLowBatteryChanged)
    Q_PROPERTY(bool syncWifiOnly READ syncWifiOnly WRITE setSyncWifiOnly NOTIFY syncWifiOnlyChanged)
    Q_PROPERTY(bool vibrateAfterAutoSync READ vibrateAfterAutoSync WRITE setVibrateAfterAutoSync NOTIFY vibrateAfterAutoSyncChanged)
    Q_PROPERTY(QString korvelBaseUrl READ korvelBaseUrl NOTIFY korvelBaseUrlChanged)
    Q_PROPERTY(bool isPinAuthManagerActive READ isPinAuthManagerActive WRITE setIsPinAuthManagerActive NOTIFY isPinAuthManagerActiveChanged)
    Q_PROPERTY(bool isBackingUp READ isBackingUp WRITE setIsBackingUp NOTIFY isBackingUpChanged)
    Q_PROPERTY(bool isOnCollapseMode READ isOnCollapseMode WRITE setIsOnCollapseMode NOTIFY isOnCollapseModeChanged)
    Q_PROPERTY(QString storyBaseUrl READ storyBaseUrl NOTIFY storyBaseUrlChanged)

public:
    static KorvelGlobal *instance();

    // The one typed preferences facade of the process, and the raw store behind it (for the
    // keys kept outside the accessor set).
    static KorvelPreference &korvelSharedPreferences();
    static SharedPreferencesStore &sharedPreference();

    // Reads every setting that was already loaded again from the preferences, notifying the
    // ones that changed (after the older app's settings were imported, after a store reload).
    void reloadFromPreferences();

    // language code, "fa" or "en"
    QString appLocale() const;
    void setAppLocale(const QString &v);
    // the development backend is selected
    bool isUsingDevModeForApi() const;
    void setIsUsingDevModeForApi(bool v);
    // the developer tools are offered
    bool isOnDeveloperMode() const;
    void setIsOnDeveloperMode(bool v);
    // the file logger echoes its lines to the debug console
    bool isLiveLogConsoleEnabled() const;
    void setIsLiveLogConsoleEnabled(bool v);
    // 0 system, 1 light, 2 dark
    int themeMode() const;
    void setThemeMode(int v);
    bool isPinActive() const;
    void setIsPinActive(bool v);
    // salted hash; empty: no password lock
    QString pinCode() const;
    void setPinCode(const QString &v);
    // salted hash; empty: no PIN lock
    QString fourDigitPassword() const;
    void setFourDigitPassword(const QString &v);
    // percent per month
    double defaultInterest() const;
    void setDefaultInterest(double v);
    // from the stored value code; a code outside the enum reads as Rial
    CurrencyEnum defaultCurrency() const;
    void setDefaultCurrency(CurrencyEnum v);
    // stored code 1 none, 2 up, any other down
    RoundType defaultRoundType() const;
    void setDefaultRoundType(RoundType v);
    // count and unit of the default settlement term
    SettlementPeriodModel defaultSettlementPeriod() const;
    void setDefaultSettlementPeriod(const SettlementPeriodModel &v);
    // a cheque group's sum includes the interest
    bool plusInterest() const;
    void setPlusInterest(bool v);
    bool isAddSignature() const;
    void setIsAddSignature(bool v);
    bool isAutoCalculatorAndCalendar() const;
    void setIsAutoCalculatorAndCalendar(bool v);
    // invoice raas counts months as 30 days
    bool isFactorRaas30Days() const;
    void setIsFactorRaas30Days(bool v);
    bool isAutoBackup() const;
    void setIsAutoBackup(bool v);
    // epoch ms of the last backup, 0 when none
    qint64 lastBackupDate() const;
    void setLastBackupDate(qint64 v);
    // stored day count: 7 weekly, 30 monthly, any other daily
    BackupPeriodEnum backupPeriod() const;
    void setBackupPeriod(BackupPeriodEnum v);
    // stored count: 1 one, 5 five, any other ten
    BackupMaxFileEnum backupMaxFile() const;
    void setBackupMaxFile(BackupMaxFileEnum v);
    bool hasSeenIntro() const;
    void setHasSeenIntro(bool v);
    bool useReporterDebugSilentMode() const;
    void setUseReporterDebugSilentMode(bool v);
    bool useReporterReleaseSilentMode() const;
    void setUseReporterReleaseSilentMode(bool v);
    // install-source override; empty: none
    QString devAppSourceOverride() const;
    void setDevAppSourceOverride(const QString &v);
    // unread notifications
    int newNotificationsCount() const;
    void setNewNotificationsCount(int v);
    // "manual" or "afterChange"
    QString autoSyncMode() const;
    void setAutoSyncMode(const QString &v);
    bool syncOnLowBattery() const;
    void setSyncOnLowBattery(bool v);
    bool syncWifiOnly() const;
    void setSyncWifiOnly(bool v);
    bool vibrateAfterAutoSync() const;
    void setVibrateAfterAutoSync(bool v);

    bool isAppLocaleFarsi() const { return appLocale() == QLatin1String("fa"); }

    // Backend base URLs: deployment settings with no built-in value, taken from the preferences
    // at first use. The preference setters replace them (Korveltems::setKorvelBaseUrl).
    QString korvelBaseUrl() const;
    QString storyBaseUrl() const;
    void replaceKorvelBaseUrl(const QString &url);
    void replaceStoryBaseUrl(const QString &url);

    // Deployment settings with no built-in value (raw preferences, never prefixed):
    // "backendBaseUrl.production" / ".development" and "backendApiKey.production" / ".development".
    static QString backendBaseUrlFor(bool development);
    static QString backendApiKeyFor(bool development);
    // Those of the selected backend.
    static QString backendApiKey();
    // The selected backend's base address, ignoring the stored korvelBaseUrl and storyBaseUrl.
    static QString defaultStoryBaseUrl();

    // ---- application and device ----

    // Fills the package and device facts, the notification count, then prepares the report
    // templates and the local report server and starts the story feed when those are registered.
    // Each failing step is skipped.
    QCoro::Task<void> init();
    QString appVersion() const { return _appVersion; }
    QString buildNumber() const { return _buildNumber; }
    QString packageName() const { return _packageName; }
    QString deviceModel() const { return _deviceModel; }
    void setAppVersion(const QString &version) { _appVersion = version; }
    // Version "<name>+<build>" as the program declares it, and its package name.
    void setPackageInfo(const QString &versionName, const QString &buildNumber, const QString &packageName);
    // Product name and kernel build of the system; "Error" when unknown.
    static QString getDeviceModel();
    // Major version of the system; "Error" when unknown.
    static QString getOsVersion();
    static QString firebaseToken();

    AppSource appSourceKey() const { return _appSourceKey; }
    std::optional<AppSource> devAppSourceOverrideSource() const { return appSourceFromValue(devAppSourceOverride()); }
    // The developer override when one is set, else win64.
    void setAppSource();

    // Flags with a fixed initial value.
    bool isPinAuthManagerActive() const { return _isPinAuthManagerActive; }
    void setIsPinAuthManagerActive(bool v);
    bool isBackingUp() const { return _isBackingUp; }
    void setIsBackingUp(bool v);
    bool isOnCollapseMode() const { return _isOnCollapseMode; }
    void setIsOnCollapseMode(bool v);

    // ---- printing ----

    // The route the report preview returns to; empty: back one page.
    QString webViewReturnRoute;
    // The single print entry: asks the print permission (when a guard is registered), sets the
    // return route to "/home" and runs the action.
    void goToWebViewPrint(const std::function<void()> &action);
    void setPrintPermissionCheck(std::function<bool()> check) { _printPermission = std::move(check); }

    // ---- named file caches ----
    static FileCacheManager &mediaCacheManager();        // "KorvelMediaCache", 259200 s
    static FileCacheManager &tempCacheManager();         // "KorvelTempCache", 3600 s, in the temp folder
    static FileCacheManager &reportExportCacheManager(); // "KorvelReportExportCache", 3600 s

    // ---- facilities registered by other subsystems ----
    void setReportFacility(std::shared_ptr<ReportFacility> facility) { _reportFacility = std::move(facility); }
    std::shared_ptr<ReportFacility> reportBuilderKit() const { return _reportFacility; }
    void setStoryFeed(std::shared_ptr<StoryFeed> feed) { _storyFeed = std::move(feed); }
    std::shared_ptr<StoryFeed> inAppStoryVM() const { return _storyFeed; }
    // The port the report server runs on; none when it could not start.
    std::optional<quint16> reportServerPort() const { return _reportServerPort; }

    // ---- workspace services (built lazily over the mounted database) ----
    static WorkspaceServiceFactories &serviceFactories();
    static DatastoreConfig datastoreConfig();
    // Each throws the mount guard's error without a mounted workspace, and std::logic_error
    // when its builder was not registered.
    static std::shared_ptr<DatastoreService> datastoreService();
    static std::shared_ptr<MediaSyncRepository> mediaSyncRepository();
    static std::shared_ptr<DataSyncRepository> dataSyncRepository();
    static QCoro::Task<std::shared_ptr<MediaRepo>> mediaRepo();
    static SyncStatusService *syncStatusService();
    static QCoro::Task<void> initSyncStatusService();
    static void removeSyncStatusService();
    static void resetMediaSync();
    // Lets the workspace manager register and drop these services at every mount.
    static void installWorkspaceHooks();

    // The stable device identifier (a v4 UUID stored by its first read).
    static QString clientId();

    // The data folder: $XDG_DATA_HOME/korvel, or korvel_dev with the development backend. The
    // folder is not created here.
    static QString getAppFolderForDesktop();

signals:
    void appLocaleChanged(QString value);
    void isUsingDevModeForApiChanged(bool value);
    void isOnDeveloperModeChanged(bool value);
    void isLiveLogConsoleEnabledChanged(bool value);
    void themeModeChanged(int value);
    void isPinActiveChanged(bool value);
    void pinCodeChanged(QString value);
    void fourDigitPasswordChanged(QString value);
    void defaultInterestChanged(double value);
    void defaultCurrencyChanged(CurrencyEnum value);
    void defaultRoundTypeChanged(RoundType value);
    void defaultSettlementPeriodChanged(SettlementPeriodModel value);
    void plusInterestChanged(bool value);
    void isAddSignatureChanged(bool value);
    void isAutoCalculatorAndCalendarChanged(bool value);
    void isFactorRaas30DaysChanged(bool value);
    void isAutoBackupChanged(bool value);
    void lastBackupDateChanged(qint64 value);
    void backupPeriodChanged(BackupPeriodEnum value);
    void backupMaxFileChanged(BackupMaxFileEnum value);
    void hasSeenIntroChanged(bool value);
    void useReporterDebugSilentModeChanged(bool value);
    void useReporterReleaseSilentModeChanged(bool value);
    void devAppSourceOverrideChanged(QString value);
    void newNotificationsCountChanged(int value);
    void autoSyncModeChanged(QString value);
    void syncOnLowBatteryChanged(bool value);
    void syncWifiOnlyChanged(bool value);
    void vibrateAfterAutoSyncChanged(bool value);
    void korvelBaseUrlChanged(const QString &value);
    void storyBaseUrlChanged(const QString &value);
    void isPinAuthManagerActiveChanged(bool value);
    void isBackingUpChanged(bool value);
    void isOnCollapseModeChanged(bool value);

private:
    KorvelGlobal() = default;
    template <typename T, typename Load>
    static T loadSetting(const char *name, Load load, T fallback);

    mutable std::optional<QString> _appLocale;
    mutable std::optional<bool> _isUsingDevModeForApi;
    mutable std::optional<bool> _isOnDeveloperMode;
    mutable std::optional<bool> _isLiveLogConsoleEnabled;
    mutable std::optional<int> _themeMode;
    mutable std::optional<bool> _isPinActive;
    mutable std::optional<QString> _pinCode;
    mutable std::optional<QString> _fourDigitPassword;
    mutable std::optional<double> _defaultInterest;
    mutable std::optional<CurrencyEnum> _defaultCurrency;
    mutable std::optional<RoundType> _defaultRoundType;
    mutable std::optional<SettlementPeriodModel> _defaultSettlementPeriod;
    mutable std::optional<bool> _plusInterest;
    mutable std::optional<bool> _isAddSignature;
    mutable std::optional<bool> _isAutoCalculatorAndCalendar;
    mutable std::optional<bool> _isFactorRaas30Days;
    mutable std::optional<bool> _isAutoBackup;
    mutable std::optional<qint64> _lastBackupDate;
    mutable std::optional<BackupPeriodEnum> _backupPeriod;
    mutable std::optional<BackupMaxFileEnum> _backupMaxFile;
    mutable std::optional<bool> _hasSeenIntro;
    mutable std::optional<bool> _useReporterDebugSilentMode;
    mutable std::optional<bool> _useReporterReleaseSilentMode;
    mutable std::optional<QString> _devAppSourceOverride;
    mutable std::optional<int> _newNotificationsCount;
    mutable std::optional<QString> _autoSyncMode;
    mutable std::optional<bool> _syncOnLowBattery;
    mutable std::optional<bool> _syncWifiOnly;
    mutable std::optional<bool> _vibrateAfterAutoSync;
    mutable std::optional<QString> _korvelBaseUrl;
    QString _appVersion, _buildNumber, _packageName, _deviceModel;
    AppSource _appSourceKey = AppSource::win64;
    bool _isPinAuthManagerActive = false;
    bool _isBackingUp = false;
    bool _isOnCollapseMode = false;
    std::function<bool()> _printPermission;
    std::shared_ptr<ReportFacility> _reportFacility;
    std::shared_ptr<StoryFeed> _storyFeed;
    std::optional<quint16> _reportServerPort;
    mutable std::optional<QString> _storyBaseUrl;
};

// For readers that convert the rounding setting as a stored code: the live value already is one.
inline RoundType roundTypeFromCode(RoundType type) { return type; }

} // namespace korvel
