#pragma once
// The form of a currency's displayed name.
#include "model/enum_names.h"

namespace korvel {

enum class CurrencyForm { Short, Full };

template <>
struct EnumInfo<CurrencyForm> {
    static constexpr std::string_view typeName = "CurrencyForm";
    static constexpr std::array<std::string_view, 2> names{"Short", "Full"};
};

} // namespace korvel
