#pragma once
// The colour tag of a cheque group or an invoice group, stored by name in the color_id columns.
#include "model/enum_names.h"

#include <QColor>
#include <optional>

namespace korvel {

enum class ColorTagType { none, red, orange, yellow, green, blue, purple, pink };

template <>
struct EnumInfo<ColorTagType> {
    static constexpr std::string_view typeName = "ColorTagType";
    static constexpr std::array<std::string_view, 8> names{"none", "red", "orange", "yellow",
                                                           "green", "blue", "purple", "pink"};
};

// "#F04438" and so on; none for `none`. The text is also the preference key of the tag's label.
std::optional<QString> colorTagHexColor(ColorTagType tag);
// The opaque colour of the tag; none for `none`.
std::optional<QColor> colorTagColor(ColorTagType tag);
// The catalogue text of the tag in the live language; "" for `none`.
QString colorTagText(ColorTagType tag);

} // namespace korvel
