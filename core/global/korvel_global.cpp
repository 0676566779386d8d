#include "global/korvel_global.h"

#include <QDir>
#include <QStandardPaths>

#include "preferences/korveltems.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

QString autoSyncModeName(const QString &stored)
{
    return stored == QLatin1String("manual") ? QStringLiteral("manual") : QStringLiteral("afterChange");
}

} // namespace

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

// A setting holding a value of the wrong type would make its getter throw into a screen; the live
// copy falls back to the default instead and the fault is logged. Nothing is written.
template <typename T, typename Load>
T KorvelGlobal::loadSetting(const char *name, Load load, T fallback)
{
    try {
        return load();
    } catch (const std::exception &e) {
        // The logger reads live settings itself; never log a failure met while logging one.
        static bool logging = false;
        if (logging)
            return fallback;
        logging = true;
        ZvLogger::log(QStringLiteral("[WARN][App] setting %1 unreadable, using its default").arg(QLatin1String(name)),
                      {{QStringLiteral("cause"), QString::fromUtf8(e.what())}});
        logging = false;
        return fallback;
    }
}

QString KorvelGlobal::appLocale() const
{
    if (!_appLocale)
        _appLocale = loadSetting<QString>("appLocale", [] { Korveltems kt; return kt.appLocale(); }, QStringLiteral("fa"));
    return *_appLocale;
}

void KorvelGlobal::setAppLocale(const QString &v)
{
    const bool changed = appLocale() != v;
    _appLocale = v;
    Korveltems kt;
    kt.setAppLocale(v);
    if (changed)
        emit appLocaleChanged(v);
}

bool KorvelGlobal::isUsingDevModeForApi() const
{
    if (!_isUsingDevModeForApi)
        _isUsingDevModeForApi = loadSetting<bool>("isUsingDevModeForApi", [] { Korveltems kt; return kt.DevModeForApisIsEnable(); }, false);
    return *_isUsingDevModeForApi;
}

void KorvelGlobal::setIsUsingDevModeForApi(bool v)
{
    const bool changed = isUsingDevModeForApi() != v;
    _isUsingDevModeForApi = v;
    Korveltems kt;
    KorvelPreference().savePrefBool(QStringLiteral("DevModeForApisIsEnable_release"), v);
    if (changed)
        emit isUsingDevModeForApiChanged(v);
}

bool KorvelGlobal::isOnDeveloperMode() const
{
    if (!_isOnDeveloperMode)
        _isOnDeveloperMode = loadSetting<bool>("isOnDeveloperMode", [] { Korveltems kt; return kt.isOnDeveloperMode(); }, false);
    return *_isOnDeveloperMode;
}

void KorvelGlobal::setIsOnDeveloperMode(bool v)
{
    const bool changed = isOnDeveloperMode() != v;
    _isOnDeveloperMode = v;
    Korveltems kt;
    KorvelPreference().savePrefBool(Korveltems::_getFieldName(QStringLiteral("isOnDeveloperMode")), v);
    if (changed)
        emit isOnDeveloperModeChanged(v);
}

bool KorvelGlobal::isLiveLogConsoleEnabled() const
{
    if (!_isLiveLogConsoleEnabled)
        _isLiveLogConsoleEnabled = loadSetting<bool>("isLiveLogConsoleEnabled", [] { Korveltems kt; return kt.liveLogConsoleEnabled(); }, false);
    return *_isLiveLogConsoleEnabled;
}

void KorvelGlobal::setIsLiveLogConsoleEnabled(bool v)
{
    const bool changed = isLiveLogConsoleEnabled() != v;
    _isLiveLogConsoleEnabled = v;
    Korveltems kt;
    KorvelPreference().savePrefBool(Korveltems::_getFieldName(QStringLiteral("liveLogConsoleEnabled")), v);
    if (changed)
        emit isLiveLogConsoleEnabledChanged(v);
}

int KorvelGlobal::themeMode() const
{
    if (!_themeMode)
        _themeMode = loadSetting<int>("themeMode", [] { Korveltems kt; return kt.themeMode(); }, 0);
    return *_themeMode;
}

