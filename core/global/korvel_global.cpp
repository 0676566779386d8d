#include "global/korvel_global.h"

#include <QDir>
#include <QStandardPaths>

#include "logger/zv_logger.h"
#include "preferences/korveltems.h"
#include "preferences/preference_listeners.h"
#include "utils/ui_language.h"

namespace korvel {

namespace {

QString autoSyncModeName(const QString &stored)
{
    return stored == QLatin1String("manual") ? QStringLiteral("manual") : QStringLiteral("afterChange");
}

// One row per live setting: its name, the value the live copy falls back to when the stored one
// cannot be read, how it is read from the preferences and how it is stored. Key, type, default and
// scope of each preference are Korveltems' accessors; a row names the accessor pair it goes through.
template <typename T>
struct LiveSetting {
    const char *name;
    T fallback;
    T (*read)(const Korveltems &);
    void (*write)(const Korveltems &, SettingParam<T>);
};

void saveBool(const QString &field, bool v) { KorvelPreference().savePrefBool(Korveltems::_getFieldName(field), v); }

namespace rows {
const LiveSetting<bool> isUsingDevModeForApi{
    "isUsingDevModeForApi", false, [](const Korveltems &k) { return k.DevModeForApisIsEnable(); },
    // Stored directly: the accessor's own setter would tell the live copy again.
    [](const Korveltems &, bool v) { KorvelPreference().savePrefBool(QStringLiteral("DevModeForApisIsEnable_release"), v); }};
const LiveSetting<QString> appLocale{
    "appLocale", QStringLiteral("fa"), [](const Korveltems &k) { return k.appLocale(); },
    [](const Korveltems &k, const QString &v) { k.setAppLocale(v); }};
const LiveSetting<bool> isOnDeveloperMode{
    "isOnDeveloperMode", false, [](const Korveltems &k) { return k.isOnDeveloperMode(); },
    [](const Korveltems &, bool v) { saveBool(QStringLiteral("isOnDeveloperMode"), v); }};
const LiveSetting<bool> isLiveLogConsoleEnabled{
    "isLiveLogConsoleEnabled", false, [](const Korveltems &k) { return k.liveLogConsoleEnabled(); },
    [](const Korveltems &, bool v) { saveBool(QStringLiteral("liveLogConsoleEnabled"), v); }};
const LiveSetting<int> themeMode{
    "themeMode", 0, [](const Korveltems &k) { return k.themeMode(); }, [](const Korveltems &k, int v) { k.setThemeMode(v); }};
const LiveSetting<bool> isPinActive{
    "isPinActive", false, [](const Korveltems &k) { return k.isPinActive(); }, [](const Korveltems &k, bool v) { k.setPinActive(v); }};
const LiveSetting<QString> pinCode{
    "pinCode", QString(), [](const Korveltems &k) { return k.pinCode(); },
    [](const Korveltems &k, const QString &v) { k.setPinCode(v); }};
const LiveSetting<QString> fourDigitPassword{
    "fourDigitPassword", QString(), [](const Korveltems &k) { return k.fourDigitPassword(); },
    [](const Korveltems &k, const QString &v) { k.setFourDigitPin(v); }};
const LiveSetting<double> defaultInterest{
    "defaultInterest", 4.0, [](const Korveltems &k) { return k.defaultInterest(); },
    [](const Korveltems &k, double v) { k.setDefaultInterest(v); }};
const LiveSetting<CurrencyEnum> defaultCurrency{
    "defaultCurrency", CurrencyEnum::Rial, [](const Korveltems &k) { return currencyFromValue(k.defaultCurrency()); },
    [](const Korveltems &k, CurrencyEnum v) { k.setDefaultCurrency(currencyValue(v)); }};
const LiveSetting<RoundType> defaultRoundType{
    "defaultRoundType", RoundType::none, [](const Korveltems &k) { return roundTypeFromCode(k.defaultRoundType()); },
    [](const Korveltems &k, RoundType v) { k.setDefaultRoundType(roundTypeValue(v)); }};
const LiveSetting<SettlementPeriodModel> defaultSettlementPeriod{
    "defaultSettlementPeriod", SettlementPeriodModel{30, SettlementPeriodEnum::daily},
    [](const Korveltems &k) {
        return SettlementPeriodModel{k.defaultSettlementPeriod(), settlementPeriodFromValue(k.defaultSettlementEnum())};
    },
    [](const Korveltems &k, const SettlementPeriodModel &v) {
        k.setDefaultSettlementPeriod(v.period);
        k.setDefaultSettlementEnum(settlementPeriodValue(v.type));
    }};
const LiveSetting<bool> plusInterest{
    "plusInterest", true, [](const Korveltems &k) { return k.plusInterest(); }, [](const Korveltems &k, bool v) { k.setPlusInterest(v); }};
const LiveSetting<bool> isAddSignature{
    "isAddSignature", false, [](const Korveltems &k) { return k.isAddSignature(); },
    [](const Korveltems &k, bool v) { k.setAddSignature(v); }};
const LiveSetting<bool> isAutoCalculatorAndCalendar{
    "isAutoCalculatorAndCalendar", true, [](const Korveltems &k) { return k.isAutoCalculatorAndCalendar(); },
    [](const Korveltems &k, bool v) { k.setAutoCalculatorAndCalendar(v); }};
const LiveSetting<bool> isFactorRaas30Days{
    "isFactorRaas30Days", false, [](const Korveltems &k) { return k.isFactorRaas30Days(); },
    [](const Korveltems &k, bool v) { k.setFactorRaas30Days(v); }};
const LiveSetting<bool> isAutoBackup{
    "isAutoBackup", false, [](const Korveltems &k) { return k.isAutoBackup(); }, [](const Korveltems &k, bool v) { k.setAutoBackup(v); }};
const LiveSetting<qint64> lastBackupDate{
    "lastBackupDate", 0, [](const Korveltems &k) { return k.lastBackupDate(); },
    [](const Korveltems &k, qint64 v) { k.setLastBackupDate(v); }};
const LiveSetting<BackupPeriodEnum> backupPeriod{
    "backupPeriod", BackupPeriodEnum::daily, [](const Korveltems &k) { return backupPeriodFromDays(k.backupPeriod()); },
    [](const Korveltems &k, BackupPeriodEnum v) { k.setBackupPeriod(backupPeriodDays(v)); }};
const LiveSetting<BackupMaxFileEnum> backupMaxFile{
    "backupMaxFile", BackupMaxFileEnum::five, [](const Korveltems &k) { return backupMaxFileFromCount(k.backupMaxFile()); },
    [](const Korveltems &k, BackupMaxFileEnum v) { k.setBackupMaxFile(backupMaxFileCount(v)); }};
const LiveSetting<bool> hasSeenIntro{
    "hasSeenIntro", false, [](const Korveltems &k) { return k.hasSeenIntro(); },
    [](const Korveltems &, bool v) { saveBool(QStringLiteral("hasSeenIntro"), v); }};
const LiveSetting<bool> useReporterDebugSilentMode{
    "useReporterDebugSilentMode", true, [](const Korveltems &k) { return k.useReporterDebugSilentMode(); },
    [](const Korveltems &k, bool v) { k.setUseReporterDebugSilentMode(v); }};
const LiveSetting<bool> useReporterReleaseSilentMode{
    "useReporterReleaseSilentMode", true, [](const Korveltems &k) { return k.useReporterReleaseSilentMode(); },
    [](const Korveltems &k, bool v) { k.setUseReporterReleaseSilentMode(v); }};
const LiveSetting<QString> devAppSourceOverride{
    "devAppSourceOverride", QString(), [](const Korveltems &k) { return k.DevAppSourceOverride(); },
    [](const Korveltems &, const QString &v) {
        KorvelPreference().savePref(Korveltems::_getFieldName(QStringLiteral("DevAppSourceOverride")), v);
    }};
const LiveSetting<int> newNotificationsCount{
    "newNotificationsCount", 0, [](const Korveltems &k) { return int(k.newNotificationsCount()); },
    [](const Korveltems &k, int v) { k.setNewNotificationsCount(v); }};
const LiveSetting<QString> autoSyncMode{
    "autoSyncMode", QStringLiteral("afterChange"), [](const Korveltems &k) { return autoSyncModeName(k.autoSyncMode()); },
    [](const Korveltems &k, const QString &v) { k.setAutoSyncMode(v); }};
const LiveSetting<bool> syncOnLowBattery{
    "syncOnLowBattery", false, [](const Korveltems &k) { return k.syncOnLowBattery(); },
    [](const Korveltems &, bool v) { saveBool(QStringLiteral("syncOnLowBattery"), v); }};
const LiveSetting<bool> syncWifiOnly{
    "syncWifiOnly", false, [](const Korveltems &k) { return k.syncWifiOnly(); },
    [](const Korveltems &, bool v) { saveBool(QStringLiteral("syncWifiOnly"), v); }};
const LiveSetting<bool> vibrateAfterAutoSync{
    "vibrateAfterAutoSync", false, [](const Korveltems &k) { return k.vibrateAfterAutoSync(); },
    [](const Korveltems &, bool v) { saveBool(QStringLiteral("vibrateAfterAutoSync"), v); }};
} // namespace rows

// A setting holding a value of the wrong type would make its getter throw into a screen; the live
// copy falls back to the default instead and the fault is logged. Nothing is written.
template <typename T>
T loadSetting(const LiveSetting<T> &row)
{
    try {
        return row.read(Korveltems());
    } catch (const std::exception &e) {
        // The logger reads live settings itself; never log a failure met while logging one.
        static bool logging = false;
        if (logging)
            return row.fallback;
        logging = true;
        ZvLogger::log(QStringLiteral("[WARN][App] setting %1 unreadable, using its default").arg(QLatin1String(row.name)),
                      {{QStringLiteral("cause"), QString::fromUtf8(e.what())}});
        logging = false;
        return row.fallback;
    }
}

} // namespace

KorvelGlobal::KorvelGlobal()
{
    // The layers below read the live copies through these; installed with the first instance.
    PreferenceListeners &listeners = PreferenceListeners::installed();
    listeners.storeReloaded = [this] { reloadFromPreferences(); };
    listeners.devModeChanged = [this](bool v) { setIsUsingDevModeForApi(v); };
    listeners.korvelBaseUrlChanged = [this](const QString &url) { replaceKorvelBaseUrl(url); };
    listeners.storyBaseUrlChanged = [this](const QString &url) { replaceStoryBaseUrl(url); };
    setUiLanguageSource([this] { return appLocale(); });
    ZvLogger::setEnvironment({
        [] { return getAppFolderForDesktop(); },
        [this] { return isLiveLogConsoleEnabled(); },
        [] { return KorvelPreference::store().getString(QStringLiteral("logArchivePassword")).value_or(QString()); },
    });
}

KorvelGlobal *KorvelGlobal::instance()
{
    // Never destroyed: observers may still hold it while the process ends.
    static KorvelGlobal *global = new KorvelGlobal();
    return global;
}

KorvelPreference &KorvelGlobal::korvelSharedPreferences()
{
    static KorvelPreference prefs;
    return prefs;
}

SharedPreferencesStore &KorvelGlobal::sharedPreference() { return SharedPreferencesStore::shared(); }

template <typename T, typename Row>
T KorvelGlobal::liveValue(std::optional<T> &cache, const Row &row) const
{
    if (!cache)
        cache = loadSetting(row);
    return *cache;
}

template <typename T, typename Row>
void KorvelGlobal::assignLive(std::optional<T> &cache, const Row &row, SettingParam<T> v, void (KorvelGlobal::*notify)(T))
{
    const bool changed = !(liveValue(cache, row) == v);
    cache = v;
    row.write(Korveltems(), v);
    if (changed)
        emit(this->*notify)(v);
}

template <typename T, typename Getter>
void KorvelGlobal::reloadLive(std::optional<T> &cache, Getter get, void (KorvelGlobal::*notify)(T))
{
    if (!cache)
        return;
    const T old = *cache;
    cache.reset();
    const T now = get();
    if (!(now == old))
        emit(this->*notify)(now);
}

#define KORVEL_LIVE_SETTING_DEFINITION(Type, name, setter, notify)                                         \
    Type KorvelGlobal::name() const { return liveValue(_##name, rows::name); }                              \
    void KorvelGlobal::setter(SettingParam<Type> v) { assignLive(_##name, rows::name, v, &KorvelGlobal::notify); }
KORVEL_LIVE_SETTINGS(KORVEL_LIVE_SETTING_DEFINITION)
#undef KORVEL_LIVE_SETTING_DEFINITION

void KorvelGlobal::reloadFromPreferences()
{
#define KORVEL_LIVE_SETTING_RELOAD(Type, name, setter, notify)                                             \
    reloadLive(_##name, [this] { return name(); }, &KorvelGlobal::notify);
    KORVEL_LIVE_SETTINGS(KORVEL_LIVE_SETTING_RELOAD)
#undef KORVEL_LIVE_SETTING_RELOAD
    if (_korvelBaseUrl) {
        _korvelBaseUrl.reset();
        emit korvelBaseUrlChanged(korvelBaseUrl());
    }
    if (_storyBaseUrl) {
        _storyBaseUrl.reset();
        emit storyBaseUrlChanged(storyBaseUrl());
    }
}

QString KorvelGlobal::korvelBaseUrl() const
{
    if (!_korvelBaseUrl)
        _korvelBaseUrl = loadSetting(LiveSetting<QString>{"korvelBaseUrl", QString(),
                                                           [](const Korveltems &k) { return k.korvelBaseUrl(); }, nullptr});
    return *_korvelBaseUrl;
}

QString KorvelGlobal::storyBaseUrl() const
{
    if (!_storyBaseUrl)
        _storyBaseUrl = loadSetting(LiveSetting<QString>{"storyBaseUrl", QString(),
                                                          [](const Korveltems &k) { return k.storyBaseUrl(); }, nullptr});
    return *_storyBaseUrl;
}

void KorvelGlobal::replaceKorvelBaseUrl(const QString &url)
{
    const bool changed = _korvelBaseUrl != url;
    _korvelBaseUrl = url;
    if (changed)
        emit korvelBaseUrlChanged(url);
}

void KorvelGlobal::replaceStoryBaseUrl(const QString &url)
{
    const bool changed = _storyBaseUrl != url;
    _storyBaseUrl = url;
    if (changed)
        emit storyBaseUrlChanged(url);
}

QString KorvelGlobal::backendBaseUrlFor(bool development) { return Korveltems::backendBaseUrlFor(development); }
QString KorvelGlobal::backendApiKeyFor(bool development) { return Korveltems::backendApiKeyFor(development); }
QString KorvelGlobal::backendApiKey() { return backendApiKeyFor(instance()->isUsingDevModeForApi()); }
QString KorvelGlobal::defaultStoryBaseUrl() { return backendBaseUrlFor(instance()->isUsingDevModeForApi()); }

QString KorvelGlobal::clientId() { return Korveltems().clientId(); }

QString KorvelGlobal::getAppFolderForDesktop()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + (instance()->isUsingDevModeForApi() ? QStringLiteral("/korvel_dev") : QStringLiteral("/korvel"));
}

} // namespace korvel
