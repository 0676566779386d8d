#pragma once
// The sorts of the cheque group grid and the settlement's cheque-group picker.
#include "model/enum_names.h"

namespace korvel {

enum class GridChequeGroupSortType { offset, raasDate, chequeCount, priceSum, name, payee, createdAt, interest };

template <>
struct EnumInfo<GridChequeGroupSortType> {
    static constexpr std::string_view typeName = "GridChequeGroupSortType";
    static constexpr std::array<std::string_view, 8> names{"offset", "raasDate", "chequeCount", "priceSum",
                                                           "name",   "payee",    "createdAt",   "interest"};
};

} // namespace korvel
