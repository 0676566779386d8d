/*
 * Answers the settlement questions from the two raas calculators built in the constructor and from
 * the two groups' rows. Dates are compared on the calculators' head dates, which are local day
 * starts, and day differences use Jalali day numbers. Sums, differences and comparisons use exact
 * rationals when every amount converts, and fall back to the double sums otherwise. A settlement
 * object exists only when both groups have a raas.
 */
#include "calculators/settlement_calculator.h"

#include <cmath>

#include "utils/exact_decimal.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// Exact sum of the amounts; nullopt when one is not a finite number.
template <typename Rows>
std::optional<mpq_class> exactSum(const Rows &rows)
{
    mpq_class sum;
    for (const auto &row : rows) {
        const auto price = exact::tryFromDouble(row.price);
        if (!price)
            return std::nullopt;
        sum += *price;
    }
    return sum;
}

// The amounts' sum as every screen shows it.
template <typename Rows>
double plainSum(const Rows &rows)
{
    return exact::exactSumOf(rows, [](const auto &row) { return row.price; });
}

// The cheque side is checked first: with both groups empty the message names the cheques. Every
// other reason, such as a missing start date or an unreadable amount, gives the general
// invalid-information text.
QString refusalMessage(RaasAvailability cheque, RaasAvailability factor)
{
    const S &s = S::current();
    if (cheque == RaasAvailability::noRows)
        return s.noChequesRegistered();
    if (factor == RaasAvailability::noRows)
        return s.noFactorsRegistered();
    return s.invalidInformation();
}

} // namespace

QString priceComparisonText(PriceComparison value)
{
    switch (value) {
    case PriceComparison::chequeGreater:
        return QStringLiteral("PriceComparison.chequeGreater");
    case PriceComparison::factorGreater:
        return QStringLiteral("PriceComparison.factorGreater");
    case PriceComparison::equal:
        // Falls through to the return below, so any value outside the three enumerators also gets
        // the equal text.
        break;
    }
    return QStringLiteral("PriceComparison.equal");
}

SettlementRefusedError::SettlementRefusedError(RaasAvailability cheque, RaasAvailability factor,
                                               const QString &message)
    : std::runtime_error(message.toStdString()), _cheque(cheque), _factor(factor)
{
}

SettlementCalculator::SettlementCalculator(ChequeGroupListModel chequeGroup, FactorGroupListModel factorGroup,
                                           RoundType chequeRoundType, const FactorRaasOptions &factorOptions)
    : _chequeGroup(std::move(chequeGroup)),
      _factorGroup(std::move(factorGroup)),
      _chequeRaasCalculator(_chequeGroup, chequeRoundType),
      _factorRaasCalculator(FactorRaasCalculator::fromInvoiceGroup(_factorGroup, factorOptions))
{
    if (!_chequeRaasCalculator.hasRaas() || !_factorRaasCalculator.hasRaas()) {
        const RaasAvailability c = _chequeRaasCalculator.availability();
        const RaasAvailability f = _factorRaasCalculator.availability();
        // Both availabilities travel with the error, so a catcher can tell which group was refused
        // even though the message names only one reason.
        throw SettlementRefusedError(c, f, refusalMessage(c, f));
    }
}

Result<SettlementCalculator> SettlementCalculator::create(ChequeGroupListModel chequeGroup,
                                                          FactorGroupListModel factorGroup,
                                                          RoundType chequeRoundType,
                                                          const FactorRaasOptions &factorOptions)
{
    try {
        return SettlementCalculator(std::move(chequeGroup), std::move(factorGroup), chequeRoundType, factorOptions);
    } catch (const SettlementRefusedError &e) {
        return FailureModel(e.message());
    }
}

JalaliDate SettlementCalculator::chequeRaasDate() const
{
    return JalaliDate::fromMsecsSinceEpoch(_chequeRaasCalculator.headDate());
}

JalaliDate SettlementCalculator::factorRaasDate() const
{
    return JalaliDate::fromMsecsSinceEpoch(_factorRaasCalculator.headDate());
}

bool SettlementCalculator::isSameRaasDate() const
{
    return _chequeRaasCalculator.headDate() == _factorRaasCalculator.headDate();
}

bool SettlementCalculator::isChequeEarlier() const
{
    return _chequeRaasCalculator.headDate() < _factorRaasCalculator.headDate();
}

qint64 SettlementCalculator::raasDayDifference() const
{
    // Subtracts calendar day numbers rather than dividing the millisecond gap, so a
    // daylight-saving hour between the two midnights cannot shift the count.
    return chequeRaasDate().dayNumber() - factorRaasDate().dayNumber();
}

double SettlementCalculator::chequeSum() const
{
    return plainSum(_chequeGroup.cheques);
}

double SettlementCalculator::factorSum() const
{
    return plainSum(_factorGroup.invoices);
}

double SettlementCalculator::priceDifference() const
{
    const auto c = exactSum(_chequeGroup.cheques);
    const auto f = exactSum(_factorGroup.invoices);
    // abs runs on the exact difference, so two large nearly equal totals still give their true gap
    // before the single rounding to double.
    if (c && f)
        return exact::toDouble(mpq_class(abs(*c - *f)));
    return std::fabs(chequeSum() - factorSum());
}

PriceComparison SettlementCalculator::priceComparison() const
{
    const auto c = exactSum(_chequeGroup.cheques);
    const auto f = exactSum(_factorGroup.invoices);
    // Reached only when an amount cannot be read exactly. Comparisons with NaN are all false, so a
    // NaN total falls through to equal.
    if (!c || !f) {
        const double cs = chequeSum();
        const double fs = factorSum();
        if (cs > fs)
            return PriceComparison::chequeGreater;
        if (cs < fs)
            return PriceComparison::factorGreater;
        return PriceComparison::equal; // also when either is not a number
    }
    if (*c > *f)
        return PriceComparison::chequeGreater;
    if (*c < *f)
        return PriceComparison::factorGreater;
    return PriceComparison::equal;
}

double SettlementCalculator::calculateInterest(double percent) const
{
    // The day difference is passed signed, with the invoice total as the principal.
    return ChequeRaasCalculator::calculateInterestByValue(raasDayDifference(), percent, factorSum());
}

} // namespace korvel
