/*
 * Builds two texts in step. The shown expression uses the display's own text and the ×/÷ symbols;
 * the evaluation text uses plain numbers and ASCII operators and is evaluated by muParser.
 * setOperator folds a complete "left op right" into a new left side, so chains accumulate.
 * Example: 2 + 3, then ×, gives the shown text "2 + 3 × ?" and the left evaluation "2+3". Entering
 * 4 then gives "2+3*4", which muParser evaluates with precedence to 14.
 */
#include "_zv_shared/calculator/calc_expression.h"

#include <muParser.h>

#include <QDebug>
#include <limits>

#include "utils/korvel_utils.h"

namespace korvel {

CalcExpression::CalcExpression(QChar zeroDigit) : _zeroDigit(zeroDigit) {}

QString CalcExpression::convertOperator(const QString &op)
{
    if (op == QStringLiteral("×"))
        return QStringLiteral("*");
    if (op == QStringLiteral("÷"))
        return QStringLiteral("/");
    return op;
}

void CalcExpression::setVal(const CalcDisplay &display)
{
    const QString plain = KorvelUtils::plainNumberText(display.displayValue());
    // Before any operator, the display holds the left operand, and both texts are that operand
    // alone.
    if (!_operator) {
        _leftShown = display.displayText();
        _leftEvaluation = plain;
        _expressionText = display.displayText();
        _evaluationText = plain;
        return;
    }
    _rightShown = display.displayText();
    _rightEvaluation = plain;
    _expressionText = _leftShown.value_or(QString()) + QLatin1Char(' ') + *_operator + QLatin1Char(' ') + *_rightShown;
    // The evaluation text is joined without spaces, for example "2+3*4".
    _evaluationText = _leftEvaluation.value_or(QString()) + convertOperator(*_operator) + *_rightEvaluation;
}

void CalcExpression::setOperator(const QString &op)
{
    if (!_leftShown) {
        // The evaluator reads Latin digits only, so the evaluation side gets 0 in plain text.
        _leftShown = QString(_zeroDigit);
        _leftEvaluation = KorvelUtils::plainNumberText(0);
    }
    if (_rightShown) {
        // The previous operator and right operand become part of the left side before the new
        // operator replaces them.
        _leftShown = *_leftShown + QLatin1Char(' ') + _operator.value_or(QString()) + QLatin1Char(' ') + *_rightShown;
        _leftEvaluation = *_leftEvaluation + convertOperator(_operator.value_or(QString())) + *_rightEvaluation;
        _rightShown.reset();
        _rightEvaluation.reset();
    }
    _operator = op;
    _expressionText = *_leftShown + QLatin1Char(' ') + op + QStringLiteral(" ?");
}

double CalcExpression::operate() const
{
    try {
        mu::Parser parser;
        parser.SetExpr(_evaluationText.toStdString());
        return parser.Eval();
    } catch (const mu::Parser::exception_type &e) {
        qDebug() << "calculator:" << QString::fromStdString(e.GetMsg());
    } catch (const std::exception &e) {
        qDebug() << "calculator:" << e.what();
    }
    // Any parse or evaluation failure is logged and yields NaN.
    return std::numeric_limits<double>::quiet_NaN();
}

void CalcExpression::clear()
{
    _expressionText.clear();
    _evaluationText.clear();
    _operator.reset();
    _leftShown.reset();
    _leftEvaluation.reset();
    _rightShown.reset();
    _rightEvaluation.reset();
}

} // namespace korvel
