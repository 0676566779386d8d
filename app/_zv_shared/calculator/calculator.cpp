/*
 * Calculator keeps a display, an expression and a result flag in step: each edit goes to the
 * display first and is then copied into the expression with setVal. The flag means the display
 * shows a computed result. After that, a digit or point starts over through allClear, while an
 * operator or backspace first rebuilds the expression from the shown result in check. No edit
 * happens while the display holds no valid value.
 */
#include "_zv_shared/calculator/calculator.h"

namespace korvel {

Calculator::Calculator() : Calculator(CalcNumberFormat::defaultFormat()) {}

Calculator::Calculator(const CalcNumberFormat &format)
    : _format(format), _display(format), _expression(format.zeroDigit())
{
}

void Calculator::startOperand()
{
    // A digit right after an operator starts the right operand on an empty display.
    if (_expression.pendingOperator() && !_expression.hasRightOperand())
        _display.clear();
    if (_result)
        allClear();
}

void Calculator::addDigit(int digit)
{
    if (!_display.validValue())
        return;
    startOperand();
    _display.addDigit(digit);
    _expression.setVal(_display);
}

void Calculator::addPoint()
{
    if (!_display.validValue())
        return;
    startOperand();
    _display.addPoint();
    _expression.setVal(_display);
}

bool Calculator::check()
{
    if (!_display.validValue())
        return true;
    if (_result) {
        _expression.clear();
        _expression.setVal(_display);
        _result = false;
    }
    return false;
}

void Calculator::setOperator(const QString &op)
{
    if (check())
        return;
    _expression.setOperator(op);
    // Addition and subtraction evaluate what has been entered so far at once. They then drop the
    // result flag, so the next digit starts the right operand rather than a new calculation.
    if (op == QStringLiteral("+") || op == QStringLiteral("-")) {
        operate();
        _result = false;
    }
}

void Calculator::operate()
{
    if (!_display.validValue())
        return;
    if (!_result)
        _display.setValue(_expression.operate());
    _result = true;
}

void Calculator::removeDigit()
{
    if (check())
        return;
    _display.removeDigit();
    _expression.setVal(_display);
}

void Calculator::allClear()
{
    _expression.clear();
    _display.clear();
    _expression.setVal(_display);
    _result = false;
}

void Calculator::setValue(double value)
{
    _display.setValue(value);
    _expression.setVal(_display);
}

} // namespace korvel
