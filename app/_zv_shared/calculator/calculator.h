#pragma once
// The calculator's state machine: the display, the expression line and whether the display
// shows a finished result.
#include "_zv_shared/calculator/calc_display.h"
#include "_zv_shared/calculator/calc_expression.h"
#include "_zv_shared/calculator/calc_number_format.h"

namespace korvel {

class Calculator {
public:
    Calculator(); // the default format
    static Calculator numberFormat(const CalcNumberFormat &format) { return Calculator(format); }
    explicit Calculator(const CalcNumberFormat &format);

    const CalcDisplay &display() const { return _display; }
    const CalcExpression &expression() const { return _expression; }
    bool showsResult() const { return _result; }
    const CalcNumberFormat &format() const { return _format; }

    void addDigit(int digit);
    void addPoint();
    void setOperator(const QString &op);
    void operate();
    void removeDigit();
    void allClear();
    void setValue(double value);

private:
    bool check(); // true blocks the editing operation
    void startOperand();

    CalcNumberFormat _format;
    CalcDisplay _display;
    CalcExpression _expression;
    bool _result = false;
};

} // namespace korvel
