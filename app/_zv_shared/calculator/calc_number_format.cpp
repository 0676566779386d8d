#include "_zv_shared/calculator/calc_number_format.h"

#include <cmath>
#include <limits>

#include "utils/exact_decimal.h"
#include "utils/ui_language.h"

namespace korvel {

CalcNumberFormat::CalcNumberFormat(const QString &language, int maxFractionDigits)
    : _language(language), _maxFractionDigits(maxFractionDigits)
{
    if (language == QLatin1String("fa")) {
        _zeroDigit = QChar(0x06F0);
        _decimalSeparator = QChar(0x066B);
        _groupSeparator = QChar(0x066C);
        _minusSign = QStringLiteral("\u200E\u2212");
        _nanText = QStringLiteral("ناعدد");
    } else {
        _zeroDigit = QLatin1Char('0');
        _decimalSeparator = QLatin1Char('.');
        _groupSeparator = QLatin1Char(',');
        _minusSign = QStringLiteral("-");
        _nanText = QStringLiteral("NaN");
    }
    _infinityText = QStringLiteral("∞");
}

CalcNumberFormat CalcNumberFormat::defaultFormat()
{
    return defaultFormat(currentUiLanguage());
}

QString CalcNumberFormat::formatDigit(int digit) const
{
    // The character is the zero's code point plus digit, so it is a digit only for values 0-9.
    return QString(QChar(_zeroDigit.unicode() + digit));
}

QString CalcNumberFormat::format(double value) const
{
    if (std::isnan(value))
        return _nanText;
    if (std::isinf(value))
        return value < 0 ? _minusSign + _infinityText : _infinityText;

    const exact::DecimalDigits d = exact::toDecimalDigits(exact::fromDouble(value), _maxFractionDigits);
    QString out;
    if (d.negative)
        out += _minusSign;
    const size_t n = d.whole.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes before position i whenever the number of digits left is a multiple of
        // three: "1234567" becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += _groupSeparator;
        out += formatDigit(d.whole[i] - '0');
    }
    std::string fraction = d.fraction;
    // Trailing zeros are dropped, so the fraction "500" becomes "5", and an all-zero fraction
    // leaves no decimal separator.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) {
        out += _decimalSeparator;
        for (char c : fraction)
            out += formatDigit(c - '0');
    }
    return out;
}

double CalcNumberFormat::parse(const QString &text) const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (text == _nanText)
        return nan;
    QString rest = text;
    bool negative = false;
    // The format's minus sign is tried first, then the ASCII '-', so typed and formatted negatives
    // both parse.
    if (rest.startsWith(_minusSign)) {
        negative = true;
        rest = rest.mid(_minusSign.size());
    } else if (rest.startsWith(QLatin1Char('-'))) {
        negative = true;
        rest = rest.mid(1);
    }
    if (rest == _infinityText)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    QString ascii;
    bool sawDigit = false;
    bool sawPoint = false;
    for (QChar c : rest) {
        if (c == _groupSeparator)
            continue;
        // A second decimal point makes the text invalid: "1.2.3" gives NaN.
        if (c == _decimalSeparator || c == QLatin1Char('.')) {
            if (sawPoint)
                return nan;
            sawPoint = true;
            ascii += QLatin1Char('.');
            continue;
        }
        int digit = -1;
        // The format's digit range is checked first, with Latin digits as the fallback; for the
        // Latin format both checks cover the same range.
        if (c >= _zeroDigit && c.unicode() <= _zeroDigit.unicode() + 9)
            digit = c.unicode() - _zeroDigit.unicode();
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - u'0';
        if (digit < 0)
            return nan;
        sawDigit = true;
        ascii += QChar(u'0' + digit);
    }
    // Text with no digits, such as "." or "-", is not a number.
    if (!sawDigit)
        return nan;
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    if (!ok)
        return nan;
    return negative ? -v : v;
}

} // namespace korvel
