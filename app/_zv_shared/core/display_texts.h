#pragma once
// Texts assembled from several catalogue messages, in the interface language; each kind of
// assembled text is built here once so that every screen words it alike.
#include <QString>
#include <optional>

#include "model/settlement_period_enum.h"
#include "utils/korvel_utils.h"

namespace korvel {

class DisplayTexts {
public:
    // "From a to b", "From a" or "Until b", for a filter or picker range with either end open.
    static QString rangeText(const std::optional<QString> &from, const std::optional<QString> &to);
    // The same with a dash between the ends, as the range fields show it.
    static QString rangeFieldText(const std::optional<QString> &from, const std::optional<QString> &to);
    // "2 months and 26 days"; "0 days" when the span is empty.
    static QString durationText(const JalaliSpan &span);
    // The distance of a day from today: "Today", or the number of days (written as every day count
    // is, by the decimal helper) and "Previous Day" / "Next day".
    static QString dayDistanceText(qint64 days);
    // The unit of a settlement period as its count is written after a number ("months", "days").
    static QString settlementUnitName(SettlementPeriodEnum unit);
};

} // namespace korvel