void KorvelGlobal::setThemeMode(int v)
{
    const bool changed = themeMode() != v;
    _themeMode = v;
    Korveltems kt;
    kt.setThemeMode(v);
    if (changed)
        emit themeModeChanged(v);
}

bool KorvelGlobal::isPinActive() const
{
    if (!_isPinActive)
        _isPinActive = loadSetting<bool>("isPinActive", [] { Korveltems kt; return kt.isPinActive(); }, false);
    return *_isPinActive;
}

void KorvelGlobal::setIsPinActive(bool v)
{
    const bool changed = isPinActive() != v;
    _isPinActive = v;
    Korveltems kt;
    kt.setPinActive(v);
    if (changed)
        emit isPinActiveChanged(v);
}

QString KorvelGlobal::pinCode() const
{
    if (!_pinCode)
        _pinCode = loadSetting<QString>("pinCode", [] { Korveltems kt; return kt.pinCode(); }, QString());
    return *_pinCode;
}

void KorvelGlobal::setPinCode(const QString &v)
{
    const bool changed = pinCode() != v;
    _pinCode = v;
    Korveltems kt;
    kt.setPinCode(v);
    if (changed)
        emit pinCodeChanged(v);
}

QString KorvelGlobal::fourDigitPassword() const
{
    if (!_fourDigitPassword)
        _fourDigitPassword = loadSetting<QString>("fourDigitPassword", [] { Korveltems kt; return kt.fourDigitPassword(); }, QString());
    return *_fourDigitPassword;
}

void KorvelGlobal::setFourDigitPassword(const QString &v)
{
    const bool changed = fourDigitPassword() != v;
    _fourDigitPassword = v;
    Korveltems kt;
    kt.setFourDigitPin(v);
    if (changed)
        emit fourDigitPasswordChanged(v);
}

double KorvelGlobal::defaultInterest() const
{
    if (!_defaultInterest)
        _defaultInterest = loadSetting<double>("defaultInterest", [] { Korveltems kt; return kt.defaultInterest(); }, 4.0);
    return *_defaultInterest;
}

void KorvelGlobal::setDefaultInterest(double v)
{
    const bool changed = defaultInterest() != v;
    _defaultInterest = v;
    Korveltems kt;
    kt.setDefaultInterest(v);
    if (changed)
        emit defaultInterestChanged(v);
}

CurrencyEnum KorvelGlobal::defaultCurrency() const
{
    if (!_defaultCurrency)
        _defaultCurrency = loadSetting<CurrencyEnum>("defaultCurrency", [] { Korveltems kt; return currencyFromValue(kt.defaultCurrency()); }, CurrencyEnum::Rial);
    return *_defaultCurrency;
}

void KorvelGlobal::setDefaultCurrency(CurrencyEnum v)
{
    const bool changed = !(defaultCurrency() == v);
    _defaultCurrency = v;
    Korveltems kt;
    kt.setDefaultCurrency(currencyValue(v));
    if (changed)
        emit defaultCurrencyChanged(v);
}

RoundType KorvelGlobal::defaultRoundType() const
{
    if (!_defaultRoundType)
        _defaultRoundType = loadSetting<RoundType>("defaultRoundType", [] { Korveltems kt; return roundTypeFromCode(kt.defaultRoundType()); }, RoundType::none);
    return *_defaultRoundType;
}

void KorvelGlobal::setDefaultRoundType(RoundType v)
{
    const bool changed = !(defaultRoundType() == v);
    _defaultRoundType = v;
    Korveltems kt;
    kt.setDefaultRoundType(roundTypeValue(v));
    if (changed)
        emit defaultRoundTypeChanged(v);
}

