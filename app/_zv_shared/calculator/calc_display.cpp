/*
 * Keeps the displayed text and its parsed value in step. Each added or removed digit re-parses the
 * text and, unless it contains a decimal separator, rewrites it through the format with grouping.
 */
#include "_zv_shared/calculator/calc_display.h"

#include <utility>

namespace korvel {

CalcDisplay::CalcDisplay(CalcNumberFormat format) : _format(std::move(format))
{
    clear();
}

void CalcDisplay::clear()
{
    _text = QString(_format.zeroDigit());
    _value = 0;
}

bool CalcDisplay::validValue() const
{
    return _text != _format.nanText() && _text != QStringLiteral("∞");
}

void CalcDisplay::addDigit(int digit)
{
    // Only digits count towards the limit: for "1,234.5" the count is 5, not 7.
    qsizetype counted = 0;
    for (QChar c : _text)
        if (c != _format.groupSeparator() && c != _format.decimalSeparator())
            ++counted;
    if (counted >= maxDigits)
        return;
    const QString formatted = _format.formatDigit(digit);
    // A lone zero is replaced rather than extended, so typing 5 gives "5", not "05".
    if (_text == QString(_format.zeroDigit()))
        _text = formatted;
    else
        _text += formatted;
    reformat();
}

void CalcDisplay::addPoint()
{
    if (!_text.contains(_format.decimalSeparator()))
        _text += _format.decimalSeparator();
}

void CalcDisplay::removeDigit()
{
    const QString &minus = _format.minusSign();
    // Deleting the last digit, or the only digit after a minus sign, returns the display to zero.
    if (_text.size() == 1 || (_text.startsWith(minus) && _text.size() == minus.size() + 1)) {
        clear();
        return;
    }
    _text.chop(1);
    reformat();
}

void CalcDisplay::setValue(double value)
{
    _value = value;
    _text = _format.format(value);
}

void CalcDisplay::reformat()
{
    _value = _format.parse(_text);
    // Text containing a decimal separator is kept as typed, so "1.50" keeps its zero; format()
    // would strip it.
    if (!_text.contains(_format.decimalSeparator()))
        _text = _format.format(_value);
}

} // namespace korvel
