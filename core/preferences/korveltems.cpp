/*
 * Implements the named accessor set over the preferences store. Keys are formed by _getFieldName,
 * which adds a dev_ prefix while the development backend is selected; workspaceScopedKey can add
 * the current workspace id in front. Values are read with a default and written through
 * KorvelPreference or straight through the store. A few setters notify the installed listeners
 * before they write, so observers see the new value first. Backend URLs fall back to per-backend
 * settings, the theme mode is derived once from an older light-theme flag, and default grid column
 * layouts are built as JSON from width fractions.
 */
#include "preferences/korveltems.h"

#include <nlohmann/json.hpp>

#include <QGuiApplication>
#include <QPalette>
#include <QUuid>
#include <cmath>

#include "preferences/preference_listeners.h"

namespace korvel {

namespace {

namespace keys = preference_keys;

// The dev-mode flag's key, used both to read the flag and as the one key _getFieldName never
// prefixes.
QString devModeKey() { return keys::DevModeForApisIsEnable.text(); }

std::function<bool()> &brightnessProvider()
{
    // An empty function means no override is installed, and platformBrightnessIsLight falls back
    // to the application palette.
    static std::function<bool()> provider;
    return provider;
}

// One default grid column: its id and its share of the window width.
struct GridColumn {
    const char *id;
    double fraction;
};

// The result is an object keyed by column id, with an explicit order field matching the list
// order. For example, {number, 0.09} at width 1000 becomes "number":
// {"order":0,"width":90,"isHidden":false,"froze":"none"}.
nlohmann::ordered_json gridLayout(std::initializer_list<GridColumn> columns, double windowWidth)
{
    // ordered_json keeps insertion order, so the dumped text lists the columns in the given order.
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

// dump() with no indent argument gives compact one-line JSON.
QString jsonText(const nlohmann::ordered_json &j) { return QString::fromStdString(j.dump()); }

} // namespace

// ---- key forming ----

QString Korveltems::_getFieldName(const QString &key)
{
    // The dev-mode key is exempt because choosing the prefix reads that very key. For example,
    // "appLocale" becomes "dev_appLocale" only while the development backend is selected.
    if (key == devModeKey() || !developmentBackendSelected())
        return key;
    return QStringLiteral("dev_") + key;
}

QString Korveltems::workspaceScopedKey(const QString &formedKey)
{
    const std::optional<QString> id = currentWorkspaceId();
    // With no current workspace the key lands under the shared "no-workspace" prefix, as in
    // "no-workspace::x". Once the id "w1" is set, the same call gives "w1::x", and values saved
    // before are no longer seen.
    return (id ? *id : QStringLiteral("no-workspace")) + QStringLiteral("::") + formedKey;
}

std::optional<QString> Korveltems::currentWorkspaceId()
{
    // The current-workspace key goes through the dev prefix rule but never the workspace prefix,
    // so the development and production backends each keep their own current workspace.
    const auto v = KorvelPreference::store().getString(_getFieldName(QLatin1String(keys::currentWorkspaceId)));
    // A stored empty id counts as no workspace, the same as an absent key.
    if (!v || v->isEmpty())
        return std::nullopt;
    return v;
}

bool Korveltems::setCurrentWorkspaceId(const QString &id)
{
    const QString key = _getFieldName(QLatin1String(keys::currentWorkspaceId));
    // An empty id removes the key instead of storing empty text, so currentWorkspaceId then
    // reports none.
    if (id.isEmpty())
        return KorvelPreference::store().remove(key);
    return KorvelPreference::store().setString(key, id);
}

// ---- backend ----

bool Korveltems::DevModeForApisIsEnable() const { return read(devModeKey(), keys::DevModeForApisIsEnable); }

bool Korveltems::setDevModeForApisIsEnable(bool value) const
{
    // The live flag first, so keys formed from here on already use the new set.
    if (const auto &changed = PreferenceListeners::installed().devModeChanged)
        changed(value);
    return storeDevModeForApisIsEnable(value);
}

// Writes only the stored flag and notifies no listener, unlike setDevModeForApisIsEnable.
bool Korveltems::storeDevModeForApisIsEnable(bool value) const { return write(devModeKey(), value); }

bool Korveltems::developmentBackendSelected()
{
    // Read from the store itself: the live copy above mirrors it, and a value of the wrong type
    // selects the production backend as the live copy does.
    try {
        // An absent flag selects the production backend. Any exception from the store is mapped to
        // the same answer by the catch below.
        return KorvelPreference::store().getBool(devModeKey()).value_or(false);
    } catch (const std::exception &) {
        return false;
    }
}

QString Korveltems::backendSetting(const QString &key)
{
    try {
        // The key is used exactly as given, with no dev prefix. A missing value or any exception
        // from the store yields empty text.
        return KorvelPreference::store().getString(key).value_or(QString());
    } catch (const std::exception &) {
        return QString();
    }
}

QString Korveltems::backendBaseUrlFor(bool development)
{
    // The flag picks which of the two per-backend settings is read.
    return backendSetting(QLatin1String(development ? keys::backendBaseUrlDevelopment : keys::backendBaseUrlProduction));
}

QString Korveltems::backendApiKeyFor(bool development)
{
    return backendSetting(QLatin1String(development ? keys::backendApiKeyDevelopment : keys::backendApiKeyProduction));
}

// The fallback is the per-backend URL for the backend selected at the moment of the read. getPref
// stores that default when the key is absent or empty, so the first read fixes the URL for this
// key.
QString Korveltems::korvelBaseUrl() const { return _prefs.getPref(k(QLatin1String(keys::korvelBaseUrl)), backendBaseUrlFor(developmentBackendSelected())); }
bool Korveltems::setKorvelBaseUrl(const QString &value) const
{
    // Listeners hear the new URL before the write, and hear it even if the write then fails.
    if (const auto &changed = PreferenceListeners::installed().korvelBaseUrlChanged)
        changed(value);
    return _prefs.savePref(k(QLatin1String(keys::korvelBaseUrl)), value);
}
QString Korveltems::storyBaseUrl() const { return _prefs.getPref(k(QLatin1String(keys::storyBaseUrl)), backendBaseUrlFor(developmentBackendSelected())); }
bool Korveltems::setStoryBaseUrl(const QString &value) const
{
    if (const auto &changed = PreferenceListeners::installed().storyBaseUrlChanged)
        changed(value);
    return _prefs.savePref(k(QLatin1String(keys::storyBaseUrl)), value);
}

QString Korveltems::DevAppSourceOverride() const { return get(keys::DevAppSourceOverride); }
bool Korveltems::setDevAppSourceOverride(const QString &v) const { return put(keys::DevAppSourceOverride, v); }
bool Korveltems::isOnDeveloperMode() const { return get(keys::isOnDeveloperMode); }
bool Korveltems::setOnDeveloperMode(bool v) const { return put(keys::isOnDeveloperMode, v); }
bool Korveltems::liveLogConsoleEnabled() const { return get(keys::liveLogConsoleEnabled); }
bool Korveltems::setLiveLogConsoleEnabled(bool v) const { return put(keys::liveLogConsoleEnabled, v); }
bool Korveltems::useReporterDebugSilentMode() const { return get(keys::useReporterDebugSilentMode); }
bool Korveltems::setUseReporterDebugSilentMode(bool v) const { return put(keys::useReporterDebugSilentMode, v); }
bool Korveltems::useReporterReleaseSilentMode() const { return get(keys::useReporterReleaseSilentMode); }
bool Korveltems::setUseReporterReleaseSilentMode(bool v) const { return put(keys::useReporterReleaseSilentMode, v); }

// ---- look ----

QString Korveltems::appLocale() const { return get(keys::appLocale); }
bool Korveltems::setAppLocale(const QString &v) const { return put(keys::appLocale, v); }

void Korveltems::setPlatformBrightnessIsLight(std::function<bool()> provider) { brightnessProvider() = std::move(provider); }

bool Korveltems::platformBrightnessIsLight()
{
    // An installed provider takes precedence over everything else.
    if (brightnessProvider())
        return brightnessProvider()();
    // With no QGuiApplication, such as in a headless run, light is assumed.
    if (!qGuiApp)
        return true;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // QColor lightness ranges from 0 to 255, so 128 to 255 counts as light.
    return window.lightness() >= 128;
}

int Korveltems::themeMode() const
{
    const QString key = k(keys::themeMode);
    // Only 0, 1 and 2 are accepted as a stored mode. A missing or out-of-range value falls through
    // and a mode is derived.
    if (const auto stored = KorvelPreference::store().getInt(key); stored && *stored >= 0 && *stored <= 2)
        return int(*stored);
    int mode = 0;
    if (const auto light = KorvelPreference::store().getBool(k(QLatin1String(keys::isUsingLightTheme)))) {
        // Stored light true on a dark platform gives 1, and stored false on a light platform gives
        // 2. A flag that matches the platform, or no flag at all, leaves 0.
        if (*light != platformBrightnessIsLight())
            mode = *light ? 1 : 2;
    }
    // Saving the derived mode means the derivation runs only until a valid mode is stored. The
    // write's result is ignored.
    _prefs.savePrefInt(key, mode);
    return mode;
}

bool Korveltems::setThemeMode(int mode) const { return put(keys::themeMode, qint64(mode)); }

bool Korveltems::isWindowsMaximized() const { return get(keys::isWindowsMaximized); }
bool Korveltems::setWindowsMaximized(bool v) const { return put(keys::isWindowsMaximized, v); }

std::optional<QSize> Korveltems::windowSize() const
{
    const qint64 w = get(keys::windowWidth);
    const qint64 h = get(keys::windowHeight);
    // A side outside 1..100000 means no saved size, and the caller picks its own.
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000)
        return std::nullopt;
    return QSize(int(w), int(h));
}

bool Korveltems::setWindowSize(QSize size) const
{
    const bool width = put(keys::windowWidth, qint64(size.width()));
    // Width is written first, and height is written even when the width write fails. The result is
    // true only if both writes succeeded.
    return put(keys::windowHeight, qint64(size.height())) && width;
}
bool Korveltems::hasSeenIntro() const { return get(keys::hasSeenIntro); }
bool Korveltems::setHasSeenIntro(bool v) const { return put(keys::hasSeenIntro, v); }

// ---- workspaces and sync ----

QString Korveltems::workspaceRegistryJson() const { return get(keys::workspaceRegistryJson); }
bool Korveltems::setWorkspaceRegistryJson(const QString &v) const { return put(keys::workspaceRegistryJson, v); }

qint64 Korveltems::syncLastSyncedAtMs() const { return getWs(keys::syncLastSyncedAtMs); }
bool Korveltems::setSyncLastSyncedAtMs(qint64 v) const { return write(ws(keys::syncLastSyncedAtMs), v); }
QString Korveltems::syncRunHistoryJson() const { return getWs(keys::syncRunHistoryJson); }
bool Korveltems::setSyncRunHistoryJson(const QString &v) const { return write(ws(keys::syncRunHistoryJson), v); }
bool Korveltems::isSampleDataInserted() const { return getWs(keys::isSampleDataInserted); }
// Only true can be stored through this setter; nothing here resets the flag.
bool Korveltems::setSampleDataInserted() const { return write(ws(keys::isSampleDataInserted), true); }

QString Korveltems::autoSyncMode() const { return get(keys::autoSyncMode); }
bool Korveltems::setAutoSyncMode(const QString &v) const { return put(keys::autoSyncMode, v); }
bool Korveltems::syncOnLowBattery() const { return get(keys::syncOnLowBattery); }
bool Korveltems::setSyncOnLowBattery(bool v) const { return put(keys::syncOnLowBattery, v); }
bool Korveltems::syncWifiOnly() const { return get(keys::syncWifiOnly); }
bool Korveltems::setSyncWifiOnly(bool v) const { return put(keys::syncWifiOnly, v); }
bool Korveltems::vibrateAfterAutoSync() const { return get(keys::vibrateAfterAutoSync); }
bool Korveltems::setVibrateAfterAutoSync(bool v) const { return put(keys::vibrateAfterAutoSync, v); }

std::vector<QMap<QString, QString>> Korveltems::SyncClientDate() const
{
    const QString text = get(keys::SyncClientDate);
    // Throws nlohmann's parse or type error on a malformed value, as the callers expect.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text.toStdString());
    // Only an array of objects whose values are all text is accepted. Any other shape throws
    // PreferenceTypeError, so a partly valid value yields no entries at all.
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
    // QMap iterates in key order, so each object's keys are written sorted, and the array keeps
    // the vector's order.
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const auto &m : value) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (auto it = m.begin(); it != m.end(); ++it)
            o[it.key().toStdString()] = it.value().toStdString();
        arr.push_back(std::move(o));
    }
    return put(keys::SyncClientDate, jsonText(arr));
}