SettlementPeriodModel KorvelGlobal::defaultSettlementPeriod() const
{
    if (!_defaultSettlementPeriod)
        _defaultSettlementPeriod = loadSetting<SettlementPeriodModel>("defaultSettlementPeriod", [] { Korveltems kt; return SettlementPeriodModel{kt.defaultSettlementPeriod(), settlementPeriodFromValue(kt.defaultSettlementEnum())}; }, (SettlementPeriodModel{30, SettlementPeriodEnum::daily}));
    return *_defaultSettlementPeriod;
}

void KorvelGlobal::setDefaultSettlementPeriod(const SettlementPeriodModel &v)
{
    const bool changed = !(defaultSettlementPeriod() == v);
    _defaultSettlementPeriod = v;
    Korveltems kt;
    kt.setDefaultSettlementPeriod(v.period);
    kt.setDefaultSettlementEnum(settlementPeriodValue(v.type));
    if (changed)
        emit defaultSettlementPeriodChanged(v);
}


bool KorvelGlobal::plusInterest() const
{
    if (!_plusInterest)
        _plusInterest = loadSetting<bool>("plusInterest", [] { Korveltems kt; return kt.plusInterest(); }, true);
    return *_plusInterest;
}

void KorvelGlobal::setPlusInterest(bool v)
{
    const bool changed = plusInterest() != v;
    _plusInterest = v;
    Korveltems kt;
    kt.setPlusInterest(v);
    if (changed)
        emit plusInterestChanged(v);
}

bool KorvelGlobal::isAddSignature() const
{
    if (!_isAddSignature)
        _isAddSignature = loadSetting<bool>("isAddSignature", [] { Korveltems kt; return kt.isAddSignature(); }, false);
    return *_isAddSignature;
}

void KorvelGlobal::setIsAddSignature(bool v)
{
    const bool changed = isAddSignature() != v;
    _isAddSignature = v;
    Korveltems kt;
    kt.setAddSignature(v);
    if (changed)
        emit isAddSignatureChanged(v);
}

bool KorvelGlobal::isAutoCalculatorAndCalendar() const
{
    if (!_isAutoCalculatorAndCalendar)
        _isAutoCalculatorAndCalendar = loadSetting<bool>("isAutoCalculatorAndCalendar", [] { Korveltems kt; return kt.isAutoCalculatorAndCalendar(); }, true);
    return *_isAutoCalculatorAndCalendar;
}

void KorvelGlobal::setIsAutoCalculatorAndCalendar(bool v)
{
    const bool changed = isAutoCalculatorAndCalendar() != v;
    _isAutoCalculatorAndCalendar = v;
    Korveltems kt;
    kt.setAutoCalculatorAndCalendar(v);
    if (changed)
        emit isAutoCalculatorAndCalendarChanged(v);
}

bool KorvelGlobal::isFactorRaas30Days() const
{
    if (!_isFactorRaas30Days)
        _isFactorRaas30Days = loadSetting<bool>("isFactorRaas30Days", [] { Korveltems kt; return kt.isFactorRaas30Days(); }, false);
    return *_isFactorRaas30Days;
}

void KorvelGlobal::setIsFactorRaas30Days(bool v)
{
    const bool changed = isFactorRaas30Days() != v;
    _isFactorRaas30Days = v;
    Korveltems kt;
    kt.setFactorRaas30Days(v);
    if (changed)
        emit isFactorRaas30DaysChanged(v);
}

bool KorvelGlobal::isAutoBackup() const
{
    if (!_isAutoBackup)
        _isAutoBackup = loadSetting<bool>("isAutoBackup", [] { Korveltems kt; return kt.isAutoBackup(); }, false);
    return *_isAutoBackup;
}

void KorvelGlobal::setIsAutoBackup(bool v)
{
    const bool changed = isAutoBackup() != v;
    _isAutoBackup = v;
    Korveltems kt;
    kt.setAutoBackup(v);
    if (changed)
        emit isAutoBackupChanged(v);
}

qint64 KorvelGlobal::lastBackupDate() const
{
    if (!_lastBackupDate)
        _lastBackupDate = loadSetting<qint64>("lastBackupDate", [] { Korveltems kt; return kt.lastBackupDate(); }, 0);
    return *_lastBackupDate;
}

