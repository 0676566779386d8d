#pragma once
// The table of the stored settings: each key's text and default, declared once.
#include <QString>
#include <QStringList>

namespace korvel {

// Every stored setting of the accessor set, declared once: its accessor name, stored type, key
// text (before the development prefix and the workspace scope are applied) and default. The
// accessors of Korveltems, and the live copies of KorvelGlobal that go through them, take key
// and default from here and nowhere else.
#define KORVEL_PREFERENCE_KEYS(X)                                                                          \
    X(bool, DevModeForApisIsEnable, "DevModeForApisIsEnable_release", false) /* never prefixed */          \
    X(QString, DevAppSourceOverride, "DevAppSourceOverride", QString())                                    \
    X(bool, isOnDeveloperMode, "isOnDeveloperMode", false)                                                 \
    X(bool, liveLogConsoleEnabled, "liveLogConsoleEnabled", false)                                         \
    X(bool, useReporterDebugSilentMode, "useReporterDebugSilentMode", true)                                \
    X(bool, useReporterReleaseSilentMode, "useReporterReleaseSilentMode", true)                            \
    X(QString, appLocale, "appLocale", QStringLiteral("fa"))                                               \
    X(qint64, themeMode, "themeMode", 0) /* absent or invalid: derived from "isUsingLightTheme" */         \
    X(bool, isWindowsMaximized, "isWindowsMaximized", false)                                               \
    X(qint64, windowWidth, "windowWidth", 0)                                                               \
    X(qint64, windowHeight, "windowHeight", 0)                                                             \
    X(bool, hasSeenIntro, "hasSeenIntro", false)                                                           \
    X(QString, workspaceRegistryJson, "workspaceRegistryJson", QString())                                  \
    X(qint64, syncLastSyncedAtMs, "syncLastSyncedAtMs", 0) /* workspace-scoped */                          \
    X(QString, syncRunHistoryJson, "syncRunHistoryJson", QString()) /* workspace-scoped */                 \
    X(bool, isSampleDataInserted, "isSampleDataInsert", false) /* workspace-scoped */                      \
    X(QString, autoSyncMode, "autoSyncMode", QString())                                                    \
    X(bool, syncOnLowBattery, "syncOnLowBattery", false)                                                   \
    X(bool, syncWifiOnly, "syncWifiOnly", false)                                                           \
    X(bool, vibrateAfterAutoSync, "vibrateAfterAutoSync", false)                                           \
    X(QString, SyncClientDate, "SyncClientDate", QStringLiteral("[]"))                                     \
    X(double, defaultInterest, "defaultInterest", 4.0)                                                     \
    X(bool, plusInterest, "plusInterest", true)                                                            \
    X(qint64, defaultCurrency, "defaultCurrency", 0)                                                       \
    X(qint64, defaultRoundType, "defaultRoundType", 1)                                                     \
    X(qint64, defaultSettlementPeriod, "defaultSettlementPeriod", 30)                                      \
    X(QString, defaultSettlementEnum, "defaultSettlementEnum", QStringLiteral("daily"))                    \
    X(bool, isFactorRaas30Days, "isFactorRaas30Days", false)                                               \
    X(bool, isAutoCalculatorAndCalendar, "isAutoCalculatorAndCalendar", true)                              \
    X(bool, isAddSignature, "isAddSignature", false)                                                       \
    X(bool, isPinActive, "isPinActive", false)                                                             \
    X(QString, pinCode, "pinCode", QString())                                                              \
    X(QString, fourDigitPassword, "fourDigitPin", QString())                                               \
    X(QStringList, pinnedChequeGroups, "pinnedChequeGroups", QStringList())                                \
    X(QStringList, pinnedFactorGroups, "pinnedFactorGroups", QStringList())                                \
    X(bool, doNotShowPrintSetting, "doNotShowPrintSetting", false)                                         \
    X(QString, printPaper, "printPaperType", QStringLiteral("a4"))                                         \
    X(QString, printFont, "fontType", QStringLiteral("iransans"))                                          \
    X(QString, printFontSize, "fontSize", QStringLiteral("medium"))                                        \
    X(qint64, profileId, "profileId", 0)                                                                   \
    X(QString, templatesBuildNumber, "templatesBuildNumber", QString())                                    \
    X(bool, isAutoBackup, "isAutoBackup", false)                                                           \
    X(qint64, backupPeriod, "backupPeriod", 1)                                                             \
    X(qint64, backupMaxFile, "backupMaxFile", 5)                                                           \
    X(qint64, lastBackupDate, "lasBackupDate", 0)                                                          \
    X(bool, isGoogleDriveConnected, "isGoogleDriveConnected", false)                                       \
    X(QString, userEmail, "userEmail", QString())                                                          \
    X(QString, authToken, "payment-auth-token-key", QStringLiteral("null"))                                \
    X(qint64, newNotificationsCount, "newNotificationsCount", 0)                                           \
    X(QString, firebaseToken, "firebaseToken", QString())                                                  \
    X(bool, oldAppDataMigrationDone, "oldAppDataMigrationDone", false)                                     \
    X(bool, hasOldAppDataToMigrate, "hasOldAppDataToMigrate", false)                                       \
    X(bool, workspaceMigrationDone, "workspaceMigrationDone", false)                                       \
    X(bool, isPrefsMigrated, "isPrefsMigrated", false)                                                     \
    X(QString, userPhoneNumber, "userPhoneNumber", QString())                                              \
    X(QString, appVersion, "appVersion", QString())                                                        \
    X(qint64, lockFailedAttempts, "lockFailedAttempts", 0) /* read without storing the default */         \
    X(qint64, lockRetryAt, "lockRetryAt", 0) /* epoch ms; read without storing the default */

// Keys with no fixed default (X(name, "key text")): the backend addresses from the deployment
// settings, the device id, the grid layouts from the window width, the workspace id (none), the
// older theme flag (read only), the date picker's tab (kept outside the accessor set, never
// prefixed; 1 when absent) and the deployment settings (never prefixed, no built-in value). The
// colour tags' labels stand under their hex colours.
#define KORVEL_PREFERENCE_COMPUTED_KEYS(X)                                                                 \
    X(korvelBaseUrl, "korvelBaseUrl")                                                                      \
    X(storyBaseUrl, "storyBaseUrl")                                                                        \
    X(clientId, "clientId")                                                                                \
    X(chequeColumnsOrder, "chequeColumnsOrder")                                                            \
    X(factorColumnsOrder, "factorColumnsOrder")                                                            \
    X(currentWorkspaceId, "currentWorkspaceId")                                                            \
    X(isUsingLightTheme, "isUsingLightTheme")                                                              \
    X(typeDatePicker, "typeDatePicker")                                                                    \
    X(backendBaseUrlProduction, "backendBaseUrl.production")                                               \
    X(backendBaseUrlDevelopment, "backendBaseUrl.development")                                             \
    X(backendApiKeyProduction, "backendApiKey.production")                                                 \
    X(backendApiKeyDevelopment, "backendApiKey.development")                                               \
    X(logArchivePassword, "logArchivePassword")

template <typename T>
struct PreferenceKey {
    const char *key;
    T fallback;
    QString text() const { return QString::fromLatin1(key); }
};

namespace preference_keys {
#define KORVEL_PREFERENCE_KEY_CONSTANT(Type, name, text, def) inline const PreferenceKey<Type> name{text, def};
KORVEL_PREFERENCE_KEYS(KORVEL_PREFERENCE_KEY_CONSTANT)
#undef KORVEL_PREFERENCE_KEY_CONSTANT
#define KORVEL_PREFERENCE_COMPUTED_KEY_CONSTANT(name, text) inline constexpr const char name[] = text;
KORVEL_PREFERENCE_COMPUTED_KEYS(KORVEL_PREFERENCE_COMPUTED_KEY_CONSTANT)
#undef KORVEL_PREFERENCE_COMPUTED_KEY_CONSTANT

// Every key text of both tables, in table order; a text listed twice is a setting declared twice.
QStringList allKeyTexts();
} // namespace preference_keys

} // namespace korvel
