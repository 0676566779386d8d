#pragma once
// An annuity loan: the monthly instalment (a whole number of currency units), the total
// repayment and the total interest, computed exactly and rounded once.
#include <QtGlobal>

namespace korvel {

class LoanCalculator {
public:
    LoanCalculator(qint64 months, double amount, double annualRate);

    qint64 months() const { return _months; }
    double amount() const { return _amount; }
    double annualRate() const { return _annualRate; }
    double installment() const { return _installment; }
    double profit() const { return _profit; }
    double finalPrice() const { return _finalPrice; }

private:
    void calculate();

    qint64 _months;
    double _amount;
    double _annualRate;
    double _installment = 0;
    double _profit = 0;
    double _finalPrice = 0;
};

} // namespace korvel
