#include "calculators/cheque_raas_calculator.h"

#include <QDateTime>
#include <QVarLengthArray>
#include <cmath>

#include "utils/exact_decimal.h"
#include "utils/year_offsets.h"

namespace korvel {

namespace {
constexpr long kMsPerDay = 86400000;
}

ChequeRaasCalculator::ChequeRaasCalculator(const ChequeGroupListModel &group, RoundType roundType)
{
    _interestPercent = group.interestPercent.value_or(0.0);

    if (group.cheques.isEmpty()) {
        _availability = RaasAvailability::noRows;
        return;
    }

    bool finite = std::isfinite(_interestPercent);
    for (const CheckDetailsModel &c : group.cheques)
        finite = finite && std::isfinite(c.price);
    if (!finite) {
        _availability = RaasAvailability::invalidNumber;
        for (const CheckDetailsModel &c : group.cheques)
            _priceSum += c.price;
        _priceSumWithInterest = _priceSum;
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
        _priceSum = exact::toDouble(sum);
        _priceSumWithInterest = _priceSum;
        return;
    }

    const RoundType round = roundType;
    if (!computeFast(group, round))
        computeExact(group, round);
}

// The usual group: amounts with at most a few decimals. Everything is scaled to whole numbers
// (amounts by 10^K) and done in 128-bit integers; false when something does not fit.
bool ChequeRaasCalculator::computeFast(const ChequeGroupListModel &group, RoundType roundType)
{
    using namespace exact;
    QVarLengthArray<SmallDecimal, 16> prices;
    int scale = 0;
    for (const CheckDetailsModel &c : group.cheques) {
        const auto d = smallDecimal(c.price);
        if (!d)
            return false;
        prices.append(*d);
        scale = std::max(scale, d->scale);
    }
    const auto percent = smallDecimal(_interestPercent);
    if (!percent)
        return false;

    const int128 one = pow10i(scale);
    int128 priceSum = 0;
    int128 weightedMs = 0; // sum of span in ms × weight, scaled by 10^K
    for (qsizetype i = 0; i < prices.size(); ++i) {
        const CheckDetailsModel &c = group.cheques[i];
        int128 price = 0;
        if (!mulChecked(prices[i].mantissa, pow10i(scale - prices[i].scale), price) || !addChecked(priceSum, price, priceSum))
            return false;
        const int128 weight = price >= one ? price : one;
        const qint64 start = group.isAdvanced ? c.offsetDate : _baseOffsetDate;
        int128 term = 0;
        if (!mulChecked(int128(c.date) - start, weight, term) || !addChecked(weightedMs, term, weightedMs))
            return false;
    }

    // mean days = weightedMs / (ms a day × max(priceSum, 1)), both scaled alike.
    int128 divisor = 0;
    int128 daySumDen = 0;
    if (!mulChecked(kMsPerDay, priceSum >= one ? priceSum : one, divisor) || !mulChecked(kMsPerDay, one, daySumDen))
        return false;
    int128 dayNum = 0;
    int128 dayDen = 1;
    switch (roundType) {
    case RoundType::none: {
        int128 tenfold = 0;
        if (!mulChecked(weightedMs, 10, tenfold))
            return false;
        dayNum = roundHalfAwayDiv(tenfold, divisor);
        dayDen = 10;
        break;
    }
    case RoundType::up:
        dayNum = ceilDiv(weightedMs, divisor);
        break;
    case RoundType::down:
        dayNum = floorDiv(weightedMs, divisor);
        break;
    }

    // interest = floor(dayCount / 30 × percent / 100 × priceSum)
    int128 num = 0;
    int128 den = 0;
    if (!mulChecked(dayNum, percent->mantissa, num) || !mulChecked(num, priceSum, num)
        || !mulChecked(dayDen * 3000, pow10i(percent->scale), den) || !mulChecked(den, one, den))
        return false;
    const int128 interest = floorDiv(num, den);
    int128 interestScaled = 0;
    int128 withInterest = 0;
    if (!mulChecked(interest, one, interestScaled) || !addChecked(priceSum, interestScaled, withInterest))
        return false;

    _priceSum = ratioToDouble(priceSum, one);
    _weightedDaySum = ratioToDouble(weightedMs, daySumDen);
    _dayCount = ratioToDouble(dayNum, dayDen);
    _interest = ratioToDouble(interest, 1);
    _priceSumWithInterest = ratioToDouble(withInterest, one);
    const qint64 wholeDays = static_cast<qint64>(truncDiv(dayNum, dayDen));
    _headDate = get12OfDay(_baseOffsetDate + wholeDays * kMsPerDay);
    return true;
}

// Any amounts: exact rationals.
void ChequeRaasCalculator::computeExact(const ChequeGroupListModel &group, RoundType roundType)
{
    mpq_class priceSum;
    mpq_class weightedMsSum;
    for (const CheckDetailsModel &c : group.cheques) {
        const mpq_class price = exact::fromDouble(c.price);
        priceSum += price;
        const qint64 start = group.isAdvanced ? c.offsetDate : _baseOffsetDate;
        const mpz_class spanMs(static_cast<signed long>(c.date - start));
        if (price >= 1)
            weightedMsSum += spanMs * price;
        else
            weightedMsSum += spanMs;
    }
    const mpq_class weightedDaySum = weightedMsSum / kMsPerDay;
    const mpq_class divisor = priceSum >= 1 ? priceSum : mpq_class(1);
    const mpq_class dayCount = handleRound(weightedDaySum / divisor, roundType);
    const mpz_class interest =
        exact::floor(dayCount / 30 * (exact::fromDouble(_interestPercent) / 100 * priceSum));

    _priceSum = exact::toDouble(priceSum);
    _weightedDaySum = exact::toDouble(weightedDaySum);
    _dayCount = exact::toDouble(dayCount);
    _interest = exact::toDouble(interest);
    _priceSumWithInterest = exact::toDouble(mpq_class(priceSum + interest));
    const qint64 wholeDays = exact::toInt64(exact::trunc(dayCount));
    _headDate = get12OfDay(_baseOffsetDate + wholeDays * kMsPerDay);
}

mpq_class ChequeRaasCalculator::handleRound(const mpq_class &meanDays, RoundType roundType)
{
    switch (roundType) {
    case RoundType::none: {
        mpq_class tenths(exact::roundHalfAwayFromZero(meanDays * 10), 10);
        tenths.canonicalize();
        return tenths;
    }
    case RoundType::up:
        return mpq_class(exact::ceil(meanDays));
    case RoundType::down:
        break;
    }
    return mpq_class(exact::floor(meanDays));
}

double ChequeRaasCalculator::interest() const
{
    return _interest;
}

double ChequeRaasCalculator::getPriceSum(bool plusInterest) const
{
    return plusInterest ? _priceSumWithInterest : _priceSum;
}

double ChequeRaasCalculator::getDayCount() const
{
    return std::fabs(_dayCount) + 0.0;
}

qint64 ChequeRaasCalculator::get12OfDay(qint64 msecs)
{
    const LocalDay day = localDayOf(msecs);
    qint64 result = day.start;
    const YearOffsets year = localYearOffsets(day.date.year());
    if (day.startOffset != year.january && day.startOffset != year.july)
        result += 3600000;
    return result;
}

double ChequeRaasCalculator::calculateInterestByValue(qint64 days, double percent, double amount)
{
    const auto p = exact::tryFromDouble(percent);
    const auto a = exact::tryFromDouble(amount);
    if (!p || !a)
        return std::floor(std::fabs(static_cast<double>(days)) / 30 * (amount * (percent / 100)));
    const mpq_class absDays(mpz_class(static_cast<signed long>(days < 0 ? -days : days)));
    return exact::toDouble(exact::floor(absDays / 30 * (*a * (*p / 100))));
}

} // namespace korvel
