/*
 * Each setter forwards one default to the KorvelGlobal instance. The two settlement setters read
 * the current period, change one field of that copy and write the whole period back, so the other
 * field is kept. resetDefaults removes the listed keys and then refreshes the live state from the
 * preferences.
 */
#include "settings/default_settings.h"

#include <cmath>

#include "global/korvel_global.h"
#include "preferences/preference_keys.h"
#include "settings/app_lock_secrets.h"
#include "settings/color_tag_labels.h"

namespace korvel {

void DefaultSettings::setPlusInterest(bool value)
{
    KorvelGlobal::instance()->setPlusInterest(value);
}

bool DefaultSettings::setSettlementCount(double count)
{
    // Rejects NaN, infinities, negatives and anything above 1e9 before the stored period is
    // touched; 3.9 is stored as 3.
    if (!std::isfinite(count) || count < 0 || count > 1e9)
        return false;
    SettlementPeriodModel period = KorvelGlobal::instance()->defaultSettlementPeriod();
    period.period = qint64(std::trunc(count));
    KorvelGlobal::instance()->setDefaultSettlementPeriod(period);
    return true;
}

void DefaultSettings::setSettlementKind(SettlementPeriodEnum kind)
{
    SettlementPeriodModel period = KorvelGlobal::instance()->defaultSettlementPeriod();
    period.type = kind;
    KorvelGlobal::instance()->setDefaultSettlementPeriod(period);
}

void DefaultSettings::setDefaultInterest(double percent)
{
    KorvelGlobal::instance()->setDefaultInterest(percent);
}

void DefaultSettings::setCurrency(CurrencyEnum currency)
{
    KorvelGlobal::instance()->setDefaultCurrency(currency);
}

void DefaultSettings::setRoundType(RoundType type)
{
    KorvelGlobal::instance()->setDefaultRoundType(type);
}

void DefaultSettings::setLanguage(const QString &code)
{
    KorvelGlobal::instance()->setAppLocale(code);
}

const QStringList &DefaultSettings::resetKeys()
{
    namespace k = preference_keys;
    static const QStringList keys{
        k::fourDigitPassword.text(), k::defaultCurrency.text(), k::defaultSettlementPeriod.text(),
        k::defaultSettlementEnum.text(), k::isFactorRaas30Days.text(), k::isAutoCalculatorAndCalendar.text(),
        k::defaultInterest.text(), k::defaultRoundType.text(), k::isAddSignature.text(),
        k::plusInterest.text(), k::hasSeenIntro.text(), k::isAutoBackup.text(),
        k::doNotShowPrintSetting.text(), k::printPaper.text(), k::pinCode.text()};
    return keys;
}

bool DefaultSettings::resetDefaults()
{
    // Returns before the labels or the attempt count are touched when a removal fails.
    if (!KorvelGlobal::removeSettings(resetKeys()))
        return false;
    ColorTagLabels::removeAll();
    LockAttempts::shared().reset();
    KorvelGlobal *g = KorvelGlobal::instance();
    // Reloading comes after the removals so each live setting picks up its default rather than its
    // old value.
    g->reloadFromPreferences();
    // No lock secret is left set.
    g->setPinCode(QString());
    g->setFourDigitPassword(QString());
    return true;
}

} // namespace korvel
