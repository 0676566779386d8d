#pragma once
// Process-wide state: the live copies of the user's settings, the application and device facts,
// the named file caches and the facilities other subsystems register. Each setting is read from
// the preferences at its first use; its setter changes the live value and the preference together
// and notifies observers when the value changed.
//
// This is the one door to the settings for everything above the preferences layer: a setting is
// read and written here (a live copy, or for the keyed, scoped and width-dependent ones a read of
// the store at each call), never through Korveltems, KorvelPreference or the raw store, so no
// write goes past a live copy.
#include <QMap>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <vector>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <QCoro/QCoroTask>

#include "cache/file_cache_manager.h"
#include "global/app_facilities.h"
#include "global/app_source.h"
#include "model/backup_max_file_enum.h"
#include "model/backup_period_enum.h"
#include "model/currency_enum.h"
#include "model/round_type.h"
#include "model/settlement_period_model.h"
#include "preferences/korvel_preference.h"

namespace korvel {

// Scalars by value, the rest by reference.
template <typename T>
using SettingParam = std::conditional_t<std::is_scalar_v<T>, T, const T &>;

// The live settings: type, getter, setter, change signal. Their keys, defaults and the way each is
// read and stored stand in one table in korvel_global.cpp. The development switch comes first: it
// decides which keys the others are read from.
#define KORVEL_LIVE_SETTINGS(X)                                                                            \
    X(bool, isUsingDevModeForApi, setIsUsingDevModeForApi, isUsingDevModeForApiChanged)                    \
    X(QString, appLocale, setAppLocale, appLocaleChanged) /* "fa" or "en" */                               \
    X(bool, isOnDeveloperMode, setIsOnDeveloperMode, isOnDeveloperModeChanged)                             \
    X(bool, isLiveLogConsoleEnabled, setIsLiveLogConsoleEnabled, isLiveLogConsoleEnabledChanged)           \
    X(int, themeMode, setThemeMode, themeModeChanged) /* 0 system, 1 light, 2 dark */                      \
    X(bool, isPinActive, setIsPinActive, isPinActiveChanged)                                               \
    X(QString, pinCode, setPinCode, pinCodeChanged) /* salted hash; empty: no password lock */             \
    X(QString, fourDigitPassword, setFourDigitPassword, fourDigitPasswordChanged) /* empty: no PIN */     \
    X(double, defaultInterest, setDefaultInterest, defaultInterestChanged) /* percent per month */         \
    X(CurrencyEnum, defaultCurrency, setDefaultCurrency, defaultCurrencyChanged)                           \
    X(RoundType, defaultRoundType, setDefaultRoundType, defaultRoundTypeChanged)                           \
    X(SettlementPeriodModel, defaultSettlementPeriod, setDefaultSettlementPeriod,                          \
      defaultSettlementPeriodChanged)                                                                      \
    X(bool, plusInterest, setPlusInterest, plusInterestChanged) /* a cheque group's sum adds interest */   \
    X(bool, isAddSignature, setIsAddSignature, isAddSignatureChanged)                                      \
    X(bool, isAutoCalculatorAndCalendar, setIsAutoCalculatorAndCalendar, isAutoCalculatorAndCalendarChanged) \
    X(bool, isFactorRaas30Days, setIsFactorRaas30Days, isFactorRaas30DaysChanged) /* 30-day months */      \
    X(bool, isAutoBackup, setIsAutoBackup, isAutoBackupChanged)                                            \
    X(qint64, lastBackupDate, setLastBackupDate, lastBackupDateChanged) /* epoch ms, 0 when none */        \
    X(BackupPeriodEnum, backupPeriod, setBackupPeriod, backupPeriodChanged)                                \
    X(BackupMaxFileEnum, backupMaxFile, setBackupMaxFile, backupMaxFileChanged)                            \
    X(bool, hasSeenIntro, setHasSeenIntro, hasSeenIntroChanged)                                            \
    X(bool, useReporterDebugSilentMode, setUseReporterDebugSilentMode, useReporterDebugSilentModeChanged)  \
    X(bool, useReporterReleaseSilentMode, setUseReporterReleaseSilentMode,                                 \
      useReporterReleaseSilentModeChanged)                                                                 \
    X(QString, devAppSourceOverride, setDevAppSourceOverride, devAppSourceOverrideChanged) /* empty: none */ \
    X(int, newNotificationsCount, setNewNotificationsCount, newNotificationsCountChanged)                  \
    X(QString, autoSyncMode, setAutoSyncMode, autoSyncModeChanged) /* "manual" or "afterChange" */         \
    X(bool, syncOnLowBattery, setSyncOnLowBattery, syncOnLowBatteryChanged)                                \
    X(bool, syncWifiOnly, setSyncWifiOnly, syncWifiOnlyChanged)                                            \
    X(bool, vibrateAfterAutoSync, setVibrateAfterAutoSync, vibrateAfterAutoSyncChanged)                    \
    X(bool, isWindowsMaximized, setIsWindowsMaximized, isWindowsMaximizedChanged)                          \
    X(QSize, windowSize, setWindowSize, windowSizeChanged) /* normal-state size; invalid: none yet */      \
    X(bool, doNotShowPrintSetting, setDoNotShowPrintSetting, doNotShowPrintSettingChanged)                 \
    X(QString, printPaper, setPrintPaper, printPaperChanged) /* "printPaperType" */                        \
    X(QString, printFont, setPrintFont, printFontChanged) /* "fontType" */                                 \
    X(QString, printFontSize, setPrintFontSize, printFontSizeChanged) /* "small", "medium" or "large" */   \
    X(qint64, profileId, setProfileId, profileIdChanged)

#define KORVEL_LIVE_SETTING_ACCESSORS(Type, name, setter, notify)                                          \
    Type name() const;                                                                                     \
    void setter(SettingParam<Type> v);
#define KORVEL_LIVE_SETTING_CACHE(Type, name, setter, notify) mutable std::optional<Type> _##name;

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

