#pragma once
// LoanScreen: home page 3. The user enters a loan amount, an annual rate and a number of months;
// the page shows at once the monthly instalment, the total interest and the total repayment,
// copies each result line and shares a summary through the clipboard. Its inputs live as long as
// the page does (the home screen keeps it while other pages show).
#include <QWidget>
#include <optional>

#include "calculators/loan_calculator.h"

namespace korvel {

class AppText;
class CustomAppBar;
class KorvelCalculatorField;
class NumericProfitWidget;

// The page's inputs and result. The home screen owns one, so switching to another home page and
// back finds them as the user left them.
class LoanState : public QObject {
public:
    using QObject::QObject;
    double amount = 0;
    double rate = 0;
    double months = 0;
    std::optional<LoanCalculator> result;
};

class LoanScreen : public QWidget {
    Q_OBJECT
public:
    // With a state of its own.
    explicit LoanScreen(QWidget *parent = nullptr);
    // Over a state that outlives the page.
    explicit LoanScreen(LoanState *state, QWidget *parent = nullptr);

    double amount() const { return _state->amount; }
    double rate() const { return _state->rate; }
    double months() const { return _state->months; }
    const std::optional<LoanCalculator> &result() const { return _state->result; }

    // The three result values as shown ("9,455,960 Rial"); "0 ..." before any input.
    QString installmentText() const;
    QString profitText() const;
    QString finalPriceText() const;

    // The inputs, as the fields report them (none counts as 0).
    void setAmount(std::optional<double> amount);
    void setRate(double rate);
    void setMonths(std::optional<double> months);

    // The share text; none before any input.
    std::optional<QString> shareText() const;
    void share();
    // Copies one result line (0 instalment, 1 interest, 2 total) as label, " : ", value, currency.
    void copyRow(int row);

    KorvelCalculatorField *amountField() const { return _amountField; }
    NumericProfitWidget *rateControl() const { return _rateControl; }
    KorvelCalculatorField *monthsField() const { return _monthsField; }
    QWidget *shareButton() const { return _shareButton; }
    QWidget *copyButton(int row) const { return _copy[row]; }

    static QString currencyName();

private:
    void recalculate();
    void redrawResult();
    QString rowText(double value) const;

    LoanState *_state;

    KorvelCalculatorField *_amountField = nullptr;
    NumericProfitWidget *_rateControl = nullptr;
    KorvelCalculatorField *_monthsField = nullptr;
    AppText *_values[3] = {nullptr, nullptr, nullptr};
    QWidget *_copy[3] = {nullptr, nullptr, nullptr};
    QWidget *_shareButton = nullptr;
};

} // namespace korvel