void KorvelGlobal::setLastBackupDate(qint64 v)
{
    const bool changed = lastBackupDate() != v;
    _lastBackupDate = v;
    Korveltems kt;
    kt.setLastBackupDate(v);
    if (changed)
        emit lastBackupDateChanged(v);
}

BackupPeriodEnum KorvelGlobal::backupPeriod() const
{
    if (!_backupPeriod)
        _backupPeriod = loadSetting<BackupPeriodEnum>("backupPeriod", [] { Korveltems kt; return backupPeriodFromDays(kt.backupPeriod()); }, BackupPeriodEnum::daily);
    return *_backupPeriod;
}

void KorvelGlobal::setBackupPeriod(BackupPeriodEnum v)
{
    const bool changed = !(backupPeriod() == v);
    _backupPeriod = v;
    Korveltems kt;
    kt.setBackupPeriod(backupPeriodDays(v));
    if (changed)
        emit backupPeriodChanged(v);
}

BackupMaxFileEnum KorvelGlobal::backupMaxFile() const
{
    if (!_backupMaxFile)
        _backupMaxFile = loadSetting<BackupMaxFileEnum>("backupMaxFile", [] { Korveltems kt; return backupMaxFileFromCount(kt.backupMaxFile()); }, BackupMaxFileEnum::five);
    return *_backupMaxFile;
}

void KorvelGlobal::setBackupMaxFile(BackupMaxFileEnum v)
{
    const bool changed = !(backupMaxFile() == v);
    _backupMaxFile = v;
    Korveltems kt;
    kt.setBackupMaxFile(backupMaxFileCount(v));
    if (changed)
        emit backupMaxFileChanged(v);
}

bool KorvelGlobal::hasSeenIntro() const
{
    if (!_hasSeenIntro)
        _hasSeenIntro = loadSetting<bool>("hasSeenIntro", [] { Korveltems kt; return kt.hasSeenIntro(); }, false);
    return *_hasSeenIntro;
}

void KorvelGlobal::setHasSeenIntro(bool v)
{
    const bool changed = hasSeenIntro() != v;
    _hasSeenIntro = v;
    Korveltems kt;
    KorvelPreference().savePrefBool(Korveltems::_getFieldName(QStringLiteral("hasSeenIntro")), v);
    if (changed)
        emit hasSeenIntroChanged(v);
}

bool KorvelGlobal::useReporterDebugSilentMode() const
{
    if (!_useReporterDebugSilentMode)
        _useReporterDebugSilentMode = loadSetting<bool>("useReporterDebugSilentMode", [] { Korveltems kt; return kt.useReporterDebugSilentMode(); }, true);
    return *_useReporterDebugSilentMode;
}

void KorvelGlobal::setUseReporterDebugSilentMode(bool v)
{
    const bool changed = useReporterDebugSilentMode() != v;
    _useReporterDebugSilentMode = v;
    Korveltems kt;
    kt.setUseReporterDebugSilentMode(v);
    if (changed)
        emit useReporterDebugSilentModeChanged(v);
}

bool KorvelGlobal::useReporterReleaseSilentMode() const
{
    if (!_useReporterReleaseSilentMode)
        _useReporterReleaseSilentMode = loadSetting<bool>("useReporterReleaseSilentMode", [] { Korveltems kt; return kt.useReporterReleaseSilentMode(); }, true);
    return *_useReporterReleaseSilentMode;
}

void KorvelGlobal::setUseReporterReleaseSilentMode(bool v)
{
    const bool changed = useReporterReleaseSilentMode() != v;
    _useReporterReleaseSilentMode = v;
    Korveltems kt;
    kt.setUseReporterReleaseSilentMode(v);
    if (changed)
        emit useReporterReleaseSilentModeChanged(v);
}

QString KorvelGlobal::devAppSourceOverride() const
{
    if (!_devAppSourceOverride)
        _devAppSourceOverride = loadSetting<QString>("devAppSourceOverride", [] { Korveltems kt; return kt.DevAppSourceOverride(); }, QString());
    return *_devAppSourceOverride;
}

