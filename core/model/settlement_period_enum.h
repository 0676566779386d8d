#pragma once
// The unit of a settlement term; stored by name in settlement_type and defaultSettlementEnum.
#include "model/enum_names.h"

namespace korvel {

enum class SettlementPeriodEnum { daily, monthly };

template <>
struct EnumInfo<SettlementPeriodEnum> {
    static constexpr std::string_view typeName = "SettlementPeriodEnum";
    static constexpr std::array<std::string_view, 2> names{"daily", "monthly"};
};

// The stored form, equal to the name.
inline QString settlementPeriodValue(SettlementPeriodEnum unit) { return enumName(unit); }
// "daily" or "monthly" exactly; anything else throws UnimplementedCaseError.
SettlementPeriodEnum settlementPeriodFromValue(const QString &value);
// The Persian unit word written into the invoice Excel export.
QString settlementPeriodPersianName(SettlementPeriodEnum unit);
// The catalogue text in the live language ("Day", "Month").
QString settlementPeriodText(SettlementPeriodEnum unit);

} // namespace korvel
