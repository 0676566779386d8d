#pragma once
// The user's settings the raas calculators are computed with, read in one place above the engine's
// data layer and handed down as values: the live rounding and plus-interest values of the global
// state for cheque groups, and the stored rounding and 30-day-month preferences for invoice groups.
#include "calculators/raas_options.h"
#include "model/round_type.h"

namespace korvel {

class RaasSettings {
public:
    // KorvelGlobal.defaultRoundType, read by each cheque calculator when it is built.
    static RoundType chequeRoundType();
    // KorvelGlobal.plusInterest, read at every cheque getPriceSum.
    static bool plusInterest();
    // The stored preferences defaultRoundType and isFactorRaas30Days.
    static FactorRaasOptions factorOptions();
};

} // namespace korvel