void KorvelGlobal::setDevAppSourceOverride(const QString &v)
{
    const bool changed = devAppSourceOverride() != v;
    _devAppSourceOverride = v;
    Korveltems kt;
    KorvelPreference().savePref(Korveltems::_getFieldName(QStringLiteral("DevAppSourceOverride")), v);
    if (changed)
        emit devAppSourceOverrideChanged(v);
}

int KorvelGlobal::newNotificationsCount() const
{
    if (!_newNotificationsCount)
        _newNotificationsCount = loadSetting<int>("newNotificationsCount", [] { Korveltems kt; return int(kt.newNotificationsCount()); }, 0);
    return *_newNotificationsCount;
}

void KorvelGlobal::setNewNotificationsCount(int v)
{
    const bool changed = newNotificationsCount() != v;
    _newNotificationsCount = v;
    Korveltems kt;
    kt.setNewNotificationsCount(v);
    if (changed)
        emit newNotificationsCountChanged(v);
}

QString KorvelGlobal::autoSyncMode() const
{
    if (!_autoSyncMode)
        _autoSyncMode = loadSetting<QString>("autoSyncMode", [] { Korveltems kt; return autoSyncModeName(kt.autoSyncMode()); }, QStringLiteral("afterChange"));
    return *_autoSyncMode;
}

void KorvelGlobal::setAutoSyncMode(const QString &v)
{
    const bool changed = autoSyncMode() != v;
    _autoSyncMode = v;
    Korveltems kt;
    kt.setAutoSyncMode(v);
    if (changed)
        emit autoSyncModeChanged(v);
}

bool KorvelGlobal::syncOnLowBattery() const
{
    if (!_syncOnLowBattery)
        _syncOnLowBattery = loadSetting<bool>("syncOnLowBattery", [] { Korveltems kt; return kt.syncOnLowBattery(); }, false);
    return *_syncOnLowBattery;
}

void KorvelGlobal::setSyncOnLowBattery(bool v)
{
    const bool changed = syncOnLowBattery() != v;
    _syncOnLowBattery = v;
    Korveltems kt;
    KorvelPreference().savePrefBool(Korveltems::_getFieldName(QStringLiteral("syncOnLowBattery")), v);
    if (changed)
        emit syncOnLowBatteryChanged(v);
}

bool KorvelGlobal::syncWifiOnly() const
{
    if (!_syncWifiOnly)
        _syncWifiOnly = loadSetting<bool>("syncWifiOnly", [] { Korveltems kt; return kt.syncWifiOnly(); }, false);
    return *_syncWifiOnly;
}

void KorvelGlobal::setSyncWifiOnly(bool v)
{
    const bool changed = syncWifiOnly() != v;
    _syncWifiOnly = v;
    Korveltems kt;
    KorvelPreference().savePrefBool(Korveltems::_getFieldName(QStringLiteral("syncWifiOnly")), v);
    if (changed)
        emit syncWifiOnlyChanged(v);
}

bool KorvelGlobal::vibrateAfterAutoSync() const
{
    if (!_vibrateAfterAutoSync)
        _vibrateAfterAutoSync = loadSetting<bool>("vibrateAfterAutoSync", [] { Korveltems kt; return kt.vibrateAfterAutoSync(); }, false);
    return *_vibrateAfterAutoSync;
}

void KorvelGlobal::setVibrateAfterAutoSync(bool v)
{
    const bool changed = vibrateAfterAutoSync() != v;
    _vibrateAfterAutoSync = v;
    Korveltems kt;
    KorvelPreference().savePrefBool(Korveltems::_getFieldName(QStringLiteral("vibrateAfterAutoSync")), v);
    if (changed)
        emit vibrateAfterAutoSyncChanged(v);
}

QString KorvelGlobal::korvelBaseUrl() const
{
    if (!_korvelBaseUrl)
        _korvelBaseUrl = loadSetting<QString>("korvelBaseUrl", [] { return Korveltems().korvelBaseUrl(); }, QString());
    return *_korvelBaseUrl;
}

