#pragma once
// Equality of short byte texts (element and member names, a column's repeated cell text), compared
// in place: for a few bytes the loop is cheaper than a call into the library's comparison.
#include <QtGlobal>
#include <string_view>

namespace korvel {

Q_ALWAYS_INLINE bool sameShortText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace korvel