// ---- calculation defaults ----

double Korveltems::defaultInterest() const { return _prefs.getPrefDouble(k(keys::defaultInterest)); }
bool Korveltems::setDefaultInterest(double v) const { return _prefs.savePrefDouble(k(keys::defaultInterest), v); }
bool Korveltems::plusInterest() const { return get(keys::plusInterest); }
bool Korveltems::setPlusInterest(bool v) const { return put(keys::plusInterest, v); }
qint64 Korveltems::defaultCurrency() const { return get(keys::defaultCurrency); }
bool Korveltems::setDefaultCurrency(qint64 v) const { return put(keys::defaultCurrency, v); }
qint64 Korveltems::defaultRoundType() const { return get(keys::defaultRoundType); }
bool Korveltems::setDefaultRoundType(qint64 code) const { return put(keys::defaultRoundType, code); }
qint64 Korveltems::defaultSettlementPeriod() const { return get(keys::defaultSettlementPeriod); }
bool Korveltems::setDefaultSettlementPeriod(qint64 v) const { return put(keys::defaultSettlementPeriod, v); }
QString Korveltems::defaultSettlementEnum() const { return get(keys::defaultSettlementEnum); }
bool Korveltems::setDefaultSettlementEnum(const QString &v) const { return put(keys::defaultSettlementEnum, v); }
bool Korveltems::isFactorRaas30Days() const { return get(keys::isFactorRaas30Days); }
bool Korveltems::setFactorRaas30Days(bool v) const { return put(keys::isFactorRaas30Days, v); }
bool Korveltems::isAutoCalculatorAndCalendar() const { return get(keys::isAutoCalculatorAndCalendar); }
bool Korveltems::setAutoCalculatorAndCalendar(bool v) const { return put(keys::isAutoCalculatorAndCalendar, v); }
bool Korveltems::isAddSignature() const { return get(keys::isAddSignature); }
bool Korveltems::setAddSignature(bool v) const { return put(keys::isAddSignature, v); }

