#include "preferences/korveltems.h"

#include <nlohmann/json.hpp>

#include <QGuiApplication>
#include <QPalette>
#include <QUuid>
#include <cmath>

#include "preferences/preference_listeners.h"

namespace korvel {

namespace {

const QString kDevModeKey = QStringLiteral("DevModeForApisIsEnable_release");

std::function<bool()> &brightnessProvider()
{
    static std::function<bool()> provider;
    return provider;
}

struct GridColumn {
    const char *id;
    double fraction;
};

nlohmann::ordered_json gridLayout(std::initializer_list<GridColumn> columns, double windowWidth)
{
    nlohmann::ordered_json layout = nlohmann::ordered_json::object();
    int order = 0;
    for (const GridColumn &c : columns) {
        nlohmann::ordered_json col = nlohmann::ordered_json::object();
        col["order"] = order++;
        // Rounded to a hundredth of a pixel so 0.09 * 1000 is stored as 90, not 90.00000000000001.
        col["width"] = std::round(c.fraction * windowWidth * 100.0) / 100.0;
        col["isHidden"] = false;
        col["froze"] = "none";
        layout[c.id] = std::move(col);
    }
    return layout;
}

QString jsonText(const nlohmann::ordered_json &j) { return QString::fromStdString(j.dump()); }

} // namespace

// ---- key forming ----

QString Korveltems::_getFieldName(const QString &key)
{
    if (key == kDevModeKey || !developmentBackendSelected())
        return key;
    return QStringLiteral("dev_") + key;
}

QString Korveltems::workspaceScopedKey(const QString &formedKey)
{
    const std::optional<QString> id = currentWorkspaceId();
    return (id ? *id : QStringLiteral("no-workspace")) + QStringLiteral("::") + formedKey;
}

std::optional<QString> Korveltems::currentWorkspaceId()
{
    const auto v = KorvelPreference::store().getString(_getFieldName(QStringLiteral("currentWorkspaceId")));
    if (!v || v->isEmpty())
        return std::nullopt;
    return v;
}

bool Korveltems::setCurrentWorkspaceId(const QString &id)
{
    const QString key = _getFieldName(QStringLiteral("currentWorkspaceId"));
    if (id.isEmpty())
        return KorvelPreference::store().remove(key);
    return KorvelPreference::store().setString(key, id);
}

// ---- backend ----

bool Korveltems::DevModeForApisIsEnable() const { return _prefs.getPrefBool(kDevModeKey, false); }

bool Korveltems::setDevModeForApisIsEnable(bool value) const
{
    // The live flag first, so keys formed from here on already use the new set.
    if (const auto &changed = PreferenceListeners::installed().devModeChanged)
        changed(value);
    return _prefs.savePrefBool(kDevModeKey, value);
}

bool Korveltems::developmentBackendSelected()
{
    // Read from the store itself: the live copy above mirrors it, and a value of the wrong type
    // selects the production backend as the live copy does.
    try {
        return KorvelPreference::store().getBool(kDevModeKey).value_or(false);
    } catch (const std::exception &) {
        return false;
    }
}

QString Korveltems::backendSetting(const QString &key)
{
    try {
        return KorvelPreference::store().getString(key).value_or(QString());
    } catch (const std::exception &) {
        return QString();
    }
}

QString Korveltems::backendBaseUrlFor(bool development)
{
    return backendSetting(development ? QStringLiteral("backendBaseUrl.development") : QStringLiteral("backendBaseUrl.production"));
}

QString Korveltems::backendApiKeyFor(bool development)
{
    return backendSetting(development ? QStringLiteral("backendApiKey.development") : QStringLiteral("backendApiKey.production"));
}

QString Korveltems::korvelBaseUrl() const { return _prefs.getPref(k("korvelBaseUrl"), backendBaseUrlFor(developmentBackendSelected())); }
bool Korveltems::setKorvelBaseUrl(const QString &value) const
{
    if (const auto &changed = PreferenceListeners::installed().korvelBaseUrlChanged)
        changed(value);
    return _prefs.savePref(k("korvelBaseUrl"), value);
}
QString Korveltems::storyBaseUrl() const { return _prefs.getPref(k("storyBaseUrl"), backendBaseUrlFor(developmentBackendSelected())); }
bool Korveltems::setStoryBaseUrl(const QString &value) const
{
    if (const auto &changed = PreferenceListeners::installed().storyBaseUrlChanged)
        changed(value);
    return _prefs.savePref(k("storyBaseUrl"), value);
}

QString Korveltems::DevAppSourceOverride() const { return _prefs.getPref(k("DevAppSourceOverride")); }
bool Korveltems::isOnDeveloperMode() const { return _prefs.getPrefBool(k("isOnDeveloperMode"), false); }
bool Korveltems::setOnDeveloperMode() const { return _prefs.savePrefBool(k("isOnDeveloperMode"), true); }
bool Korveltems::liveLogConsoleEnabled() const { return _prefs.getPrefBool(k("liveLogConsoleEnabled"), false); }
bool Korveltems::useReporterDebugSilentMode() const { return _prefs.getPrefBool(k("useReporterDebugSilentMode"), true); }
bool Korveltems::setUseReporterDebugSilentMode(bool v) const { return _prefs.savePrefBool(k("useReporterDebugSilentMode"), v); }
bool Korveltems::useReporterReleaseSilentMode() const { return _prefs.getPrefBool(k("useReporterReleaseSilentMode"), true); }
bool Korveltems::setUseReporterReleaseSilentMode(bool v) const { return _prefs.savePrefBool(k("useReporterReleaseSilentMode"), v); }

// ---- look ----

QString Korveltems::appLocale() const { return _prefs.getPref(k("appLocale"), QStringLiteral("fa")); }
bool Korveltems::setAppLocale(const QString &v) const { return _prefs.savePref(k("appLocale"), v); }

void Korveltems::setPlatformBrightnessIsLight(std::function<bool()> provider) { brightnessProvider() = std::move(provider); }

bool Korveltems::platformBrightnessIsLight()
{
    if (brightnessProvider())
        return brightnessProvider()();
    if (!qGuiApp)
        return true;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() >= 128;
}

int Korveltems::themeMode() const
{
    const QString key = k(QStringLiteral("themeMode"));
    if (const auto stored = KorvelPreference::store().getInt(key); stored && *stored >= 0 && *stored <= 2)
        return int(*stored);
    int mode = 0;
    if (const auto light = KorvelPreference::store().getBool(k(QStringLiteral("isUsingLightTheme")))) {
        if (*light != platformBrightnessIsLight())
            mode = *light ? 1 : 2;
    }
    _prefs.savePrefInt(key, mode);
    return mode;
}

bool Korveltems::setThemeMode(int mode) const { return _prefs.savePrefInt(k("themeMode"), mode); }

bool Korveltems::isWindowsMaximized() const { return _prefs.getPrefBool(k("isWindowsMaximized"), false); }
bool Korveltems::setWindowsMaximized(bool v) const { return _prefs.savePrefBool(k("isWindowsMaximized"), v); }

std::optional<QSize> Korveltems::windowSize() const
{
    const qint64 w = _prefs.getPrefInt(k("windowWidth"), 0);
    const qint64 h = _prefs.getPrefInt(k("windowHeight"), 0);
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000)
        return std::nullopt;
    return QSize(int(w), int(h));
}

