#pragma once
// How the raas day count is rounded; its code is stored in the preference defaultRoundType.
#include "model/enum_names.h"

namespace korvel {

enum class RoundType { none, up, down };

template <>
struct EnumInfo<RoundType> {
    static constexpr std::string_view typeName = "RoundType";
    static constexpr std::array<std::string_view, 3> names{"none", "up", "down"};
};

// 1, 2, 3.
int roundTypeValue(RoundType type);
// From the stored code: 1 none, 2 up, any other value down.
RoundType roundTypeFromCode(qint64 code);
QString roundTypePersianName(RoundType type);
// The catalogue text in the live language.
QString roundTypeText(RoundType type);

} // namespace korvel
