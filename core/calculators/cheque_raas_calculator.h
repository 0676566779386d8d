#pragma once
// The raas of one cheque group: the amount-weighted mean of the cheques' day counts from their
// start date, the date it gives, and the interest the group's monthly percent yields over it.
// Everything is computed in the constructor with exact rationals; the double fields are the
// exact results rounded once at the end.
#include <gmpxx.h>

#include <QtGlobal>
#include <optional>

#include "calculators/raas_availability.h"
#include "model/records/cheque_group_list_model.h"
#include "model/round_type.h"

namespace korvel {

class ChequeRaasCalculator {
public:
    // Rounds the day count by `roundType` (the user's: RaasSettings::chequeRoundType()).
    ChequeRaasCalculator(const ChequeGroupListModel &group, RoundType roundType);

    bool hasRaas() const { return _availability == RaasAvailability::available; }
    RaasAvailability availability() const { return _availability; }

    double priceSum() const { return _priceSum; }
    double totalPrice() const { return _priceSum; }
    // Weighted mean days from the start date to the due dates, after rounding; may be negative.
    double dayCount() const { return _dayCount; }
    double interestPercent() const { return _interestPercent; }
    qint64 baseOffsetDate() const { return _baseOffsetDate; }
    double weightedDaySum() const;
    // The raas date: epoch ms of the local midnight that starts the raas day (0 without a raas).
    qint64 headDate() const { return _headDate; }

    // floor(dayCount / 30 × percent / 100 × priceSum): negative when the day count is.
    double interest() const;
    // The price sum plus the interest when plus-interest is on (the user's: RaasSettings::plusInterest()).
    double getPriceSum(bool plusInterest) const;
    // |dayCount|.
    double getDayCount() const;

    // The local midnight of the instant's day; one hour later when the offset at that midnight
    // matches neither the offset on 1 January nor on 1 July of its year.
    static qint64 get12OfDay(qint64 msecs);
    // floor(|days| / 30 × amount × percent / 100).
    static double calculateInterestByValue(qint64 days, double percent, double amount);
    // The day count rounding: none to the nearest tenth (halves away from zero), up, down.
    static mpq_class handleRound(const mpq_class &meanDays, RoundType roundType);

private:
    RaasAvailability _availability = RaasAvailability::available;
    double _priceSum = 0;
    double _dayCount = 0;
    double _interestPercent = 0;
    qint64 _baseOffsetDate = 0;
    double _weightedDaySum = 0;
    __int128 _weightedMs = 0; // the weighted day sum as _weightedMs / _weightedDen while _weightedDen != 0
    __int128 _weightedDen = 0;
    qint64 _headDate = 0;
    double _interest = 0;
    double _priceSumWithInterest = 0;

    bool computeFast(const ChequeGroupListModel &group, RoundType roundType);
    void computeExact(const ChequeGroupListModel &group, RoundType roundType);
};

} // namespace korvel
