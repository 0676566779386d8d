#pragma once
// The settings an invoice raas is computed with; callers hand them down as values.
#include "model/round_type.h"

namespace korvel {

struct FactorRaasOptions {
    RoundType roundType = RoundType::none;
    bool areMonth30Days = false;
};

} // namespace korvel
