/*
 * Supplies the raas calculators' settings: cheque rounding and plus-interest come from the live
 * global state, while invoice rounding and the 30-day-month flag are read from the stored
 * preferences.
 */
#include "global/raas_settings.h"

#include "global/korvel_global.h"
#include "preferences/korveltems.h"

namespace korvel {

RoundType RaasSettings::chequeRoundType()
{
    return roundTypeFromCode(KorvelGlobal::instance()->defaultRoundType());
}

bool RaasSettings::plusInterest()
{
    return KorvelGlobal::instance()->plusInterest();
}

FactorRaasOptions RaasSettings::factorOptions()
{
    const Korveltems items(KorvelGlobal::korvelSharedPreferences());
    return {roundTypeFromCode(items.defaultRoundType()), items.isFactorRaas30Days()};
}

} // namespace korvel
