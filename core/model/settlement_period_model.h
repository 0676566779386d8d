#pragma once
// A settlement term: a number of days or months.
#include "model/settlement_period_enum.h"

#include <QtGlobal>

namespace korvel {

struct SettlementPeriodModel {
    qint64 period = 0;
    SettlementPeriodEnum type = SettlementPeriodEnum::daily;

    SettlementPeriodModel copyWith(qint64 newPeriod) const { return {newPeriod, type}; }
    bool operator==(const SettlementPeriodModel &) const = default;
};

} // namespace korvel
