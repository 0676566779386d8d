#pragma once
// One row of a group as an edit hands it to the store, for each kind: the values the user can
// change and, for a row that came from the store, its uuid.
#include "model/settlement_period_enum.h"

#include <QString>
#include <optional>

namespace korvel {

// One cheque row as the edit writes it; its dates are already reduced to their day.
struct ChequeRowEdit {
    QString id; // empty for a new cheque
    double price = 0;
    qint64 date = 0;
    qint64 offsetDate = 0;
    QString description;
};

// One invoice row as the edit writes it: its stored uuid when it came from the store.
struct FactorRowEdit {
    std::optional<QString> id;
    double price = 0;
    qint64 date = 0; // any instant of the day; stored as the day's local midnight
    qint64 settlementDuration = 0;
    SettlementPeriodEnum settlementType = SettlementPeriodEnum::daily;
    QString description;
};

} // namespace korvel
