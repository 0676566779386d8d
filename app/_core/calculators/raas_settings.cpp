/*
 * Reads the raas defaults: cheque rounding and plus-interest from KorvelGlobal's state, and factor
 * rounding with the 30-day flag from the shared preferences.
 */
#include "_core/calculators/raas_settings.h"

#include "_core/korvel_global.h"
#include "_core/preferences/korveltems.h"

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
