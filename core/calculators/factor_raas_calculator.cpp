#include "calculators/factor_raas_calculator.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

#include "utils/exact_decimal.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"
#include "utils/year_offsets.h"

namespace korvel {

namespace {
constexpr long kMsPerDay = 86400000;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

FactorRaasCalculator FactorRaasCalculator::fromInvoiceGroup(const FactorGroupListModel &group,
                                                            const FactorRaasOptions &options)
{
    const FactorRaasOptions &settings = options;
    FactorRaasCalculator calc;
    calc._areMonth30Days = settings.areMonth30Days;

    // The terms are read in the same pass as the amounts are checked: one walk over the rows.
    bool finite = true;
    QVarLengthArray<qint64, 16> terms;
    for (const InvoiceDetailsModel &row : group.invoices) {
        finite = finite && std::isfinite(row.price);
        qint64 termDays = row.settlementDuration;
        if (row.settlementType == SettlementPeriodEnum::monthly)
            termDays = calc._areMonth30Days ? row.settlementDuration * 30
                                            : getDaysToMonthsForward(row.date, row.settlementDuration);
        terms.append(termDays);
    }
    if (!finite) {
        calc._availability = RaasAvailability::invalidNumber;
        for (const InvoiceDetailsModel &row : group.invoices)
            calc._priceSum += row.price;
        calc._headDate = KorvelUtils::get12OfDay(0);
        return calc;
    }

    if (!calc.computeFast(group, terms, settings.roundType))
        calc.computeExact(group, terms, settings.roundType);
    return calc;
}

// The usual group: amounts with at most a few decimals, scaled by 10^K (K is 2 while every amount
// has at most two decimals, else the most decimals met so far) to whole numbers and summed in
// 128-bit integers in one pass; false when something does not fit.
bool FactorRaasCalculator::computeFast(const FactorGroupListModel &group, const QVarLengthArray<qint64, 16> &terms,
                                       RoundType roundType)
{
    using namespace exact;
    int scale = 0;
    qint64 unit = 1; // 10^scale: an amount of one
    int128 priceSum = 0;
    int128 weightSum = 0;
    int128 termSum = 0;
    int128 dateSum = 0;
    // A handful of rows at a time: the usual amounts (at most two decimals) are read at two
    // decimals, all alike, so that the sums keep one scale for the group (the results do not
    // depend on which); any other amount is read on its own.
    constexpr qsizetype kBatch = 16;
    const InvoiceDetailsModel *rows = group.invoices.constData();
    const qsizetype count = group.invoices.size();
    for (qsizetype from = 0; from < count; from += kBatch) {
        const qsizetype n = std::min(kBatch, count - from);
        qint64 hundredths[kBatch];
        if (scale <= 2 && readAllHundredths(n, [rows, from](qsizetype i) { return rows[from + i].price; }, hundredths)) {
            if (scale < 2) {
                if (!raiseScale(scale, 2, {&priceSum, &weightSum, &termSum, &dateSum}))
                    return false;
                unit = kPow10[scale];
            }
            bool fits = true;
            for (qsizetype i = 0; i < n; ++i) {
                const qint64 price = hundredths[i];
                const qint64 raw = group.discardWeight ? unit : price;
                const qint64 weight = raw > unit ? raw : unit;
                fits &= addChecked(priceSum, price, priceSum);
                fits &= addChecked(weightSum, weight, weightSum);
                fits &= addChecked(termSum, int128(terms[from + i]) * weight, termSum);
                fits &= addChecked(dateSum, int128(rows[from + i].date) * weight, dateSum);
            }
            if (!fits)
                return false;
            continue;
        }
        for (qsizetype i = from; i < from + n; ++i) {
            const auto d = smallDecimal(rows[i].price);
            if (!d)
                return false;
            if (d->scale > scale) {
                if (!raiseScale(scale, d->scale, {&priceSum, &weightSum, &termSum, &dateSum}))
                    return false;
                unit = kPow10[scale];
            }
            qint64 price = 0;
            if (__builtin_mul_overflow(d->mantissa, kPow10[scale - d->scale], &price))
                return false;
            const qint64 raw = group.discardWeight ? unit : price;
            const qint64 weight = raw > unit ? raw : unit;
            // Products of two 64-bit factors fit 128 bits.
            if (!addChecked(priceSum, price, priceSum) || !addChecked(weightSum, weight, weightSum)
                || !addChecked(termSum, int128(terms[i]) * weight, termSum)
                || !addChecked(dateSum, int128(rows[i].date) * weight, dateSum))
                return false;
        }
    }
    const int128 one = unit;
    _priceSum = ratioToDouble(priceSum, one);
    _weightSum = ratioToDouble(weightSum, one);
    int128 dayNum = 0;
    int128 dayDen = 1;
    if (weightSum >= one) {
        switch (roundType) {
        case RoundType::none:
            dayNum = termSum;
            dayDen = weightSum;
            break;
        case RoundType::up:
            dayNum = ceilDiv(termSum, weightSum);
            break;
        case RoundType::down:
            dayNum = floorDiv(termSum, weightSum);
            break;
        }
        _dayCount = ratioToDouble(dayNum, dayDen);
        _averageDate = static_cast<qint64>(truncDiv(dateSum, weightSum));
    } else {
        _availability = RaasAvailability::noRows;
    }
    const qint64 wholeDays = static_cast<qint64>(floorDiv(dayNum, dayDen));
    _headDate = KorvelUtils::get12OfDay(_averageDate + wholeDays * kMsPerDay);
    return true;
}

// Any amounts: exact rationals.
void FactorRaasCalculator::computeExact(const FactorGroupListModel &group, const QVarLengthArray<qint64, 16> &terms,
                                        RoundType roundType)
{
    mpq_class priceSum;
    mpq_class weightSum;
    mpq_class termSum;
    mpq_class dateSum;
    for (qsizetype i = 0; i < group.invoices.size(); ++i) {
        const InvoiceDetailsModel &row = group.invoices[i];
        const mpq_class price = exact::fromDouble(row.price);
        priceSum += price;
        const mpq_class raw = group.discardWeight ? mpq_class(1) : price;
        const mpq_class weight = raw > 1 ? raw : mpq_class(1);
        weightSum += weight;
        termSum += weight * mpz_class(static_cast<signed long>(terms[i]));
        dateSum += weight * mpz_class(static_cast<signed long>(row.date));
    }

    _priceSum = exact::toDouble(priceSum);
    _weightSum = exact::toDouble(weightSum);
    mpq_class dayCount;
    if (weightSum >= 1) {
        dayCount = handleRound(termSum / weightSum, roundType);
        _dayCount = exact::toDouble(dayCount);
        _averageDate = exact::toInt64(exact::trunc(dateSum / weightSum));
    } else {
        _availability = RaasAvailability::noRows;
    }
    const qint64 wholeDays = exact::toInt64(exact::floor(dayCount));
    _headDate = KorvelUtils::get12OfDay(_averageDate + wholeDays * kMsPerDay);
}

mpq_class FactorRaasCalculator::handleRound(const mpq_class &meanDays, RoundType roundType)
{
    switch (roundType) {
    case RoundType::none:
        return meanDays;
    case RoundType::up:
        return mpq_class(exact::ceil(meanDays));
    case RoundType::down:
        break;
    }
    return mpq_class(exact::floor(meanDays));
}

double FactorRaasCalculator::getDayCount() const
{
    return std::fabs(_dayCount) + 0.0;
}

qint64 FactorRaasCalculator::getDaysToMonthsForward(qint64 date, qint64 months)
{
    if (months == 0)
        return 0;
    const QDate day = localDayOf(date).date;
    // A pure function of the calendar day and the months: many invoices share both, and every
    // reload asks again.
    const bool keep = months > -4096 && months < 4096;
    const qint64 key = day.toJulianDay() * 8192 + months;
    thread_local QHash<qint64, qint64> known;
    if (keep) {
        const auto it = known.constFind(key);
        if (it != known.cend())
            return *it;
    }
    const JalaliDate from = JalaliDate::fromGregorian(day);
    const qint64 k = from.month() - 1 + months;
    const int year = static_cast<int>(from.year() + floorDiv(k, 12));
    const int month = static_cast<int>(k - floorDiv(k, 12) * 12) + 1;
    const int dayOfMonth = std::min(from.day(), JalaliDate::monthLength(year, month));
    // Whole days between the two local midnights: a daylight-saving hour between them rounds
    // away, so the count is the difference of the calendar day numbers (no time zone lookups,
    // which cost more than the rest of a group's raas).
    const qint64 days = JalaliDate(year, month, dayOfMonth).toGregorian().toJulianDay() - day.toJulianDay();
    if (keep) {
        if (known.size() > 65536)
            known.clear();
        known.insert(key, days);
    }
    return days;
}

} // namespace korvel
