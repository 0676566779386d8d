#pragma once
// The settings the raas calculators read, all in one place: the live rounding and plus-interest
// values of the global state for cheque groups, and the stored rounding and 30-day-month
// preferences for invoice groups. Each calculator also takes explicit values, so a caller (or a
// test) can compute with settings other than the user's.
#include "model/round_type.h"

namespace korvel {

struct FactorRaasOptions {
    RoundType roundType = RoundType::none;
    bool areMonth30Days = false;
};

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