bool Korveltems::setWindowSize(QSize size) const
{
    const bool width = _prefs.savePrefInt(k("windowWidth"), size.width());
    return _prefs.savePrefInt(k("windowHeight"), size.height()) && width;
}
bool Korveltems::hasSeenIntro() const { return _prefs.getPrefBool(k("hasSeenIntro"), false); }
bool Korveltems::setHasSeenIntro() const { return _prefs.savePrefBool(k("hasSeenIntro"), true); }

// ---- workspaces and sync ----

QString Korveltems::workspaceRegistryJson() const { return _prefs.getPref(k("workspaceRegistryJson")); }
bool Korveltems::setWorkspaceRegistryJson(const QString &v) const { return _prefs.savePref(k("workspaceRegistryJson"), v); }

qint64 Korveltems::syncLastSyncedAtMs() const { return _prefs.getPrefInt(ws("syncLastSyncedAtMs"), 0); }
bool Korveltems::setSyncLastSyncedAtMs(qint64 v) const { return _prefs.savePrefInt(ws("syncLastSyncedAtMs"), v); }
QString Korveltems::syncRunHistoryJson() const { return _prefs.getPref(ws("syncRunHistoryJson")); }
bool Korveltems::setSyncRunHistoryJson(const QString &v) const { return _prefs.savePref(ws("syncRunHistoryJson"), v); }
bool Korveltems::isSampleDataInserted() const { return _prefs.getPrefBool(ws("isSampleDataInsert"), false); }
bool Korveltems::setSampleDataInserted() const { return _prefs.savePrefBool(ws("isSampleDataInsert"), true); }

