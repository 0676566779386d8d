/*
 * A plain enumeration plus its name table, which the shared name, text and lookup helpers read.
 */
#pragma once
// The sorts of the cheque group list.
#include "model/enum_names.h"

namespace korvel {

enum class ChequeGroupSortType { createdDate, raasDate, priceSum, name, payee, interest };

template <>
struct EnumInfo<ChequeGroupSortType> {
    static constexpr std::string_view typeName = "ChequeGroupSortType";
    // Names must follow enumerator order, because enumName indexes this array by the value's
    // integer.
    static constexpr std::array<std::string_view, 6> names{"createdDate", "raasDate", "priceSum",
                                                           "name",        "payee",    "interest"};
};

} // namespace korvel
