#pragma once
// The sorts of the invoice group list.
#include "model/enum_names.h"

namespace korvel {

enum class FactorGroupSortType { createdDate, priceSum, name, payee };

template <>
struct EnumInfo<FactorGroupSortType> {
    static constexpr std::string_view typeName = "FactorGroupSortType";
    static constexpr std::array<std::string_view, 4> names{"createdDate", "priceSum", "name", "payee"};
};

} // namespace korvel