// ---- lock ----

bool Korveltems::isPinActive() const { return get(keys::isPinActive); }
bool Korveltems::setPinActive(bool v) const { return put(keys::isPinActive, v); }
QString Korveltems::pinCode() const { return get(keys::pinCode); }
bool Korveltems::setPinCode(const QString &v) const { return put(keys::pinCode, v); }
QString Korveltems::fourDigitPassword() const { return get(keys::fourDigitPassword); }
bool Korveltems::setFourDigitPin(const QString &v) const { return put(keys::fourDigitPassword, v); }
bool Korveltems::clearFourDigitPassword() const { return put(keys::fourDigitPassword, QString()); }

// ---- lists and grids ----

QStringList Korveltems::pinnedChequeGroups() const { return get(keys::pinnedChequeGroups); }
bool Korveltems::setPinnedChequeGroups(const QStringList &v) const { return put(keys::pinnedChequeGroups, v); }
QStringList Korveltems::pinnedFactorGroups() const { return get(keys::pinnedFactorGroups); }
bool Korveltems::setPinnedFactorGroups(const QStringList &v) const { return put(keys::pinnedFactorGroups, v); }

nlohmann::ordered_json Korveltems::chequeGridDefaultOrders(double w)
{
    // At w = 1200 these give, for example, 108 for number, 300 for title and 360 for interest.
    return gridLayout({{"number", 0.09}, {"title", 0.25}, {"payee", 0.13}, {"offset", 0.14}, {"count", 0.14},
                       {"interest", 0.30}, {"raas", 0.13}, {"sum", 0.15}, {"actions", 0.13}},
                      w);
}