QString Korveltems::autoSyncMode() const { return _prefs.getPref(k("autoSyncMode")); }
bool Korveltems::setAutoSyncMode(const QString &v) const { return _prefs.savePref(k("autoSyncMode"), v); }
bool Korveltems::syncOnLowBattery() const { return _prefs.getPrefBool(k("syncOnLowBattery"), false); }
bool Korveltems::syncWifiOnly() const { return _prefs.getPrefBool(k("syncWifiOnly"), false); }
bool Korveltems::vibrateAfterAutoSync() const { return _prefs.getPrefBool(k("vibrateAfterAutoSync"), false); }

std::vector<QMap<QString, QString>> Korveltems::SyncClientDate() const
{
    const QString text = _prefs.getPref(k("SyncClientDate"), QStringLiteral("[]"));
    // Throws nlohmann's parse or type error on a malformed value, as the callers expect.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text.toStdString());
    if (!parsed.is_array())
        throw PreferenceTypeError("SyncClientDate is not a JSON array");
    std::vector<QMap<QString, QString>> out;
    for (const auto &entry : parsed) {
        if (!entry.is_object())
            throw PreferenceTypeError("SyncClientDate holds an element that is not an object");
        QMap<QString, QString> m;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (!it.value().is_string())
                throw PreferenceTypeError("SyncClientDate holds a value that is not a text");
            m.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
        }
        out.push_back(std::move(m));
    }
    return out;
}

bool Korveltems::setSyncClientDate(const std::vector<QMap<QString, QString>> &value) const
{
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const auto &m : value) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (auto it = m.begin(); it != m.end(); ++it)
            o[it.key().toStdString()] = it.value().toStdString();
        arr.push_back(std::move(o));
    }
    return _prefs.savePref(k("SyncClientDate"), jsonText(arr));
}

// ---- calculation defaults ----

double Korveltems::defaultInterest() const { return _prefs.getPrefDouble(k("defaultInterest")); }
bool Korveltems::setDefaultInterest(double v) const { return _prefs.savePrefDouble(k("defaultInterest"), v); }
bool Korveltems::plusInterest() const { return _prefs.getPrefBool(k("plusInterest"), true); }
bool Korveltems::setPlusInterest(bool v) const { return _prefs.savePrefBool(k("plusInterest"), v); }
qint64 Korveltems::defaultCurrency() const { return _prefs.getPrefInt(k("defaultCurrency"), 0); }
bool Korveltems::setDefaultCurrency(qint64 v) const { return _prefs.savePrefInt(k("defaultCurrency"), v); }
qint64 Korveltems::defaultRoundType() const { return _prefs.getPrefInt(k("defaultRoundType"), 1); }
bool Korveltems::setDefaultRoundType(qint64 code) const { return _prefs.savePrefInt(k("defaultRoundType"), code); }
qint64 Korveltems::defaultSettlementPeriod() const { return _prefs.getPrefInt(k("defaultSettlementPeriod"), 30); }
bool Korveltems::setDefaultSettlementPeriod(qint64 v) const { return _prefs.savePrefInt(k("defaultSettlementPeriod"), v); }
QString Korveltems::defaultSettlementEnum() const { return _prefs.getPref(k("defaultSettlementEnum"), QStringLiteral("daily")); }
bool Korveltems::setDefaultSettlementEnum(const QString &v) const { return _prefs.savePref(k("defaultSettlementEnum"), v); }
bool Korveltems::isFactorRaas30Days() const { return _prefs.getPrefBool(k("isFactorRaas30Days"), false); }
bool Korveltems::setFactorRaas30Days(bool v) const { return _prefs.savePrefBool(k("isFactorRaas30Days"), v); }
bool Korveltems::isAutoCalculatorAndCalendar() const { return _prefs.getPrefBool(k("isAutoCalculatorAndCalendar"), true); }
bool Korveltems::setAutoCalculatorAndCalendar(bool v) const { return _prefs.savePrefBool(k("isAutoCalculatorAndCalendar"), v); }
bool Korveltems::isAddSignature() const { return _prefs.getPrefBool(k("isAddSignature"), false); }
bool Korveltems::setAddSignature(bool v) const { return _prefs.savePrefBool(k("isAddSignature"), v); }

