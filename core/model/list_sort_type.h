#pragma once
// The sort key of the rows of a cheque or invoice group.
#include "model/enum_names.h"

namespace korvel {

enum class ListSortType { price, date };

template <>
struct EnumInfo<ListSortType> {
    static constexpr std::string_view typeName = "ListSortType";
    static constexpr std::array<std::string_view, 2> names{"price", "date"};
};

QString listSortPersianName(ListSortType type);
// The catalogue text in the live language.
QString listSortText(ListSortType type);

} // namespace korvel
