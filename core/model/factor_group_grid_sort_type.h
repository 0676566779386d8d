#pragma once
// The sorts of the invoice group grid and the settlement's invoice-group picker.
#include "model/enum_names.h"

namespace korvel {

enum class FactorGroupGridSortType { createdDate, priceSum, name, payee, factorCount, raasDate };

template <>
struct EnumInfo<FactorGroupGridSortType> {
    static constexpr std::string_view typeName = "FactorGroupGridSortType";
    static constexpr std::array<std::string_view, 6> names{"createdDate", "priceSum",    "name",
                                                           "payee",       "factorCount", "raasDate"};
};

} // namespace korvel