nlohmann::ordered_json Korveltems::factorGridDefaultOrders(double w)
{
    // At w = 1000 these give, for example, 90 for number, 350 for title and 200 for payee.
    return gridLayout({{"number", 0.09}, {"title", 0.35}, {"payee", 0.20}, {"count", 0.13}, {"raas", 0.15},
                       {"sum", 0.15}, {"actions", 0.13}},
                      w);
}

QString Korveltems::getChequeColumnsOrder(double w) const
{
    // The default is built for the width passed in, but getPref stores it only when the key is
    // absent or empty. A layout saved earlier is returned unchanged whatever w is now.
    return _prefs.getPref(k(QLatin1String(keys::chequeColumnsOrder)), jsonText(chequeGridDefaultOrders(w)));
}
bool Korveltems::setChequeColumnOrder(const QString &v) const { return _prefs.savePref(k(QLatin1String(keys::chequeColumnsOrder)), v); }
QString Korveltems::getFactorColumnsOrder(double w) const
{
    return _prefs.getPref(k(QLatin1String(keys::factorColumnsOrder)), jsonText(factorGridDefaultOrders(w)));
}
bool Korveltems::setFactorColumnOrder(const QString &v) const { return _prefs.savePref(k(QLatin1String(keys::factorColumnsOrder)), v); }

