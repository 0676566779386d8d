#pragma once
// The accessor set over the preferences: one getter and/or setter per setting, so each key's
// text, type, default and scope live in one place. Keys are formed here: while the development
// backend is selected every key but "DevModeForApisIsEnable_release" gets the "dev_" prefix, and
// workspace-scoped keys are put behind "<current workspace id>::".
//
// Getters return at once and store their default on the first read of an absent key (a text
// getter also when it holds the empty text). Setters write memory at once and then the file;
// they return whether the file was written.
#include <QJsonObject>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "preferences/korvel_preference.h"
#include "preferences/preference_keys.h"

namespace korvel {

class Korveltems {
    static QString backendSetting(const QString &key);

public:
    explicit Korveltems(KorvelPreference prefs = KorvelPreference()) : _prefs(prefs) {}

    // Key forming.
    static QString _getFieldName(const QString &key);
    static QString workspaceScopedKey(const QString &formedKey);

    // Development backend switch (never prefixed). The setter updates the live flag first.
    bool DevModeForApisIsEnable() const;
    // The stored switch, read at each call (false when unreadable).
    static bool developmentBackendSelected();
    // Deployment settings with no built-in value (raw keys, never prefixed):
    // "backendBaseUrl.production" / ".development", "backendApiKey.production" / ".development".
    static QString backendBaseUrlFor(bool development);
    static QString backendApiKeyFor(bool development);
    bool setDevModeForApisIsEnable(bool value) const;
    // Stores the switch without telling the live flag (for the live flag's own setter).
    bool storeDevModeForApisIsEnable(bool value) const;

    // Backend base URLs; the default is the selected backend's deployment setting (empty when
    // none is configured: there is no built-in address).
    // The setters replace the live copies (through the preference listeners) before storing.
    QString korvelBaseUrl() const;
    bool setKorvelBaseUrl(const QString &value) const;
    QString storyBaseUrl() const;
    bool setStoryBaseUrl(const QString &value) const;

    QString DevAppSourceOverride() const;
    bool setDevAppSourceOverride(const QString &value) const;
    bool isOnDeveloperMode() const;
    bool setOnDeveloperMode(bool value = true) const;
    bool liveLogConsoleEnabled() const;
    bool setLiveLogConsoleEnabled(bool value) const;
    bool useReporterDebugSilentMode() const;
    bool setUseReporterDebugSilentMode(bool value) const;
    bool useReporterReleaseSilentMode() const;
    bool setUseReporterReleaseSilentMode(bool value) const;

    QString appLocale() const;
    bool setAppLocale(const QString &value) const;

    // 0 system, 1 light, 2 dark; derived from the older "isUsingLightTheme" when not valid.
    int themeMode() const;
    bool setThemeMode(int mode) const;
    // Whether the platform currently looks light; replaceable so the derivation can be tested.
    static void setPlatformBrightnessIsLight(std::function<bool()> provider);
    static bool platformBrightnessIsLight();

    bool isWindowsMaximized() const;
    bool setWindowsMaximized(bool value) const;
    // The main window's size when it was last in its normal state; none before the first.
    std::optional<QSize> windowSize() const;
    bool setWindowSize(QSize size) const;
    bool hasSeenIntro() const;
    bool setHasSeenIntro(bool value = true) const;

    QString workspaceRegistryJson() const;
    bool setWorkspaceRegistryJson(const QString &value) const;
    // No default: absent or empty reads as none. Setting the empty text removes the key.
    static std::optional<QString> currentWorkspaceId();
    static bool setCurrentWorkspaceId(const QString &id);

    // Workspace-scoped.
    qint64 syncLastSyncedAtMs() const;
    bool setSyncLastSyncedAtMs(qint64 value) const;
    QString syncRunHistoryJson() const;
    bool setSyncRunHistoryJson(const QString &value) const;
    bool isSampleDataInserted() const;
    bool setSampleDataInserted() const; // stores true

    QString autoSyncMode() const;
    bool setAutoSyncMode(const QString &value) const;
    bool syncOnLowBattery() const;
    bool setSyncOnLowBattery(bool value) const;
    bool syncWifiOnly() const;
    bool setSyncWifiOnly(bool value) const;
    bool vibrateAfterAutoSync() const;
    bool setVibrateAfterAutoSync(bool value) const;

    // Change-stamp floors: a JSON array of text-to-text objects. Throws on a malformed value.
    std::vector<QMap<QString, QString>> SyncClientDate() const;
    bool setSyncClientDate(const std::vector<QMap<QString, QString>> &value) const;

    double defaultInterest() const;
    bool setDefaultInterest(double value) const;
    bool plusInterest() const;
    bool setPlusInterest(bool value) const;
    qint64 defaultCurrency() const; // CurrencyEnum value code, 0 Rial
    bool setDefaultCurrency(qint64 value) const;
    qint64 defaultRoundType() const; // RoundType code as stored: 1 none, 2 up, others down
    bool setDefaultRoundType(qint64 code) const;
    qint64 defaultSettlementPeriod() const;
    bool setDefaultSettlementPeriod(qint64 value) const;
    QString defaultSettlementEnum() const; // "daily" or "monthly"
    bool setDefaultSettlementEnum(const QString &value) const;
    bool isFactorRaas30Days() const;
    bool setFactorRaas30Days(bool value) const;
    bool isAutoCalculatorAndCalendar() const;
    bool setAutoCalculatorAndCalendar(bool value) const;
    bool isAddSignature() const;
    bool setAddSignature(bool value) const;

