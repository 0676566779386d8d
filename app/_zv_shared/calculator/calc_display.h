#pragma once
// The number being typed or shown on the calculator.
#include <QString>

#include "_zv_shared/calculator/calc_number_format.h"

namespace korvel {

class CalcDisplay {
public:
    static constexpr int maxDigits = 12;

    explicit CalcDisplay(CalcNumberFormat format);

    const QString &displayText() const { return _text; }
    double displayValue() const { return _value; }
    const CalcNumberFormat &numberFormat() const { return _format; }

    void clear();
    // False while the display shows the not-a-number text or "∞".
    bool validValue() const;
    void addDigit(int digit);
    void addPoint();
    void removeDigit();
    void setValue(double value);

private:
    void reformat();

    CalcNumberFormat _format;
    QString _text;
    double _value = 0;
};

} // namespace korvel