// ---- printing ----

bool Korveltems::doNotShowPrintSetting() const { return get(keys::doNotShowPrintSetting); }
bool Korveltems::setShowPrintSetting(bool doNotShow) const { return put(keys::doNotShowPrintSetting, doNotShow); }
QString Korveltems::printPaper() const { return get(keys::printPaper); }
bool Korveltems::setPrintPaperType(const QString &v) const { return put(keys::printPaper, v); }
QString Korveltems::printFont() const { return get(keys::printFont); }
bool Korveltems::setPrintFont(const QString &v) const { return put(keys::printFont, v); }
QString Korveltems::printFontSize() const
{
    const QString v = get(keys::printFontSize);
    // Any other stored value, including empty text, reads as medium.
    return (v == QLatin1String("small") || v == QLatin1String("large")) ? v : QStringLiteral("medium");
}
bool Korveltems::setPrintFontSize(const QString &v) const { return put(keys::printFontSize, v); }
qint64 Korveltems::profileId() const { return get(keys::profileId); }
bool Korveltems::setProfileId(qint64 v) const { return put(keys::profileId, v); }
QString Korveltems::templatesBuildNumber() const { return get(keys::templatesBuildNumber); }
bool Korveltems::setTemplatesBuildNumber(const QString &v) const { return put(keys::templatesBuildNumber, v); }

// ---- backup ----

