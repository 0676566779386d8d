/*
 * Turns whatever the user typed into the backend's mobile key: the digits are normalized to ASCII,
 * everything else is dropped, and the prefixes are then stripped before the ten-digit check.
 */
#include "subscription/mobile_number.h"

namespace korvel {

QString MobileNumber::toAsciiDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u'0' + (u - 0x0660)));
        else
            out.append(c);
    }
    return out;
}

// The 98 prefix is stripped only when more than ten digits remain, so "+98 912 345 6789" and
// "09123456789" both give "989123456789", while the ten digits "9812345678" are kept and give
// "989812345678".
std::optional<QString> MobileNumber::normalize(const QString &text)
{
    QString digits;
    for (const QChar c : toAsciiDigits(text))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.isEmpty())
        return std::nullopt;
    if (digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 10 && digits.startsWith(QLatin1String("98"))) {
        digits.remove(0, 2);
        if (digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
    }
    if (digits.size() == 10 && digits.startsWith(QLatin1Char('9')))
        return QStringLiteral("98") + digits;
    return std::nullopt;
}

} // namespace korvel
