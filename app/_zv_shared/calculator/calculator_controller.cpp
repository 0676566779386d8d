/*
 * CalculatorController wraps one Calculator and emits changed() after every operation, so views
 * bound to its properties refresh. The property readers take their text and value from the
 * calculator's display and expression. It also remembers a value set from outside through
 * setValue, so that the first digit typed over that untouched value replaces it instead of
 * extending it.
 */
#include "_zv_shared/calculator/calculator_controller.h"

namespace korvel {

CalculatorController::CalculatorController(QObject *parent) : QObject(parent) {}

CalculatorController::CalculatorController(const CalcNumberFormat &format, QObject *parent)
    : QObject(parent), _calculator(format)
{
}

void CalculatorController::addDigit(int digit)
{
    // A digit typed over an initial or pasted value that nothing was combined with replaces it.
    if (_valueSetFromOutside && value() == *_valueSetFromOutside && display() == expression()) {
        // The outside value is forgotten here, so only the first digit replaces it and later
        // digits append as usual.
        _valueSetFromOutside.reset();
        _calculator.allClear();
    }
    _calculator.addDigit(digit);
    emit changed();
}

void CalculatorController::addPoint()
{
    _calculator.addPoint();
    emit changed();
}

void CalculatorController::setAdditionOp()
{
    _calculator.setOperator(QStringLiteral("+"));
    emit changed();
}

void CalculatorController::setSubtractionOp()
{
    _calculator.setOperator(QStringLiteral("-"));
    emit changed();
}

void CalculatorController::setMultiplicationOp()
{
    _calculator.setOperator(QStringLiteral("×"));
    emit changed();
}

void CalculatorController::setDivisionOp()
{
    _calculator.setOperator(QStringLiteral("÷"));
    emit changed();
}

void CalculatorController::operate()
{
    _calculator.operate();
    emit changed();
}

void CalculatorController::removeDigit()
{
    _calculator.removeDigit();
    emit changed();
}

void CalculatorController::allClear()
{
    _calculator.allClear();
    emit changed();
}

void CalculatorController::setValue(double value)
{
    _calculator.setValue(value);
    // addDigit uses this to tell the untouched value from one the user has since edited or
    // combined with an operator.
    _valueSetFromOutside = value;
    emit changed();
}

} // namespace korvel
