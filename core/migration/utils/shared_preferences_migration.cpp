/*
 * Applies the older app's settings to this app in two steps. applyFrom parses a shared-preferences
 * XML file and passes each entry's text to note, which turns known keys into optional fields and
 * ignores the rest. write then stores those fields, with defaults for the unset ones, into the
 * preferences, the theme and the app lock. Afterwards the live settings are reloaded and the
 * optional startup reloader is called.
 */
#include "migration/utils/shared_preferences_migration.h"

#include <QDebug>
#include <QFileInfo>
#include <cmath>

#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "migration/utils/legacy_migration_files.h"
#include "migration/utils/legacy_prefs_normalizer.h"
#include "preferences/korveltems.h"
#include "settings/app_lock_secrets.h"

namespace korvel {

namespace {

// A function-local static, so the stored callback exists before first use and is shared by every
// migration object.
std::function<void()> &reloader()
{
    static std::function<void()> fn;
    return fn;
}

} // namespace

void SharedPreferencesMigration::setStartupParametersReloader(std::function<void()> reload)
{
    reloader() = std::move(reload);
}

void SharedPreferencesMigration::note(const QString &key, const QString &value)
{
    if (key == QLatin1String("TOTAL_CALCULATE_STAT")) {
        _totalCalculation = value;
    } else if (key == QLatin1String("SETTLEMENT_DURATION")) {
        bool ok = false;
        // " 45 " gives 45; text that is not a whole number falls back to 30.
        const int days = value.trimmed().toInt(&ok);
        _settlementDuration = ok ? days : 30;
    } else if (key == QLatin1String("SETTLEMENT_TYPE")) {
        // Only "1" means daily; any other value, including an empty one, is monthly.
        _settlementKind = value == QLatin1String("1") ? QStringLiteral("daily") : QStringLiteral("monthly");
    } else if (key == QLatin1String("INTEREST_PERCENT")) {
        bool ok = false;
        const double fraction = value.trimmed().toDouble(&ok);
        // "nan" and "inf" parse too, but are no interest rate.
        _interestFraction = ok && std::isfinite(fraction) ? fraction : 0.04;
    } else if (key == QLatin1String("APP_PIN")) {
        // An empty code clears the PIN, so write stores no lock.
        if (value.isEmpty())
            _pin.reset();
        else
            _pin = value;
    } else if (key == QLatin1String("DARK_THEME")) {
        // Any text but "false" counts as dark, including an empty one. write then picks dark, or
        // light for "false", and the system theme only when the key never appeared.
        _darkTheme = value != QLatin1String("false");
    } else if (key == QLatin1String("CASH_TYPE_INDEX")) {
        currency = value == QLatin1String("0") ? CurrencyEnum::Rial : CurrencyEnum::Toman;
    } else if (key == QLatin1String("RAS_ROUND_TYPE")) {
        // ROUND_UP is 2, ROUND_DOWN is 3, and any other text is 1.
        _roundTypeCode = value == QLatin1String("ROUND_UP") ? 2 : value == QLatin1String("ROUND_DOWN") ? 3 : 1;
    } else if (key == QLatin1String("ARE_MONTHS_30_DAYS")) {
        _months30Days = value == QLatin1String("true");
    } else if (key == QLatin1String("INSERT_SIGN_PLACE_IN_PDF")) {
        _addSignature = value == QLatin1String("true");
    } else if (key == QLatin1String("AUTO_SHOW_CALCULATOR_AND_DATE_PICKER")) {
        _autoCalculator = value == QLatin1String("true");
    }
}

QCoro::Task<bool> SharedPreferencesMigration::applyFrom(QString path)
{
    if (!QFileInfo::exists(path))
        co_return false;
    try {
        const QByteArray bytes = LegacyMigrationFiles::readBounded(path, LegacyMigrationFiles::maxPreferencesBytes);
        bool hasMap = false;
        // Only the XML form is read here, such as the filtered file normalizeLegacyPrefsFile
        // writes. A file without a root map is reported as not applied rather than as an error.
        const LegacyPrefsMap map = _parsePrefsXml(bytes, &hasMap);
        if (!hasMap) {
            qDebug().noquote() << QStringLiteral("No <map> element found in ") + path;
            co_return false;
        }
        for (const auto &[key, value] : map.entries())
            note(key, value.textForm());
        co_await write();
        _refreshLiveSettings();
        if (reloader())
            reloader()();
        co_return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QString::fromUtf8(e.what());
        co_return false;
    }
}

QCoro::Task<void> SharedPreferencesMigration::write()
{
    const Korveltems prefs;
    KorvelGlobal *g = KorvelGlobal::instance();
    // 0 system, 1 light, 2 dark; the theme binding applies the change.
    g->setThemeMode(!_darkTheme ? 0 : *_darkTheme ? 2 : 1);
    prefs.setPlusInterest(_totalCalculation && *_totalCalculation == QLatin1String("SUM_WITH_PROFIT"));
    prefs.setDefaultCurrency(qint64(currency));
    prefs.setFactorRaas30Days(_months30Days.value_or(false));
    prefs.setAutoCalculatorAndCalendar(_autoCalculator.value_or(false));
    prefs.setAddSignature(_addSignature.value_or(false));
    if (_pin) {
        // The older app kept a four-digit code; anything else would become a lock nobody can
        // open, so it is dropped (the lock's own save refuses it as well).
        if (AppLockSecrets::isValidEntry(LockSecretKind::pin, *_pin)) {
            if (!co_await AppLockSecrets::save(LockSecretKind::pin, *_pin))
                ZvLogger::warning(QStringLiteral("The older app's PIN could not be stored"), QStringLiteral("Migration"));
        } else {
            ZvLogger::warning(QStringLiteral("The older app's PIN is not four digits and was not taken over"),
                              QStringLiteral("Migration"));
        }
    }
    double interest = 4.0;
    if (_interestFraction) {
        bool ok = false;
        // The fraction becomes a percentage rounded to three decimals: 0.04 gives "4.000" and so
        // 4.0, and 0.123456 gives "12.346" and so 12.346.
        interest = QString::number(*_interestFraction * 100, 'f', 3).toDouble(&ok);
        if (!ok || !std::isfinite(interest))
            interest = 3;
    }
    prefs.setDefaultInterest(interest);
    prefs.setDefaultSettlementPeriod(_settlementDuration.value_or(30));
    prefs.setDefaultSettlementEnum(_settlementKind.value_or(QStringLiteral("daily")));
    prefs.setDefaultRoundType(_roundTypeCode.value_or(1));
    // The fields from here on are set to fixed values whatever the older app held.
    prefs.setAppLocale(QStringLiteral("fa"));
    prefs.setAppVersion(QString());
    prefs.setBackupMaxFile(10);
    prefs.setPrefsMigrated();
}

void SharedPreferencesMigration::_refreshLiveSettings()
{
    // Every live value already read is read again from the preferences just written.
    KorvelGlobal::instance()->reloadFromPreferences();
}

} // namespace korvel
