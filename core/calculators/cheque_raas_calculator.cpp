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
    // The usual group in one pass over its cheques; a number that is not finite, an amount with
    // many decimals or a sum beyond 128 bits takes the general way below.
    if ((group.isAdvanced || group.offsetDate) && computeFast(group, roundType))
        return;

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

    computeExact(group, roundType);
}

// The usual group: amounts with at most a few decimals. Everything is scaled to whole numbers
// (amounts by 10^K: K is 2 while every amount has at most two decimals, else the most decimals met
// so far) and summed in 128-bit integers while reading each cheque once; false, with nothing set,
// when something does not fit.
bool ChequeRaasCalculator::computeFast(const ChequeGroupListModel &group, RoundType roundType)
{
    using namespace exact;
    std::optional<SmallDecimal> percent{std::in_place};
    if (readHundredths(_interestPercent, percent->mantissa))
        percent->scale = 2;
    else if (!(percent = smallDecimal(_interestPercent)))
        return false;
    const bool advanced = group.isAdvanced;
    // Every cheque of an advanced group counts from its own start date; the raas date from the
    // earliest of them.
    qint64 baseOffsetDate = advanced ? group.cheques.first().offsetDate : *group.offsetDate;
    int scale = 0;
    qint64 unit = 1;       // 10^scale: an amount of one
    int128 priceSum = 0;   // scaled by 10^scale
    int128 weightedMs = 0; // sum of span in ms × weight, scaled by 10^scale
    // The rows are read a handful at a time into a small local table first: their loads then
    // overlap instead of each waiting for memory behind the arithmetic of the one before.
    struct Row {
        double price;
        qint64 date;
        qint64 start;
    };
    constexpr qsizetype kBatch = 16;
    Row rows[kBatch];
    const qsizetype count = group.cheques.size();
    const CheckDetailsModel *cheques = group.cheques.constData();
    for (qsizetype from = 0; from < count; from += kBatch) {
        const qsizetype n = std::min(kBatch, count - from);
        // A plain group's cheques all count from the group's start: their own start is not read.
        if (advanced) {
            for (qsizetype i = 0; i < n; ++i)
                rows[i] = Row{cheques[from + i].price, cheques[from + i].date, cheques[from + i].offsetDate};
        } else {
            for (qsizetype i = 0; i < n; ++i)
                rows[i] = Row{cheques[from + i].price, cheques[from + i].date, baseOffsetDate};
        }
        // The usual amounts are read at two decimals, all alike: the sums then keep one scale
        // for the group (the results do not depend on which).
        if (scale <= 2) {
            qint64 mantissas[kBatch];
            if (readAllHundredths(n, [&rows](qsizetype i) { return rows[i].price; }, mantissas)) {
                if (scale < 2) {
                    if (!raiseScale(scale, 2, {&priceSum, &weightedMs}))
                        return false;
                    unit = kPow10[scale];
                }
                bool fits = true;
                for (qsizetype i = 0; i < n; ++i) {
                    const Row &c = rows[i];
                    qint64 span = 0;
                    fits &= !__builtin_sub_overflow(c.date, c.start, &span);
                    baseOffsetDate = std::min(baseOffsetDate, c.start);
                    const qint64 price = mantissas[i];
                    const qint64 weight = price >= unit ? price : unit;
                    fits &= addChecked(priceSum, price, priceSum);
                    fits &= addChecked(weightedMs, int128(span) * weight, weightedMs);
                }
                if (!fits)
                    return false;
                continue;
            }
        }
        for (qsizetype i = 0; i < n; ++i) {
            const Row &c = rows[i];
            const auto d = smallDecimal(c.price); // nothing for an amount that is not finite
            if (!d)
                return false;
            if (d->scale > scale) {
                if (!raiseScale(scale, d->scale, {&priceSum, &weightedMs}))
                    return false;
                unit = kPow10[scale];
            }
            qint64 price = 0;
            qint64 span = 0;
            if (__builtin_mul_overflow(d->mantissa, kPow10[scale - d->scale], &price)
                || __builtin_sub_overflow(c.date, c.start, &span))
                return false;
            baseOffsetDate = std::min(baseOffsetDate, c.start);
            const qint64 weight = price >= unit ? price : unit;
            // Two 64-bit factors: the product fits 128 bits.
            if (!addChecked(priceSum, price, priceSum) || !addChecked(weightedMs, int128(span) * weight, weightedMs))
                return false;
        }
    }
    const int128 one = unit;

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
        || !mulChecked(dayDen * 3000, kPow10[percent->scale], den) || !mulChecked(den, one, den))
        return false;
    const int128 interest = floorDiv(num, den);
    int128 interestScaled = 0;
    int128 withInterest = 0;
    if (!mulChecked(interest, one, interestScaled) || !addChecked(priceSum, interestScaled, withInterest))
        return false;

    _baseOffsetDate = baseOffsetDate;
    _priceSum = ratioToDouble(priceSum, one);
    _weightedMs = weightedMs;
    _weightedDen = daySumDen;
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
        // Apart in mpz: dates far apart would overflow a 64-bit difference.
        const mpz_class spanMs = mpz_class(static_cast<signed long>(c.date)) - static_cast<signed long>(start);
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

double ChequeRaasCalculator::weightedDaySum() const
{
    // The fast path keeps the sum as a fraction: it rarely fits a plain division, and few ask.
    return _weightedDen != 0 ? exact::ratioToDouble(_weightedMs, _weightedDen) : _weightedDaySum;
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