// ---- lock ----

bool Korveltems::isPinActive() const { return _prefs.getPrefBool(k("isPinActive"), false); }
bool Korveltems::setPinActive(bool v) const { return _prefs.savePrefBool(k("isPinActive"), v); }
QString Korveltems::pinCode() const { return _prefs.getPref(k("pinCode")); }
bool Korveltems::setPinCode(const QString &v) const { return _prefs.savePref(k("pinCode"), v); }
QString Korveltems::fourDigitPassword() const { return _prefs.getPref(k("fourDigitPin")); }
bool Korveltems::setFourDigitPin(const QString &v) const { return _prefs.savePref(k("fourDigitPin"), v); }
bool Korveltems::clearFourDigitPassword() const { return _prefs.savePref(k("fourDigitPin"), QString()); }

// ---- lists and grids ----

QStringList Korveltems::pinnedChequeGroups() const { return _prefs.getPrefListString(k("pinnedChequeGroups"), {}); }
bool Korveltems::setPinnedChequeGroups(const QStringList &v) const { return _prefs.savePrefStringList(k("pinnedChequeGroups"), v); }
QStringList Korveltems::pinnedFactorGroups() const { return _prefs.getPrefListString(k("pinnedFactorGroups"), {}); }
bool Korveltems::setPinnedFactorGroups(const QStringList &v) const { return _prefs.savePrefStringList(k("pinnedFactorGroups"), v); }

nlohmann::ordered_json Korveltems::chequeGridDefaultOrders(double w)
{
    return gridLayout({{"number", 0.09}, {"title", 0.25}, {"payee", 0.13}, {"offset", 0.14}, {"count", 0.14},
                       {"interest", 0.30}, {"raas", 0.13}, {"sum", 0.15}, {"actions", 0.13}},
                      w);
}

nlohmann::ordered_json Korveltems::factorGridDefaultOrders(double w)
{
    return gridLayout({{"number", 0.09}, {"title", 0.35}, {"payee", 0.20}, {"count", 0.13}, {"raas", 0.15},
                       {"sum", 0.15}, {"actions", 0.13}},
                      w);
}

QString Korveltems::getChequeColumnsOrder(double w) const
{
    return _prefs.getPref(k("chequeColumnsOrder"), jsonText(chequeGridDefaultOrders(w)));
}
bool Korveltems::setChequeColumnOrder(const QString &v) const { return _prefs.savePref(k("chequeColumnsOrder"), v); }
QString Korveltems::getFactorColumnsOrder(double w) const
{
    return _prefs.getPref(k("factorColumnsOrder"), jsonText(factorGridDefaultOrders(w)));
}
bool Korveltems::setFactorColumnOrder(const QString &v) const { return _prefs.savePref(k("factorColumnsOrder"), v); }

// ---- printing ----

bool Korveltems::doNotShowPrintSetting() const { return _prefs.getPrefBool(k("doNotShowPrintSetting"), false); }
bool Korveltems::setShowPrintSetting(bool doNotShow) const { return _prefs.savePrefBool(k("doNotShowPrintSetting"), doNotShow); }
QString Korveltems::printPaper() const { return _prefs.getPref(k("printPaperType"), QStringLiteral("a4")); }
bool Korveltems::setPrintPaperType(const QString &v) const { return _prefs.savePref(k("printPaperType"), v); }
QString Korveltems::printFont() const { return _prefs.getPref(k("fontType"), QStringLiteral("iransans")); }
bool Korveltems::setPrintFont(const QString &v) const { return _prefs.savePref(k("fontType"), v); }
QString Korveltems::printFontSize() const
{
    const QString v = _prefs.getPref(k("fontSize"), QStringLiteral("medium"));
    return (v == QLatin1String("small") || v == QLatin1String("large")) ? v : QStringLiteral("medium");
}
bool Korveltems::setPrintFontSize(const QString &v) const { return _prefs.savePref(k("fontSize"), v); }
qint64 Korveltems::profileId() const { return _prefs.getPrefInt(k("profileId"), 0); }
bool Korveltems::setProfileId(qint64 v) const { return _prefs.savePrefInt(k("profileId"), v); }
QString Korveltems::templatesBuildNumber() const { return _prefs.getPref(k("templatesBuildNumber")); }
bool Korveltems::setTemplatesBuildNumber(const QString &v) const { return _prefs.savePref(k("templatesBuildNumber"), v); }

