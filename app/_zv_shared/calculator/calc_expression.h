#pragma once
// The calculator's expression line and the text it evaluates. Every operand is kept twice: as
// shown (in the format's digits) and as plain number text for the evaluator.
#include <QString>
#include <optional>

#include "_zv_shared/calculator/calc_display.h"

namespace korvel {

class CalcExpression {
public:
    explicit CalcExpression(QChar zeroDigit);

    const QString &expressionText() const { return _expressionText; }
    const QString &evaluationText() const { return _evaluationText; }
    const std::optional<QString> &pendingOperator() const { return _operator; }
    bool hasRightOperand() const { return _rightShown.has_value(); }

    void setVal(const CalcDisplay &display);
    // op is one of "+", "-", "×", "÷".
    void setOperator(const QString &op);
    // The value of the evaluation text; NaN when it cannot be parsed or evaluated.
    double operate() const;
    void clear();

    static QString convertOperator(const QString &op);

private:
    QChar _zeroDigit;
    QString _expressionText;
    QString _evaluationText;
    std::optional<QString> _operator;
    std::optional<QString> _leftShown;
    std::optional<QString> _leftEvaluation;
    std::optional<QString> _rightShown;
    std::optional<QString> _rightEvaluation;
};

} // namespace korvel
