#include "settings/default_settings.h"

#include <cmath>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "settings/app_lock_secrets.h"
#include "settings/color_tag_labels.h"

namespace korvel {

void DefaultSettings::setPlusInterest(bool value)
{
    KorvelGlobal::instance()->setPlusInterest(value);
}

bool DefaultSettings::setSettlementCount(double count)
{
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
    static const QStringList keys{"fourDigitPin",     "defaultCurrency",  "defaultSettlementPeriod",
                                  "defaultSettlementEnum", "isFactorRaas30Days", "isAutoCalculatorAndCalendar",
                                  "defaultInterest",  "defaultRoundType", "isAddSignature",
                                  "plusInterest",     "hasSeenIntro",     "isAutoBackup",
                                  "doNotShowPrintSetting", "printPaperType", "pinCode"};
    return keys;
}

bool DefaultSettings::resetDefaults()
{
    KorvelPreference prefs;
    for (const QString &key : resetKeys())
        if (!prefs.remove(key))
            return false;
    ColorTagLabels::removeAll();
    LockAttempts::shared().reset();
    KorvelGlobal *g = KorvelGlobal::instance();
    g->reloadFromPreferences();
    // No lock secret is left set.
    g->setPinCode(QString());
    g->setFourDigitPassword(QString());
    return true;
}

} // namespace korvel
