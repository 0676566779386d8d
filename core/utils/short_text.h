#pragma once
// Small helpers for byte texts read by the engine's own parsers (workbook XML, sync answers).
#include <QtGlobal>
#include <string>
#include <string_view>

namespace korvel {

// Equality of short byte texts (element and member names, a column's repeated cell text), compared
// in place: for a few bytes the loop is cheaper than a call into the library's comparison.
Q_ALWAYS_INLINE bool sameShortText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Appends the UTF-8 form of a code point (the caller has checked that it is a character).
inline void appendUtf8(std::string &out, quint32 cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace korvel
