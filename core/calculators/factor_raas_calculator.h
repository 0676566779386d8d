#pragma once
// The raas of one invoice group: the weighted mean invoice date plus the weighted mean settlement
// term in days, weighted by amount (at least 1) or alike when the group discards weighting.
// Computed at construction with exact rationals; the double fields are the exact results rounded
// once at the end.
#include <gmpxx.h>

#include <QVarLengthArray>
#include <QtGlobal>
#include <optional>

#include "calculators/raas_availability.h"
#include "calculators/raas_options.h"
#include "model/records/factor_group_list_model.h"

namespace korvel {

class FactorRaasCalculator {
public:
    // Computed with `options` (the user's: RaasSettings::factorOptions()).
    static FactorRaasCalculator fromInvoiceGroup(const FactorGroupListModel &group, const FactorRaasOptions &options);

    bool hasRaas() const { return _availability == RaasAvailability::available; }
    RaasAvailability availability() const { return _availability; }

    double priceSum() const { return _priceSum; }
    double weightSum() const { return _weightSum; }
    // Weighted mean settlement term in days, after rounding.
    double dayCount() const { return _dayCount; }
    // The raas date: epoch ms of the local day start of the raas day.
    qint64 headDate() const { return _headDate; }
    // Weighted mean invoice date: an instant, not a midnight.
    qint64 averageDate() const { return _averageDate; }
    bool areMonth30Days() const { return _areMonth30Days; }

    // |dayCount|.
    double getDayCount() const;

    // Days from the date's day to the same day (or the month's last) `months` Jalali months later.
    static qint64 getDaysToMonthsForward(qint64 date, qint64 months);
    // none: unchanged; up: ceiling; down: floor.
    static mpq_class handleRound(const mpq_class &meanDays, RoundType roundType);

private:
    FactorRaasCalculator() = default;
    bool computeFast(const FactorGroupListModel &group, const QVarLengthArray<qint64, 16> &terms, RoundType roundType);
    void computeExact(const FactorGroupListModel &group, const QVarLengthArray<qint64, 16> &terms, RoundType roundType);

    RaasAvailability _availability = RaasAvailability::available;
    double _priceSum = 0;
    double _weightSum = 0;
    double _dayCount = 0;
    qint64 _headDate = 0;
    qint64 _averageDate = 0;
    bool _areMonth30Days = false;
};

} // namespace korvel
