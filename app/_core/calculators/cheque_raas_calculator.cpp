/*
 * Works out the raas of a cheque group: the price-weighted mean number of days from a start date
 * to the cheque dates, the date that mean lands on, and the interest over it. The constructor does
 * all the work with exact rationals and sets an availability state when it cannot: no cheques, a
 * non-finite number, or no start date. Each early exit still fills the price sum it can. The
 * accessors then read the stored exact values, and the rounding and plus-interest defaults come
 * from RaasSettings when not given.
 */
#include "_core/calculators/cheque_raas_calculator.h"

#include <QDateTime>
#include <cmath>

#include "_core/calculators/raas_settings.h"
#include "_core/utils/exact_decimal.h"

namespace korvel {

namespace {
constexpr long kMsPerDay = 86400000;
}

ChequeRaasCalculator::ChequeRaasCalculator(const ChequeGroupListModel &group, std::optional<RoundType> roundType)
{
    _interestPercent = group.interestPercent.value_or(0.0);
    // A percent that cannot be held exactly leaves _exactPercent unset and marks the group invalid
    // below.
    const auto percent = exact::tryFromDouble(_interestPercent);
    if (percent)
        _exactPercent = *percent;

    if (group.cheques.isEmpty()) {
        _availability = RaasAvailability::noRows;
        return;
    }

    bool finite = percent.has_value();
    for (const CheckDetailsModel &c : group.cheques)
        finite = finite && std::isfinite(c.price);
    if (!finite) {
        _availability = RaasAvailability::invalidNumber;
        for (const CheckDetailsModel &c : group.cheques)
            _priceSum += c.price;
        return;
    }

    // Every cheque of an advanced group counts from its own start date; the raas date from the
    // earliest of them.
    if (group.isAdvanced) {
        _baseOffsetDate = group.cheques.first().offsetDate;
        for (const CheckDetailsModel &c : group.cheques)
            _baseOffsetDate = std::min(_baseOffsetDate, c.offsetDate);
    } else if (group.offsetDate) {
        _baseOffsetDate = *group.offsetDate;
    } else {
        _availability = RaasAvailability::noStartDate;
        mpq_class sum;
        for (const CheckDetailsModel &c : group.cheques)
            sum += exact::fromDouble(c.price);
        _exactPriceSum = sum;
        _priceSum = exact::toDouble(sum);
        return;
    }

    // Day spans in milliseconds times the weights; divided by a day once at the end.
    mpq_class priceSum;
    mpq_class weightedMsSum;
    for (const CheckDetailsModel &c : group.cheques) {
        const mpq_class price = exact::fromDouble(c.price);
        priceSum += price;
        // A plain group measures every cheque from the one group start date.
        const qint64 start = group.isAdvanced ? c.offsetDate : _baseOffsetDate;
        const mpz_class spanMs(static_cast<signed long>(c.date - start));
        // A cheque under 1 counts its span with weight 1 while its price still joins the sum.
        if (price >= 1)
            weightedMsSum += spanMs * price;
        else
            weightedMsSum += spanMs;
    }
    const mpq_class weightedDaySum = weightedMsSum / kMsPerDay;
    // Example: 1000 due in 10 days and 3000 due in 30 give (10·1000 + 30·3000) / 4000 = 25 days; a
    // total under 1 divides by 1 instead.
    const mpq_class divisor = priceSum >= 1 ? priceSum : mpq_class(1);
    const mpq_class mean = weightedDaySum / divisor;

    _exactPriceSum = priceSum;
    _exactDayCount = handleRound(mean, roundType.value_or(RaasSettings::chequeRoundType()));
    _priceSum = exact::toDouble(priceSum);
    _weightedDaySum = exact::toDouble(weightedDaySum);
    _dayCount = exact::toDouble(_exactDayCount);
    const qint64 wholeDays = exact::toInt64(exact::trunc(_exactDayCount));
    // Only whole days move the head date; a mean of 25.7 lands 25 days after the base date.
    _headDate = get12OfDay(_baseOffsetDate + wholeDays * kMsPerDay);
}

mpq_class ChequeRaasCalculator::handleRound(const mpq_class &meanDays, RoundType roundType)
{
    switch (roundType) {
    case RoundType::none: {
        // Nearest tenth, halves away from zero: 25.25 becomes 25.3 and −25.25 becomes −25.3.
        mpq_class tenths(exact::roundHalfAwayFromZero(meanDays * 10), 10);
        tenths.canonicalize();
        return tenths;
    }
    case RoundType::up:
        return mpq_class(exact::ceil(meanDays));
    case RoundType::down:
        break;
    }
    // Down, and any value outside the cases, floors: 25.9 becomes 25.
    return mpq_class(exact::floor(meanDays));
}

double ChequeRaasCalculator::interest() const
{
    if (_availability == RaasAvailability::invalidNumber)
        return 0;
    // Interest is floor(days / 30 × percent / 100 × price sum): 25 days at 2% on 4000 gives 66.67,
    // floored to 66.
    return exact::toDouble(exact::floor(_exactDayCount / 30 * (_exactPercent / 100 * _exactPriceSum)));
}

double ChequeRaasCalculator::getPriceSum() const
{
    return getPriceSum(RaasSettings::plusInterest());
}

double ChequeRaasCalculator::getPriceSum(bool plusInterest) const
{
    if (!plusInterest || _availability == RaasAvailability::invalidNumber)
        return _priceSum;
    return exact::toDouble(_exactPriceSum + exact::floor(_exactDayCount / 30 * (_exactPercent / 100 * _exactPriceSum)));
}

double ChequeRaasCalculator::getDayCount() const
{
    // Adding 0.0 turns a negative zero into plain zero after fabs.
    return std::fabs(_dayCount) + 0.0;
}

qint64 ChequeRaasCalculator::get12OfDay(qint64 msecs)
{
    // Takes the local calendar day that contains the instant and returns the start of that day.
    const QDate day = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date();
    const QDateTime midnight = day.startOfDay(Qt::LocalTime);
    qint64 result = midnight.toMSecsSinceEpoch();
    const int offset = midnight.offsetFromUtc();
    const int january = QDate(day.year(), 1, 1).startOfDay(Qt::LocalTime).offsetFromUtc();
    const int july = QDate(day.year(), 7, 1).startOfDay(Qt::LocalTime).offsetFromUtc();
    // One hour is added when that midnight's UTC offset matches neither the January 1 nor the July
    // 1 offset of its year.
    if (offset != january && offset != july)
        result += 3600000;
    return result;
}

double ChequeRaasCalculator::calculateInterestByValue(qint64 days, double percent, double amount)
{
    const auto p = exact::tryFromDouble(percent);
    const auto a = exact::tryFromDouble(amount);
    // Falls back to double arithmetic when either value has no exact form.
    if (!p || !a)
        return std::floor(std::fabs(static_cast<double>(days)) / 30 * (amount * (percent / 100)));
    const mpq_class absDays(mpz_class(static_cast<signed long>(days < 0 ? -days : days)));
    // Days count by absolute value: −45 or 45 days at 3% on 1000 both give 45.
    return exact::toDouble(exact::floor(absDays / 30 * (*a * (*p / 100))));
}

} // namespace korvel
