#include "calculators/loan_calculator.h"

#include <cmath>
#include <gmpxx.h>

#include "utils/exact_decimal.h"

namespace korvel {

namespace {

// Beyond this many months the exact power grows needlessly large; the instalment is then
// computed in doubles (it has long reached amount × monthly rate by then).
constexpr qint64 kExactMonthLimit = 12000;

double roundHalfAway(double x)
{
    return std::round(x);
}

} // namespace

LoanCalculator::LoanCalculator(qint64 months, double amount, double annualRate)
    : _months(months), _amount(amount), _annualRate(annualRate)
{
    calculate();
}

void LoanCalculator::calculate()
{
    if (_months == 0)
        return;
    const auto amount = exact::tryFromDouble(_amount);
    const auto rate = exact::tryFromDouble(_annualRate);
    const mpq_class months(mpz_class(static_cast<signed long>(_months)));

    if (_annualRate == 0) {
        _finalPrice = _amount;
        _profit = 0;
        _installment = amount ? exact::toDouble(exact::roundHalfAwayFromZero(*amount / months))
                              : roundHalfAway(_amount / static_cast<double>(_months));
        return;
    }

    if (!amount || !rate || std::llabs(_months) > kExactMonthLimit || *rate == -1200) {
        // f / (f - 1) written as 1 / (1 - 1/f), which stays finite once f overflows.
        const double inverse = std::pow(1 + _annualRate / 1200, -static_cast<double>(_months));
        _installment = roundHalfAway(_amount / 12 * (_annualRate / 100) / (1 - inverse));
        _finalPrice = static_cast<double>(_months) * _installment;
        _profit = _finalPrice - _amount;
        return;
    }

    // f = (1 + rate / 1200) ^ months, exactly; a negative count gives the reciprocal power.
    const mpq_class base = 1 + *rate / 1200;
    mpz_class num, den;
    const unsigned long n = static_cast<unsigned long>(std::llabs(_months));
    mpz_pow_ui(num.get_mpz_t(), base.get_num_mpz_t(), n);
    mpz_pow_ui(den.get_mpz_t(), base.get_den_mpz_t(), n);
    mpq_class f = _months > 0 ? mpq_class(num, den) : mpq_class(den, num);
    f.canonicalize();
    if (f == 1) { // a rate of -1200 % or similar degenerate inputs
        _installment = std::nan("");
        _finalPrice = std::nan("");
        _profit = std::nan("");
        return;
    }
    const mpz_class installment = exact::roundHalfAwayFromZero(*amount / 12 * (*rate / 100) * f / (f - 1));
    const mpq_class finalPrice = months * installment;
    _installment = exact::toDouble(installment);
    _finalPrice = exact::toDouble(finalPrice);
    _profit = exact::toDouble(finalPrice - *amount);
}

} // namespace korvel