QString KorvelGlobal::storyBaseUrl() const
{
    if (!_storyBaseUrl)
        _storyBaseUrl = loadSetting<QString>("storyBaseUrl", [] { return Korveltems().storyBaseUrl(); }, QString());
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

void KorvelGlobal::reloadFromPreferences()
{
    // The development flag first: it decides which keys the others are read from.
    if (_isUsingDevModeForApi) {
        const bool old = *_isUsingDevModeForApi;
        _isUsingDevModeForApi.reset();
        if (isUsingDevModeForApi() != old)
            emit isUsingDevModeForApiChanged(isUsingDevModeForApi());
    }
    if (_appLocale) {
        const QString old = *_appLocale;
        _appLocale.reset();
        if (appLocale() != old)
            emit appLocaleChanged(appLocale());
    }
    if (_isOnDeveloperMode) {
        const bool old = *_isOnDeveloperMode;
        _isOnDeveloperMode.reset();
        if (isOnDeveloperMode() != old)
            emit isOnDeveloperModeChanged(isOnDeveloperMode());
    }
    if (_isLiveLogConsoleEnabled) {
        const bool old = *_isLiveLogConsoleEnabled;
        _isLiveLogConsoleEnabled.reset();
        if (isLiveLogConsoleEnabled() != old)
            emit isLiveLogConsoleEnabledChanged(isLiveLogConsoleEnabled());
    }
    if (_themeMode) {
        const int old = *_themeMode;
        _themeMode.reset();
        if (themeMode() != old)
            emit themeModeChanged(themeMode());
    }
    if (_isPinActive) {
        const bool old = *_isPinActive;
        _isPinActive.reset();
        if (isPinActive() != old)
            emit isPinActiveChanged(isPinActive());
    }
    if (_pinCode) {
        const QString old = *_pinCode;
        _pinCode.reset();
        if (pinCode() != old)
            emit pinCodeChanged(pinCode());
    }
    if (_fourDigitPassword) {
        const QString old = *_fourDigitPassword;
        _fourDigitPassword.reset();
        if (fourDigitPassword() != old)
            emit fourDigitPasswordChanged(fourDigitPassword());
    }
    if (_defaultInterest) {
        const double old = *_defaultInterest;
        _defaultInterest.reset();
        if (defaultInterest() != old)
            emit defaultInterestChanged(defaultInterest());
    }
    if (_defaultCurrency) {
        const CurrencyEnum old = *_defaultCurrency;
        _defaultCurrency.reset();
        if (!(defaultCurrency() == old))
            emit defaultCurrencyChanged(defaultCurrency());
    }
    if (_defaultRoundType) {
        const RoundType old = *_defaultRoundType;
        _defaultRoundType.reset();
        if (!(defaultRoundType() == old))
            emit defaultRoundTypeChanged(defaultRoundType());
    }
    if (_defaultSettlementPeriod) {
        const SettlementPeriodModel old = *_defaultSettlementPeriod;
        _defaultSettlementPeriod.reset();
        if (!(defaultSettlementPeriod() == old))
            emit defaultSettlementPeriodChanged(defaultSettlementPeriod());
    }
    if (_plusInterest) {
        const bool old = *_plusInterest;
        _plusInterest.reset();
        if (plusInterest() != old)
            emit plusInterestChanged(plusInterest());
    }
    if (_isAddSignature) {
        const bool old = *_isAddSignature;
        _isAddSignature.reset();
        if (isAddSignature() != old)
            emit isAddSignatureChanged(isAddSignature());
    }
    if (_isAutoCalculatorAndCalendar) {
        const bool old = *_isAutoCalculatorAndCalendar;
        _isAutoCalculatorAndCalendar.reset();
        if (isAutoCalculatorAndCalendar() != old)
            emit isAutoCalculatorAndCalendarChanged(isAutoCalculatorAndCalendar());
    }
    if (_isFactorRaas30Days) {
        const bool old = *_isFactorRaas30Days;
        _isFactorRaas30Days.reset();
        if (isFactorRaas30Days() != old)
            emit isFactorRaas30DaysChanged(isFactorRaas30Days());
    }
    if (_isAutoBackup) {
        const bool old = *_isAutoBackup;
        _isAutoBackup.reset();
        if (isAutoBackup() != old)
            emit isAutoBackupChanged(isAutoBackup());
    }
    if (_lastBackupDate) {
        const qint64 old = *_lastBackupDate;
        _lastBackupDate.reset();
        if (lastBackupDate() != old)
            emit lastBackupDateChanged(lastBackupDate());
    }
    if (_backupPeriod) {
        const BackupPeriodEnum old = *_backupPeriod;
        _backupPeriod.reset();
        if (!(backupPeriod() == old))
            emit backupPeriodChanged(backupPeriod());
    }
    if (_backupMaxFile) {
        const BackupMaxFileEnum old = *_backupMaxFile;
        _backupMaxFile.reset();
        if (!(backupMaxFile() == old))
            emit backupMaxFileChanged(backupMaxFile());
    }
    if (_hasSeenIntro) {
        const bool old = *_hasSeenIntro;
        _hasSeenIntro.reset();
        if (hasSeenIntro() != old)
            emit hasSeenIntroChanged(hasSeenIntro());
    }
    if (_useReporterDebugSilentMode) {
        const bool old = *_useReporterDebugSilentMode;
        _useReporterDebugSilentMode.reset();
        if (useReporterDebugSilentMode() != old)
            emit useReporterDebugSilentModeChanged(useReporterDebugSilentMode());
    }
    if (_useReporterReleaseSilentMode) {
        const bool old = *_useReporterReleaseSilentMode;
        _useReporterReleaseSilentMode.reset();
        if (useReporterReleaseSilentMode() != old)
            emit useReporterReleaseSilentModeChanged(useReporterReleaseSilentMode());
    }
    if (_devAppSourceOverride) {
        const QString old = *_devAppSourceOverride;
        _devAppSourceOverride.reset();
        if (devAppSourceOverride() != old)
            emit devAppSourceOverrideChanged(devAppSourceOverride());
    }
    if (_newNotificationsCount) {
        const int old = *_newNotificationsCount;
        _newNotificationsCount.reset();
        if (newNotificationsCount() != old)
            emit newNotificationsCountChanged(newNotificationsCount());
    }
    if (_autoSyncMode) {
        const QString old = *_autoSyncMode;
        _autoSyncMode.reset();
        if (autoSyncMode() != old)
            emit autoSyncModeChanged(autoSyncMode());
    }
    if (_syncOnLowBattery) {
        const bool old = *_syncOnLowBattery;
        _syncOnLowBattery.reset();
        if (syncOnLowBattery() != old)
            emit syncOnLowBatteryChanged(syncOnLowBattery());
    }
    if (_syncWifiOnly) {
        const bool old = *_syncWifiOnly;
        _syncWifiOnly.reset();
        if (syncWifiOnly() != old)
            emit syncWifiOnlyChanged(syncWifiOnly());
    }
    if (_vibrateAfterAutoSync) {
        const bool old = *_vibrateAfterAutoSync;
        _vibrateAfterAutoSync.reset();
        if (vibrateAfterAutoSync() != old)
            emit vibrateAfterAutoSyncChanged(vibrateAfterAutoSync());
    }
    if (_korvelBaseUrl) {
        _korvelBaseUrl.reset();
        emit korvelBaseUrlChanged(korvelBaseUrl());
    }
    if (_storyBaseUrl) {
        _storyBaseUrl.reset();
        emit storyBaseUrlChanged(storyBaseUrl());
    }
}

QString KorvelGlobal::clientId() { return Korveltems().clientId(); }

QString KorvelGlobal::getAppFolderForDesktop()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + (instance()->isUsingDevModeForApi() ? QStringLiteral("/korvel_dev") : QStringLiteral("/korvel"));
}

} // namespace korvel
