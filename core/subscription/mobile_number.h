#pragma once
// Iranian mobile numbers in the one form the backend keys them by: "98" and ten digits starting
// with 9, whatever digits, prefixes and separators the user typed.
#include <QString>
#include <optional>

namespace korvel {

class MobileNumber {
public:
    static std::optional<QString> normalize(const QString &text);
    static bool isValid(const QString &text) { return normalize(text).has_value(); }
    // Persian and Arabic-Indic digits to ASCII; everything else unchanged.
    static QString toAsciiDigits(const QString &text);
};

} // namespace korvel