    // The one typed preferences facade of the process, and the raw store behind it. For the
    // preferences layer and the workspace registry built over it; everything else reads and
    // writes settings through the members below.
    static KorvelPreference &korvelSharedPreferences();
    static SharedPreferencesStore &sharedPreference();

    // Reads every setting that was already loaded again from the preferences, notifying the
    // ones that changed (after the older app's settings were imported, after a store reload).
    void reloadFromPreferences();

    KORVEL_LIVE_SETTINGS(KORVEL_LIVE_SETTING_ACCESSORS)

    bool isAppLocaleFarsi() const { return appLocale() == QLatin1String("fa"); }

    // Backend base URLs: deployment settings with no built-in value, taken from the preferences
    // at first use. The preference setters replace them (Korveltems::setKorvelBaseUrl).
    QString korvelBaseUrl() const;
    QString storyBaseUrl() const;
    void replaceKorvelBaseUrl(const QString &url);
    void replaceStoryBaseUrl(const QString &url);
    // Store a base URL; the live copy is replaced first (through the preference listeners).
    static void setKorvelBaseUrl(const QString &url);
    static void setStoryBaseUrl(const QString &url);

    // Deployment settings with no built-in value (raw preferences, never prefixed):
    // "backendBaseUrl.production" / ".development" and "backendApiKey.production" / ".development".
    static QString backendBaseUrlFor(bool development);
    static QString backendApiKeyFor(bool development);
    // Those of the selected backend.
    static QString backendApiKey();
    // The selected backend's base address, ignoring the stored korvelBaseUrl and storyBaseUrl.
    static QString defaultStoryBaseUrl();

    // ---- application and device ----

    // Fills the package and device facts and the notification count and starts the story feed
    // when one is registered. The report facility is started apart (startReportFacility), so the
    // first window does not wait for the templates and the server.
    QCoro::Task<void> init();
    // Prepares the report templates of the registered report facility (extracted afresh when the
    // build changed) and then starts its local server on 9521, else on a port the system assigns;
    // each failing step is skipped. A call while a start runs waits for that start.
    QCoro::Task<void> startReportFacility();
    // Completes once the registered facility has been started: at once when it has, after the
    // running start, or after a start made now when none was made yet.
    QCoro::Task<void> reportFacilityReady();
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

    // ---- named file caches ----
    static FileCacheManager &mediaCacheManager();        // "KorvelMediaCache", 259200 s
    static FileCacheManager &tempCacheManager();         // "KorvelTempCache", 3600 s, in the temp folder
    static FileCacheManager &reportExportCacheManager(); // "KorvelReportExportCache", 3600 s

    // ---- facilities registered by other subsystems ----
    // A facility registered anew has not been started yet.
    void setReportFacility(std::shared_ptr<ReportFacility> facility);
    std::shared_ptr<ReportFacility> reportBuilderKit() const { return _reportFacility; }
    void setStoryFeed(std::shared_ptr<StoryFeed> feed) { _storyFeed = std::move(feed); }
    std::shared_ptr<StoryFeed> inAppStoryVM() const { return _storyFeed; }
    // The port the report server runs on; none when it could not start.
    std::optional<quint16> reportServerPort() const { return _reportServerPort; }

    // The stable device identifier (a v4 UUID stored by its first read).
    static QString clientId();

    // ---- settings read from the store at each call ----
    // Keyed by a caller's id, scoped to the mounted workspace, given a default from the window's
    // width, or written by subsystems below this one: no live copy could stay true for them.