    bool isPinActive() const;
    bool setPinActive(bool value) const;
    QString pinCode() const; // salted hash, empty: no password
    bool setPinCode(const QString &hash) const;
    QString fourDigitPassword() const; // salted hash under "fourDigitPin", empty: no PIN
    bool setFourDigitPin(const QString &hash) const;
    bool clearFourDigitPassword() const; // stores the empty text

    QStringList pinnedChequeGroups() const;
    bool setPinnedChequeGroups(const QStringList &value) const;
    QStringList pinnedFactorGroups() const;
    bool setPinnedFactorGroups(const QStringList &value) const;

    // Grid layouts. The default is built from the application window's width in logical pixels
    // and reaches the store only at the first read of an absent or empty key.
    QString getChequeColumnsOrder(double windowWidth) const;
    bool setChequeColumnOrder(const QString &json) const;
    QString getFactorColumnsOrder(double windowWidth) const;
    bool setFactorColumnOrder(const QString &json) const;
    static nlohmann::ordered_json chequeGridDefaultOrders(double windowWidth);
    static nlohmann::ordered_json factorGridDefaultOrders(double windowWidth);

    bool doNotShowPrintSetting() const;
    bool setShowPrintSetting(bool doNotShow) const;
    QString printPaper() const;
    bool setPrintPaperType(const QString &value) const;
    QString printFont() const;
    bool setPrintFont(const QString &value) const;
    QString printFontSize() const; // "small", "medium" or "large"; anything else reads as "medium"
    bool setPrintFontSize(const QString &wireName) const;
    qint64 profileId() const;
    bool setProfileId(qint64 value) const;
    QString templatesBuildNumber() const;
    bool setTemplatesBuildNumber(const QString &value) const;

    bool isAutoBackup() const;
    bool setAutoBackup(bool value) const;
    qint64 backupPeriod() const; // 1, 7 or 30 days; any other stored value reads as 1
    bool setBackupPeriod(qint64 days) const;
    qint64 backupMaxFile() const; // stored count, default 5
    bool setBackupMaxFile(qint64 count) const;
    qint64 lastBackupDate() const; // epoch ms under "lasBackupDate"
    bool setLastBackupDate(qint64 epochMs) const;

    bool setGoogleDriveConnected(bool value) const;
    QString userEmail() const;
    bool setUserEmail(const QString &value) const;
    QString authToken() const;
    qint64 newNotificationsCount() const;
    bool setNewNotificationsCount(qint64 value) const;
    QString firebaseToken() const;
    bool setFirebaseToken(const QString &value) const;
    QString clientId() const; // a v4 UUID fixed by the first read
    bool setClientId(const QString &value) const;
    bool oldAppDataMigrationDone() const;
    bool setOldAppDataMigrationDone() const; // stores true
    bool setHasOldAppDataToMigrate(bool value) const;
    bool setWorkspaceMigrationDone() const; // stores true
    bool setPrefsMigrated() const;          // stores true
    QString userPhoneNumber() const;
    bool setAppVersion(const QString &value) const;
    QString appVersion() const; // the version whose what's-new sheet was last shown; "" when none

    // Keys kept outside the accessor set: never prefixed, never scoped.
    static std::optional<QString> colorTagLabel(const QString &hexColor);
    static bool setColorTagLabel(const QString &hexColor, const QString &label);
    static bool removeColorTagLabel(const QString &hexColor);
    static int typeDatePicker(); // 1 when absent; nothing stored
    static bool setTypeDatePicker(int tab);
    QString reportTitleForTemplate(const QString &templateId) const;
    bool setReportTitleForTemplate(const QString &templateId, const QString &title) const;

private:
    QString k(const QString &key) const { return _getFieldName(key); }
    template <typename T>
    QString k(const PreferenceKey<T> &p) const { return _getFieldName(p.text()); }
    template <typename T>
    QString ws(const PreferenceKey<T> &p) const { return workspaceScopedKey(_getFieldName(p.text())); }
    // Typed reads (storing the default when absent) and writes of one declared key, under the key
    // already formed.
    bool read(const QString &key, const PreferenceKey<bool> &p) const { return _prefs.getPrefBool(key, p.fallback); }
    qint64 read(const QString &key, const PreferenceKey<qint64> &p) const { return _prefs.getPrefInt(key, p.fallback); }
    QString read(const QString &key, const PreferenceKey<QString> &p) const { return _prefs.getPref(key, p.fallback); }
    QStringList read(const QString &key, const PreferenceKey<QStringList> &p) const
    {
        return _prefs.getPrefListString(key, p.fallback);
    }
    template <typename T>
    auto get(const PreferenceKey<T> &p) const { return read(k(p), p); }
    template <typename T>
    auto getWs(const PreferenceKey<T> &p) const { return read(ws(p), p); }
    bool write(const QString &key, bool v) const { return _prefs.savePrefBool(key, v); }
    bool write(const QString &key, qint64 v) const { return _prefs.savePrefInt(key, v); }
    bool write(const QString &key, const QString &v) const { return _prefs.savePref(key, v); }
    bool write(const QString &key, const QStringList &v) const { return _prefs.savePrefStringList(key, v); }
    bool put(const PreferenceKey<bool> &p, bool v) const { return write(k(p), v); }
    bool put(const PreferenceKey<qint64> &p, qint64 v) const { return write(k(p), v); }
    bool put(const PreferenceKey<QString> &p, const QString &v) const { return write(k(p), v); }
    bool put(const PreferenceKey<QStringList> &p, const QStringList &v) const { return write(k(p), v); }
    KorvelPreference _prefs;
};

} // namespace korvel