bool Korveltems::isAutoBackup() const { return get(keys::isAutoBackup); }
bool Korveltems::setAutoBackup(bool v) const { return put(keys::isAutoBackup, v); }
qint64 Korveltems::backupPeriod() const
{
    const qint64 days = get(keys::backupPeriod);
    // Only 7 and 30 pass through; any other period, such as 14 or 0, reads as 1.
    return (days == 7 || days == 30) ? days : 1;
}
bool Korveltems::setBackupPeriod(qint64 days) const { return put(keys::backupPeriod, days); }
qint64 Korveltems::backupMaxFile() const { return get(keys::backupMaxFile); }
bool Korveltems::setBackupMaxFile(qint64 v) const { return put(keys::backupMaxFile, v); }
qint64 Korveltems::lastBackupDate() const { return get(keys::lastBackupDate); }
bool Korveltems::setLastBackupDate(qint64 v) const { return put(keys::lastBackupDate, v); }

// ---- account, notifications, migration ----

bool Korveltems::setGoogleDriveConnected(bool v) const { return put(keys::isGoogleDriveConnected, v); }
QString Korveltems::userEmail() const { return get(keys::userEmail); }
bool Korveltems::setUserEmail(const QString &v) const { return put(keys::userEmail, v); }
QString Korveltems::authToken() const { return get(keys::authToken); }
qint64 Korveltems::newNotificationsCount() const { return get(keys::newNotificationsCount); }
bool Korveltems::setNewNotificationsCount(qint64 v) const { return put(keys::newNotificationsCount, v); }
QString Korveltems::firebaseToken() const { return get(keys::firebaseToken); }
bool Korveltems::setFirebaseToken(const QString &v) const { return put(keys::firebaseToken, v); }
QString Korveltems::clientId() const
{
    // A fresh UUID is generated on every call but stored only when the key is absent or empty, so
    // the first call fixes the client id that later calls return.
    return _prefs.getPref(k(QLatin1String(keys::clientId)), QUuid::createUuid().toString(QUuid::WithoutBraces));
}
bool Korveltems::setClientId(const QString &v) const { return _prefs.savePref(k(QLatin1String(keys::clientId)), v); }
bool Korveltems::oldAppDataMigrationDone() const { return get(keys::oldAppDataMigrationDone); }
bool Korveltems::setOldAppDataMigrationDone() const { return put(keys::oldAppDataMigrationDone, true); }
bool Korveltems::setHasOldAppDataToMigrate(bool v) const { return put(keys::hasOldAppDataToMigrate, v); }
bool Korveltems::setWorkspaceMigrationDone() const { return put(keys::workspaceMigrationDone, true); }
bool Korveltems::setPrefsMigrated() const { return put(keys::isPrefsMigrated, true); }
QString Korveltems::userPhoneNumber() const { return get(keys::userPhoneNumber); }
bool Korveltems::setAppVersion(const QString &v) const { return put(keys::appVersion, v); }
QString Korveltems::appVersion() const { return get(keys::appVersion); }

// ---- keys outside the accessor set ----

std::optional<QString> Korveltems::colorTagLabel(const QString &hex) { return KorvelPreference::store().getString(hex); }
bool Korveltems::setColorTagLabel(const QString &hex, const QString &label) { return KorvelPreference::store().setString(hex, label); }
bool Korveltems::removeColorTagLabel(const QString &hex) { return KorvelPreference::store().remove(hex); }
int Korveltems::typeDatePicker()
{
    const auto v = KorvelPreference::store().getInt(QLatin1String(keys::typeDatePicker));
    // An absent key gives 1 without writing it, unlike the getters that store their default.
    return v ? int(*v) : 1;
}
bool Korveltems::setTypeDatePicker(int tab) { return KorvelPreference::store().setInt(QLatin1String(keys::typeDatePicker), tab); }
// The template id is the raw key. When it is absent, empty text is stored and returned.
QString Korveltems::reportTitleForTemplate(const QString &id) const { return _prefs.getPref(id); }
bool Korveltems::setReportTitleForTemplate(const QString &id, const QString &title) const
{
    // An empty title is not saved yet reports success, so an earlier title is never overwritten
    // with empty text.
    if (title.isEmpty())
        return true;
    return _prefs.savePref(id, title);
}

} // namespace korvel
