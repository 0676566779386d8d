/*
 * Gives the process-wide state its behaviour: each live setting has a row that holds its fallback
 * and its read and write accessors, and the macro-made getters and setters run that row through
 * liveValue, assignLive and reloadLive. A getter reads the store once and keeps the answer in the
 * setting's optional cache. A setter compares the new value with the cached one, caches it, stores
 * it, and emits the change signal only when the value differs. The constructor hooks the
 * preference listeners, so writes and reloads in the layers below reach the live copies;
 * instance() must therefore exist before those layers store anything that has a live copy. The
 * static members after the live settings keep no copy and read or write the store at each call.
 */
#include "global/korvel_global.h"

#include <QDir>
#include <QStandardPaths>

#include "logger/zv_logger.h"
#include "preferences/korveltems.h"
#include "preferences/preference_listeners.h"
#include "utils/ui_language.h"

namespace korvel {

namespace {

// Any stored text other than exactly "manual" reads as "afterChange", so an empty, unknown or
// differently cased value ("Manual") still gives one of the two mode names.
QString autoSyncModeName(const QString &stored)
{
    return stored == QLatin1String("manual") ? QStringLiteral("manual") : QStringLiteral("afterChange");
}

// One row per live setting: its name, the value the live copy falls back to when the stored one
// cannot be read, and the accessor pair it is read and stored through. Key text, stored type,
// default and scope stand once in the preferences' key table (preference_keys); a row takes its
// fallback from there and never names a key itself.
template <typename T>
struct LiveSetting {
    // Used only in the warning that loadSetting logs when the read throws.
    const char *name;
    // What loadSetting answers when the read throws; liveValue then caches it like a real value.
    T fallback;
    // Each call gets a freshly constructed Korveltems, so the row keeps no accessor state between
    // reads.
    T (*read)(const Korveltems &);
    // May be nullptr for a row that is only read (the base URL rows in korvelBaseUrl and
    // storyBaseUrl); such a row must never be passed to assignLive.
    void (*write)(const Korveltems &, SettingParam<T>);
};

namespace keys = preference_keys;

namespace rows {
const LiveSetting<bool> isUsingDevModeForApi{
    "isUsingDevModeForApi", keys::DevModeForApisIsEnable.fallback, [](const Korveltems &k) { return k.DevModeForApisIsEnable(); },
    // Stored without the accessor's telling of the live flag: that is this very setter.
    [](const Korveltems &k, bool v) { k.storeDevModeForApisIsEnable(v); }};
const LiveSetting<QString> appLocale{
    "appLocale", keys::appLocale.fallback, [](const Korveltems &k) { return k.appLocale(); },
    [](const Korveltems &k, const QString &v) { k.setAppLocale(v); }};
const LiveSetting<bool> isOnDeveloperMode{
    "isOnDeveloperMode", keys::isOnDeveloperMode.fallback, [](const Korveltems &k) { return k.isOnDeveloperMode(); },
    [](const Korveltems &k, bool v) { k.setOnDeveloperMode(v); }};
const LiveSetting<bool> isLiveLogConsoleEnabled{
    "isLiveLogConsoleEnabled", keys::liveLogConsoleEnabled.fallback, [](const Korveltems &k) { return k.liveLogConsoleEnabled(); },
    [](const Korveltems &k, bool v) { k.setLiveLogConsoleEnabled(v); }};
// The fallback goes through int(), so the key table's fallback only has to convert to the live
// type int.
const LiveSetting<int> themeMode{
    "themeMode", int(keys::themeMode.fallback), [](const Korveltems &k) { return k.themeMode(); },
    [](const Korveltems &k, int v) { k.setThemeMode(v); }};
const LiveSetting<bool> isPinActive{
    "isPinActive", keys::isPinActive.fallback, [](const Korveltems &k) { return k.isPinActive(); },
    [](const Korveltems &k, bool v) { k.setPinActive(v); }};
const LiveSetting<QString> pinCode{
    "pinCode", keys::pinCode.fallback, [](const Korveltems &k) { return k.pinCode(); },
    [](const Korveltems &k, const QString &v) { k.setPinCode(v); }};
const LiveSetting<QString> fourDigitPassword{
    "fourDigitPassword", keys::fourDigitPassword.fallback, [](const Korveltems &k) { return k.fourDigitPassword(); },
    [](const Korveltems &k, const QString &v) { k.setFourDigitPin(v); }};
const LiveSetting<double> defaultInterest{
    "defaultInterest", keys::defaultInterest.fallback, [](const Korveltems &k) { return k.defaultInterest(); },
    [](const Korveltems &k, double v) { k.setDefaultInterest(v); }};
// Enum rows convert at both ends: the store holds the setting's stored form, the live copy holds
// the enum, and the fallback goes through the same conversion, so a failed read and a good one
// give the same type.
const LiveSetting<CurrencyEnum> defaultCurrency{
    "defaultCurrency", currencyFromValue(keys::defaultCurrency.fallback),
    [](const Korveltems &k) { return currencyFromValue(k.defaultCurrency()); },
    [](const Korveltems &k, CurrencyEnum v) { k.setDefaultCurrency(currencyValue(v)); }};
const LiveSetting<RoundType> defaultRoundType{
    "defaultRoundType", roundTypeFromCode(keys::defaultRoundType.fallback),
    [](const Korveltems &k) { return roundTypeFromCode(k.defaultRoundType()); },
    [](const Korveltems &k, RoundType v) { k.setDefaultRoundType(roundTypeValue(v)); }};
// One live value made from two stored keys: the read joins the period and its kind, and one set
// stores both.
const LiveSetting<SettlementPeriodModel> defaultSettlementPeriod{
    "defaultSettlementPeriod",
    SettlementPeriodModel{keys::defaultSettlementPeriod.fallback, settlementPeriodFromValue(keys::defaultSettlementEnum.fallback)},
    [](const Korveltems &k) {
        return SettlementPeriodModel{k.defaultSettlementPeriod(), settlementPeriodFromValue(k.defaultSettlementEnum())};
    },
    [](const Korveltems &k, const SettlementPeriodModel &v) {
        // The period is stored before the kind, each through its own accessor.
        k.setDefaultSettlementPeriod(v.period);
        k.setDefaultSettlementEnum(settlementPeriodValue(v.type));
    }};
const LiveSetting<bool> plusInterest{
    "plusInterest", keys::plusInterest.fallback, [](const Korveltems &k) { return k.plusInterest(); },
    [](const Korveltems &k, bool v) { k.setPlusInterest(v); }};
const LiveSetting<bool> isAddSignature{
    "isAddSignature", keys::isAddSignature.fallback, [](const Korveltems &k) { return k.isAddSignature(); },
    [](const Korveltems &k, bool v) { k.setAddSignature(v); }};
const LiveSetting<bool> isAutoCalculatorAndCalendar{
    "isAutoCalculatorAndCalendar", keys::isAutoCalculatorAndCalendar.fallback,
    [](const Korveltems &k) { return k.isAutoCalculatorAndCalendar(); },
    [](const Korveltems &k, bool v) { k.setAutoCalculatorAndCalendar(v); }};
const LiveSetting<bool> isFactorRaas30Days{
    "isFactorRaas30Days", keys::isFactorRaas30Days.fallback, [](const Korveltems &k) { return k.isFactorRaas30Days(); },
    [](const Korveltems &k, bool v) { k.setFactorRaas30Days(v); }};
const LiveSetting<bool> isAutoBackup{
    "isAutoBackup", keys::isAutoBackup.fallback, [](const Korveltems &k) { return k.isAutoBackup(); },
    [](const Korveltems &k, bool v) { k.setAutoBackup(v); }};
// Kept as epoch milliseconds, 0 when no backup has been made yet (per the list in the header).
const LiveSetting<qint64> lastBackupDate{
    "lastBackupDate", keys::lastBackupDate.fallback, [](const Korveltems &k) { return k.lastBackupDate(); },
    [](const Korveltems &k, qint64 v) { k.setLastBackupDate(v); }};
// Stored as a number of days and converted to and from the enum on each read and write.
const LiveSetting<BackupPeriodEnum> backupPeriod{
    "backupPeriod", backupPeriodFromDays(keys::backupPeriod.fallback),
    [](const Korveltems &k) { return backupPeriodFromDays(k.backupPeriod()); },
    [](const Korveltems &k, BackupPeriodEnum v) { k.setBackupPeriod(backupPeriodDays(v)); }};
// Stored as a file count and converted to and from the enum the same way as the backup period.
const LiveSetting<BackupMaxFileEnum> backupMaxFile{
    "backupMaxFile", backupMaxFileFromCount(keys::backupMaxFile.fallback),
    [](const Korveltems &k) { return backupMaxFileFromCount(k.backupMaxFile()); },
    [](const Korveltems &k, BackupMaxFileEnum v) { k.setBackupMaxFile(backupMaxFileCount(v)); }};
const LiveSetting<bool> hasSeenIntro{
    "hasSeenIntro", keys::hasSeenIntro.fallback, [](const Korveltems &k) { return k.hasSeenIntro(); },
    [](const Korveltems &k, bool v) { k.setHasSeenIntro(v); }};
const LiveSetting<bool> useReporterDebugSilentMode{
    "useReporterDebugSilentMode", keys::useReporterDebugSilentMode.fallback,
    [](const Korveltems &k) { return k.useReporterDebugSilentMode(); },
    [](const Korveltems &k, bool v) { k.setUseReporterDebugSilentMode(v); }};
const LiveSetting<bool> useReporterReleaseSilentMode{
    "useReporterReleaseSilentMode", keys::useReporterReleaseSilentMode.fallback,
    [](const Korveltems &k) { return k.useReporterReleaseSilentMode(); },
    [](const Korveltems &k, bool v) { k.setUseReporterReleaseSilentMode(v); }};
const LiveSetting<QString> devAppSourceOverride{
    "devAppSourceOverride", keys::DevAppSourceOverride.fallback, [](const Korveltems &k) { return k.DevAppSourceOverride(); },
    [](const Korveltems &k, const QString &v) { k.setDevAppSourceOverride(v); }};
// The stored count and its fallback are both narrowed to int, the type of the live copy and its
// signal.
const LiveSetting<int> newNotificationsCount{
    "newNotificationsCount", int(keys::newNotificationsCount.fallback), [](const Korveltems &k) { return int(k.newNotificationsCount()); },
    [](const Korveltems &k, int v) { k.setNewNotificationsCount(v); }};
// The read passes through autoSyncModeName but the write stores the text as given, so a set with
// any other text stays cached until the next reload, after which it reads back as "afterChange".
const LiveSetting<QString> autoSyncMode{
    "autoSyncMode", autoSyncModeName(keys::autoSyncMode.fallback), [](const Korveltems &k) { return autoSyncModeName(k.autoSyncMode()); },
    [](const Korveltems &k, const QString &v) { k.setAutoSyncMode(v); }};
const LiveSetting<bool> syncOnLowBattery{
    "syncOnLowBattery", keys::syncOnLowBattery.fallback, [](const Korveltems &k) { return k.syncOnLowBattery(); },
    [](const Korveltems &k, bool v) { k.setSyncOnLowBattery(v); }};
const LiveSetting<bool> syncWifiOnly{
    "syncWifiOnly", keys::syncWifiOnly.fallback, [](const Korveltems &k) { return k.syncWifiOnly(); },
    [](const Korveltems &k, bool v) { k.setSyncWifiOnly(v); }};
const LiveSetting<bool> vibrateAfterAutoSync{
    "vibrateAfterAutoSync", keys::vibrateAfterAutoSync.fallback, [](const Korveltems &k) { return k.vibrateAfterAutoSync(); },
    [](const Korveltems &k, bool v) { k.setVibrateAfterAutoSync(v); }};
const LiveSetting<bool> isWindowsMaximized{
    "isWindowsMaximized", keys::isWindowsMaximized.fallback, [](const Korveltems &k) { return k.isWindowsMaximized(); },
    [](const Korveltems &k, bool v) { k.setWindowsMaximized(v); }};
// QSize() is invalid, so a window that never stored a size reads as invalid, the "none yet" of the
// header.
const LiveSetting<QSize> windowSize{
    "windowSize", QSize(), [](const Korveltems &k) { return k.windowSize().value_or(QSize()); },
    // Only a real size is stored; an invalid one would read back as none anyway.
    [](const Korveltems &k, const QSize &v) {
        if (v.isValid())
            k.setWindowSize(v);
    }};
const LiveSetting<bool> doNotShowPrintSetting{
    "doNotShowPrintSetting", keys::doNotShowPrintSetting.fallback, [](const Korveltems &k) { return k.doNotShowPrintSetting(); },
    [](const Korveltems &k, bool v) { k.setShowPrintSetting(v); }};
const LiveSetting<QString> printPaper{
    "printPaper", keys::printPaper.fallback, [](const Korveltems &k) { return k.printPaper(); },
    [](const Korveltems &k, const QString &v) { k.setPrintPaperType(v); }};
const LiveSetting<QString> printFont{
    "printFont", keys::printFont.fallback, [](const Korveltems &k) { return k.printFont(); },
    [](const Korveltems &k, const QString &v) { k.setPrintFont(v); }};
const LiveSetting<QString> printFontSize{
    "printFontSize", keys::printFontSize.fallback, [](const Korveltems &k) { return k.printFontSize(); },
    [](const Korveltems &k, const QString &v) { k.setPrintFontSize(v); }};
const LiveSetting<qint64> profileId{
    "profileId", keys::profileId.fallback, [](const Korveltems &k) { return k.profileId(); },
    [](const Korveltems &k, qint64 v) { k.setProfileId(v); }};
} // namespace rows

// A setting holding a value of the wrong type would make its getter throw into a screen; the live
// copy falls back to the default instead and the fault is logged. Nothing is written.
template <typename T>
T loadSetting(const LiveSetting<T> &row)
{
    // Only std::exception is caught; any other thrown type reaches the caller of the getter.
    try {
        return row.read(Korveltems());
    } catch (const std::exception &e) {
        // The logger reads live settings itself; never log a failure met while logging one.
        static bool logging = false;
        // Re-entry guard: a read that fails while its own warning is being logged answers the
        // fallback without logging again.
        if (logging)
            return row.fallback;
        logging = true;
        ZvLogger::log(QStringLiteral("[WARN][App] setting %1 unreadable, using its default").arg(QLatin1String(row.name)),
                      {{QStringLiteral("cause"), QString::fromUtf8(e.what())}});
        logging = false;
        // The fallback is answered on both paths, and liveValue caches it, so a failing read is
        // not retried at each get, only after a reload or a set.
        return row.fallback;
    }
}

} // namespace

// Runs once, through instance(); the lambdas capture this, which stays valid because the instance
// is never destroyed.
KorvelGlobal::KorvelGlobal()
{
    // The layers below read the live copies through these; installed with the first instance.
    PreferenceListeners &listeners = PreferenceListeners::installed();
    // A store reload below this layer refreshes every live copy already loaded (see
    // reloadFromPreferences).
    listeners.storeReloaded = [this] { reloadFromPreferences(); };
    listeners.devModeChanged = [this](bool v) { setIsUsingDevModeForApi(v); };
    listeners.korvelBaseUrlChanged = [this](const QString &url) { replaceKorvelBaseUrl(url); };
    listeners.storyBaseUrlChanged = [this](const QString &url) { replaceStoryBaseUrl(url); };
    // The interface language is taken from the live appLocale copy at each use, never read from
    // the store directly.
    setUiLanguageSource([this] { return appLocale(); });
    // The logger gets three callbacks: the data folder, the live console flag, and the archive
    // password read under its raw key at each call.
    ZvLogger::setEnvironment({
        [] { return getAppFolderForDesktop(); },
        [this] { return isLiveLogConsoleEnabled(); },
        [] { return configuredValue(QLatin1String(keys::logArchivePassword)); },
    });
}

// A function-local static, so the first call builds the instance once even with concurrent
// callers; later calls answer the same pointer.
KorvelGlobal *KorvelGlobal::instance()
{
    // Never destroyed: observers may still hold it while the process ends.
    static KorvelGlobal *global = new KorvelGlobal();
    return global;
}

KorvelPreference &KorvelGlobal::korvelSharedPreferences()
{
    // One facade for the whole process, built at its first call and kept until exit.
    static KorvelPreference prefs;
    return prefs;
}

SharedPreferencesStore &KorvelGlobal::sharedPreference() { return SharedPreferencesStore::shared(); }

// The first call fills the cache through loadSetting; later calls answer the cache even if the
// store changed beneath it, until reloadLive clears it or assignLive replaces it. The getters are
// const, which the mutable caches allow.
template <typename T, typename Row>
T KorvelGlobal::liveValue(std::optional<T> &cache, const Row &row) const
{
    if (!cache)
        cache = loadSetting(row);
    return *cache;
}

// Order matters: compare first (which may trigger the first read), then cache, then store, then
// notify, so observers reading the getter inside the signal already see the new value. Example:
// store holds true, cache empty, set false → read true, changed, cache false, store false, emit
// false; setting false again stores again but emits nothing.
template <typename T, typename Row>
void KorvelGlobal::assignLive(std::optional<T> &cache, const Row &row, SettingParam<T> v, void (KorvelGlobal::*notify)(T))
{
    // Written as !(a == b) so each live type needs only operator==, for example
    // SettlementPeriodModel.
    const bool changed = !(liveValue(cache, row) == v);
    cache = v;
    row.write(Korveltems(), v);
    if (changed)
        emit(this->*notify)(v);
}

// A setting never read is skipped: no one has seen its value, and its next get reads the store
// anyway.
template <typename T, typename Getter>
void KorvelGlobal::reloadLive(std::optional<T> &cache, Getter get, void (KorvelGlobal::*notify)(T))
{
    if (!cache)
        return;
    const T old = *cache;
    // The cache is cleared before calling the getter, so the getter goes through liveValue, reads
    // the store afresh and fills the cache again.
    cache.reset();
    const T now = get();
    if (!(now == old))
        emit(this->*notify)(now);
}

// For each entry of KORVEL_LIVE_SETTINGS, the cache member _name and the row rows::name are found
// by the setting's name, so a new setting needs both the list entry and a row in rows under the
// same name.
#define KORVEL_LIVE_SETTING_DEFINITION(Type, name, setter, notify)                                         \
    Type KorvelGlobal::name() const { return liveValue(_##name, rows::name); }                              \
    void KorvelGlobal::setter(SettingParam<Type> v) { assignLive(_##name, rows::name, v, &KorvelGlobal::notify); }
KORVEL_LIVE_SETTINGS(KORVEL_LIVE_SETTING_DEFINITION)
#undef KORVEL_LIVE_SETTING_DEFINITION

void KorvelGlobal::reloadFromPreferences()
{
    // Nothing was loaded or written since the last reload (start-up reloads twice): every live
    // copy already holds what the store holds, so there is nothing to read again.
    const quint64 revision = KorvelPreference::store().revision();
    // The revision is compared before any cache is touched; if nothing changed since the last
    // reload, no cache is cleared and no getter runs.
    if (_reloadedAtRevision == revision)
        return;
    _reloadedAtRevision = revision;
#define KORVEL_LIVE_SETTING_RELOAD(Type, name, setter, notify)                                             \
    reloadLive(_##name, [this] { return name(); }, &KorvelGlobal::notify);
    // One reloadLive per setting, in the order of the list.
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
    // A read-only row: its write is nullptr, so it is used only with loadSetting and has no setter
    // of its own.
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

// An empty cache never equals a text, so the first replacement before any read always emits.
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
// The key follows the live development switch at each call, through the process instance.
QString KorvelGlobal::backendApiKey() { return backendApiKeyFor(instance()->isUsingDevModeForApi()); }
// Uses the backend address of the current development switch, never the stored base URLs.
QString KorvelGlobal::defaultStoryBaseUrl() { return backendBaseUrlFor(instance()->isUsingDevModeForApi()); }

QString KorvelGlobal::clientId() { return Korveltems().clientId(); }

// ---- settings read from the store at each call ----

// Through the accessors, which replace the live copy (the instance's listener) before storing.
void KorvelGlobal::setKorvelBaseUrl(const QString &url)
{
    // Called for its side effect: building the instance installs the listener that updates the
    // live copy when Korveltems stores the URL, so even the first call in the process keeps the
    // live copy in step.
    instance();
    Korveltems().setKorvelBaseUrl(url);
}

void KorvelGlobal::setStoryBaseUrl(const QString &url)
{
    instance();
    Korveltems().setStoryBaseUrl(url);
}
void KorvelGlobal::setFirebaseToken(const QString &token) { Korveltems().setFirebaseToken(token); }
QString KorvelGlobal::chequeColumnsOrder(double windowWidth) { return Korveltems().getChequeColumnsOrder(windowWidth); }
void KorvelGlobal::setChequeColumnsOrder(const QString &json) { Korveltems().setChequeColumnOrder(json); }
QString KorvelGlobal::factorColumnsOrder(double windowWidth) { return Korveltems().getFactorColumnsOrder(windowWidth); }
void KorvelGlobal::setFactorColumnsOrder(const QString &json) { Korveltems().setFactorColumnOrder(json); }

// An empty stored text is treated the same as an absent one, so either answers none.
std::optional<QString> KorvelGlobal::gridLayout(const QString &key)
{
    const std::optional<QString> v = KorvelPreference::store().getString(Korveltems::_getFieldName(key));
    if (!v || v->isEmpty())
        return std::nullopt;
    return v;
}

void KorvelGlobal::setGridLayout(const QString &key, const QString &json) { KorvelPreference().savePref(Korveltems::_getFieldName(key), json); }
int KorvelGlobal::typeDatePicker() { return Korveltems::typeDatePicker(); }
void KorvelGlobal::setTypeDatePicker(int tab) { Korveltems::setTypeDatePicker(tab); }

// An empty id answers empty without reading the store; any other id is used as the raw key.
QString KorvelGlobal::reportTitleForTemplate(const QString &templateId)
{
    if (templateId.isEmpty())
        return QString();
    return KorvelPreference::store().getString(templateId).value_or(QString());
}

void KorvelGlobal::setReportTitleForTemplate(const QString &templateId, const QString &title)
{
    if (!templateId.isEmpty())
        Korveltems().setReportTitleForTemplate(templateId, title);
}

QString KorvelGlobal::shownChangesVersion() { return Korveltems().appVersion(); }
void KorvelGlobal::setShownChangesVersion(const QString &version) { Korveltems().setAppVersion(version); }
QString KorvelGlobal::userEmail() { return Korveltems().userEmail(); }
QString KorvelGlobal::userPhoneNumber() { return Korveltems().userPhoneNumber(); }

QString KorvelGlobal::configuredValue(const QString &rawKey)
{
    try {
        // A stored value the store cannot give as text throws; it is caught here and answered as
        // empty, like an absent key.
        return KorvelPreference::store().getString(rawKey).value_or(QString());
    } catch (const std::exception &) {
        return QString();
    }
}

QStringList KorvelGlobal::pinnedChequeGroups() { return Korveltems().pinnedChequeGroups(); }
void KorvelGlobal::setPinnedChequeGroups(const QStringList &ids) { Korveltems().setPinnedChequeGroups(ids); }
QStringList KorvelGlobal::pinnedFactorGroups() { return Korveltems().pinnedFactorGroups(); }
void KorvelGlobal::setPinnedFactorGroups(const QStringList &ids) { Korveltems().setPinnedFactorGroups(ids); }
bool KorvelGlobal::isSampleDataInserted() { return Korveltems().isSampleDataInserted(); }
void KorvelGlobal::setSampleDataInserted() { Korveltems().setSampleDataInserted(); }
qint64 KorvelGlobal::syncLastSyncedAtMs() { return Korveltems().syncLastSyncedAtMs(); }
void KorvelGlobal::setSyncLastSyncedAtMs(qint64 ms) { Korveltems().setSyncLastSyncedAtMs(ms); }
QString KorvelGlobal::syncRunHistoryJson() { return Korveltems().syncRunHistoryJson(); }
void KorvelGlobal::setSyncRunHistoryJson(const QString &json) { Korveltems().setSyncRunHistoryJson(json); }
std::vector<QMap<QString, QString>> KorvelGlobal::syncClientDate() { return Korveltems().SyncClientDate(); }
void KorvelGlobal::setSyncClientDate(const std::vector<QMap<QString, QString>> &floors) { Korveltems().setSyncClientDate(floors); }

std::optional<QString> KorvelGlobal::currentWorkspaceId() { return Korveltems::currentWorkspaceId(); }

namespace {

// A value of another type under the key (a hand-edited file) reads as 0, never as a failure.
qint64 storedIntOrZero(const PreferenceKey<qint64> &key)
{
    // The key's fallback answers both an absent value and a read that throws; nothing is written
    // either way.
    try {
        return KorvelPreference::store().getInt(Korveltems::_getFieldName(key.text())).value_or(key.fallback);
    } catch (const std::exception &) {
        return key.fallback;
    }
}

} // namespace

qint64 KorvelGlobal::lockFailedAttempts() { return storedIntOrZero(keys::lockFailedAttempts); }
qint64 KorvelGlobal::lockRetryAt() { return storedIntOrZero(keys::lockRetryAt); }

// The two values are stored one after the other, failures first, each under its own field name.
void KorvelGlobal::setLockAttempts(qint64 failures, qint64 retryAt)
{
    const KorvelPreference prefs;
    prefs.savePrefInt(Korveltems::_getFieldName(keys::lockFailedAttempts.text()), failures);
    prefs.savePrefInt(Korveltems::_getFieldName(keys::lockRetryAt.text()), retryAt);
}

// Stops at the first key that cannot be removed and answers false; keys removed before it stay
// removed. No live copy is touched.
bool KorvelGlobal::removeSettings(const QStringList &keyTexts)
{
    const KorvelPreference prefs;
    for (const QString &key : keyTexts)
        if (!prefs.remove(key))
            return false;
    return true;
}

QString KorvelGlobal::getAppFolderForDesktop()
{
    // When the system gives no writable location, the base becomes $HOME/.local/share; with the
    // development backend the folder is then $HOME/.local/share/korvel_dev.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + (instance()->isUsingDevModeForApi() ? QStringLiteral("/korvel_dev") : QStringLiteral("/korvel"));
}

} // namespace korvel
