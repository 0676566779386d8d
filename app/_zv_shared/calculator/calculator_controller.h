#pragma once
// The observable front of the calculator engine that the calculator panel and its hosts use.
// Every operation notifies through changed(). Clear it (allClear) before first use.
#include <QObject>
#include <QString>
#include <optional>

#include "_zv_shared/calculator/calculator.h"

namespace korvel {

class CalculatorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display READ display NOTIFY changed)
    Q_PROPERTY(double value READ value NOTIFY changed)
    Q_PROPERTY(QString expression READ expression NOTIFY changed)

public:
    explicit CalculatorController(QObject *parent = nullptr); // the default format
    explicit CalculatorController(const CalcNumberFormat &format, QObject *parent = nullptr);

    QString display() const { return _calculator.display().displayText(); }
    double value() const { return _calculator.display().displayValue(); }
    QString expression() const { return _calculator.expression().expressionText(); }
    const Calculator &calculator() const { return _calculator; }

public slots:
    void addDigit(int digit);
    void addPoint();
    void setAdditionOp();
    void setSubtractionOp();
    void setMultiplicationOp();
    void setDivisionOp();
    void operate();
    void removeDigit();
    void allClear();
    void setValue(double value);

signals:
    void changed();

private:
    Calculator _calculator;
    std::optional<double> _valueSetFromOutside;
};

} // namespace korvel