    static void setFirebaseToken(const QString &token);
    // Grid layouts: "chequeColumnsOrder" and "factorColumnsOrder"; an absent or empty layout is
    // first stored as the default for `windowWidth`.
    static QString chequeColumnsOrder(double windowWidth);
    static void setChequeColumnsOrder(const QString &json);
    static QString factorColumnsOrder(double windowWidth);
    static void setFactorColumnsOrder(const QString &json);
    // Any other grid's layout under its own key (formed with the development prefix); none when
    // absent, empty or not a text.
    static std::optional<QString> gridLayout(const QString &key);
    static void setGridLayout(const QString &key, const QString &json);
    // The date picker's last tab ("typeDatePicker", never prefixed); 1 when absent, nothing stored.
    static int typeDatePicker();
    static void setTypeDatePicker(int tab);
    // The report title last typed for a template, under the template's id (never prefixed); the
    // empty title and the empty id store nothing.
    static QString reportTitleForTemplate(const QString &templateId);
    static void setReportTitleForTemplate(const QString &templateId, const QString &title);
    // The version whose what's-new sheet was last shown (preference "appVersion"), "" when none.
    static QString shownChangesVersion();
    static void setShownChangesVersion(const QString &version);
    static QString userEmail();
    static QString userPhoneNumber();
    // A deployment or support setting kept under its raw key; empty when absent or not a text.
    static QString configuredValue(const QString &rawKey);
    // Pinned group ids, in pinning order.
    static QStringList pinnedChequeGroups();
    static void setPinnedChequeGroups(const QStringList &ids);
    static QStringList pinnedFactorGroups();
    static void setPinnedFactorGroups(const QStringList &ids);
    // Workspace-scoped: the mounted workspace's sample-data flag, last sync and sync history.
    static bool isSampleDataInserted();
    static void setSampleDataInserted();
    static qint64 syncLastSyncedAtMs();
    static void setSyncLastSyncedAtMs(qint64 ms);
    static QString syncRunHistoryJson();
    static void setSyncRunHistoryJson(const QString &json);
    // Change-stamp floors; throws on a malformed stored value.
    static std::vector<QMap<QString, QString>> syncClientDate();
    static void setSyncClientDate(const std::vector<QMap<QString, QString>> &floors);
    // Removes settings given by their key texts (the development prefix is applied), so each reads
    // its default again; false at the first that could not be removed. Live copies are not
    // touched: reloadFromPreferences() follows.
    static bool removeSettings(const QStringList &keyTexts);
    // The mounted workspace's id as stored; none before the first mount.
    static std::optional<QString> currentWorkspaceId();
    // The lock's failed attempts in a row and when the next try is allowed (epoch ms): 0 when
    // absent or unreadable, and a read stores nothing.
    static qint64 lockFailedAttempts();
    static qint64 lockRetryAt();
    static void setLockAttempts(qint64 failures, qint64 retryAt);

    // The data folder: $XDG_DATA_HOME/korvel, or korvel_dev with the development backend. The
    // folder is not created here.
    static QString getAppFolderForDesktop();

signals:
    // A start of the report facility has ended (successful or not).
    void reportFacilityStartEnded();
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
    void isWindowsMaximizedChanged(bool value);
    void windowSizeChanged(QSize value);
    void doNotShowPrintSettingChanged(bool value);
    void printPaperChanged(QString value);
    void printFontChanged(QString value);
    void printFontSizeChanged(QString value);
    void profileIdChanged(qint64 value);
    void korvelBaseUrlChanged(const QString &value);
    void storyBaseUrlChanged(const QString &value);
    void isPinAuthManagerActiveChanged(bool value);
    void isBackingUpChanged(bool value);
    void isOnCollapseModeChanged(bool value);

private:
    KorvelGlobal();
    // The cached value, read through its table row at first use.
    template <typename T, typename Row>
    T liveValue(std::optional<T> &cache, const Row &row) const;
    template <typename T, typename Row>
    void assignLive(std::optional<T> &cache, const Row &row, SettingParam<T> v, void (KorvelGlobal::*notify)(T));
    template <typename T, typename Getter>
    void reloadLive(std::optional<T> &cache, Getter get, void (KorvelGlobal::*notify)(T));

    KORVEL_LIVE_SETTINGS(KORVEL_LIVE_SETTING_CACHE)
    mutable std::optional<QString> _korvelBaseUrl;
    mutable std::optional<QString> _storyBaseUrl;
    QString _appVersion, _buildNumber, _packageName, _deviceModel;
    AppSource _appSourceKey = AppSource::win64;
    bool _isPinAuthManagerActive = false;
    bool _isBackingUp = false;
    bool _isOnCollapseMode = false;
    std::shared_ptr<ReportFacility> _reportFacility;
    std::shared_ptr<StoryFeed> _storyFeed;
    std::optional<quint16> _reportServerPort;
    enum class FacilityStart { NotStarted, Running, Done };
    FacilityStart _reportFacilityStart = FacilityStart::NotStarted;
    // The store's revision at the last reloadFromPreferences (0: none yet).
    quint64 _reloadedAtRevision = 0;
};

// For readers that convert the rounding setting as a stored code: the live value already is one.
inline RoundType roundTypeFromCode(RoundType type) { return type; }

} // namespace korvel