// ---- backup ----

bool Korveltems::isAutoBackup() const { return _prefs.getPrefBool(k("isAutoBackup"), false); }
bool Korveltems::setAutoBackup(bool v) const { return _prefs.savePrefBool(k("isAutoBackup"), v); }
qint64 Korveltems::backupPeriod() const
{
    const qint64 days = _prefs.getPrefInt(k("backupPeriod"), 1);
    return (days == 7 || days == 30) ? days : 1;
}
bool Korveltems::setBackupPeriod(qint64 days) const { return _prefs.savePrefInt(k("backupPeriod"), days); }
qint64 Korveltems::backupMaxFile() const { return _prefs.getPrefInt(k("backupMaxFile"), 5); }
bool Korveltems::setBackupMaxFile(qint64 v) const { return _prefs.savePrefInt(k("backupMaxFile"), v); }
qint64 Korveltems::lastBackupDate() const { return _prefs.getPrefInt(k("lasBackupDate"), 0); }
bool Korveltems::setLastBackupDate(qint64 v) const { return _prefs.savePrefInt(k("lasBackupDate"), v); }

// ---- account, notifications, migration ----

bool Korveltems::setGoogleDriveConnected(bool v) const { return _prefs.savePrefBool(k("isGoogleDriveConnected"), v); }
QString Korveltems::userEmail() const { return _prefs.getPref(k("userEmail")); }
bool Korveltems::setUserEmail(const QString &v) const { return _prefs.savePref(k("userEmail"), v); }
QString Korveltems::authToken() const { return _prefs.getPref(k("payment-auth-token-key"), QStringLiteral("null")); }
qint64 Korveltems::newNotificationsCount() const { return _prefs.getPrefInt(k("newNotificationsCount"), 0); }
bool Korveltems::setNewNotificationsCount(qint64 v) const { return _prefs.savePrefInt(k("newNotificationsCount"), v); }
QString Korveltems::firebaseToken() const { return _prefs.getPref(k("firebaseToken")); }
bool Korveltems::setFirebaseToken(const QString &v) const { return _prefs.savePref(k("firebaseToken"), v); }
QString Korveltems::clientId() const
{
    return _prefs.getPref(k("clientId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
}
bool Korveltems::setClientId(const QString &v) const { return _prefs.savePref(k("clientId"), v); }
bool Korveltems::oldAppDataMigrationDone() const { return _prefs.getPrefBool(k("oldAppDataMigrationDone"), false); }
bool Korveltems::setOldAppDataMigrationDone() const { return _prefs.savePrefBool(k("oldAppDataMigrationDone"), true); }
bool Korveltems::setHasOldAppDataToMigrate(bool v) const { return _prefs.savePrefBool(k("hasOldAppDataToMigrate"), v); }
bool Korveltems::setWorkspaceMigrationDone() const { return _prefs.savePrefBool(k("workspaceMigrationDone"), true); }
bool Korveltems::setPrefsMigrated() const { return _prefs.savePrefBool(k("isPrefsMigrated"), true); }
QString Korveltems::userPhoneNumber() const { return _prefs.getPref(k("userPhoneNumber")); }
bool Korveltems::setAppVersion(const QString &v) const { return _prefs.savePref(k("appVersion"), v); }
QString Korveltems::appVersion() const { return _prefs.getPref(k("appVersion")); }

// ---- keys outside the accessor set ----

std::optional<QString> Korveltems::colorTagLabel(const QString &hex) { return KorvelPreference::store().getString(hex); }
bool Korveltems::setColorTagLabel(const QString &hex, const QString &label) { return KorvelPreference::store().setString(hex, label); }
bool Korveltems::removeColorTagLabel(const QString &hex) { return KorvelPreference::store().remove(hex); }
int Korveltems::typeDatePicker()
{
    const auto v = KorvelPreference::store().getInt(QStringLiteral("typeDatePicker"));
    return v ? int(*v) : 1;
}
bool Korveltems::setTypeDatePicker(int tab) { return KorvelPreference::store().setInt(QStringLiteral("typeDatePicker"), tab); }
QString Korveltems::reportTitleForTemplate(const QString &id) const { return _prefs.getPref(id); }
bool Korveltems::setReportTitleForTemplate(const QString &id, const QString &title) const
{
    if (title.isEmpty())
        return true;
    return _prefs.savePref(id, title);
}

} // namespace korvel
