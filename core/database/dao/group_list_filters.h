#pragma once
// The filters and ranges the group lists and grids are read with: plain values, kept apart from the
// data-access objects so the repositories and screens that pass them need none of the table
// machinery.
#include <QDateTime>
#include <QList>
#include <optional>

#include "model/color_tag_type.h"
#include "model/range_model.h"

namespace korvel {

// The optional filters of the cheque group list; an absent or open range passes every group.
struct ChequeGroupListFilters {
    std::optional<RangeModel<QDateTime>> raasDateRange;
    std::optional<RangeModel<double>> priceSumRange;
    std::optional<RangeModel<qint64>> chequeCountRange;
    std::optional<QList<ColorTagType>> colors; // empty: every colour
};

// The ranges of the cheque group grid; a group without a start date passes the offset range and
// one without an interest percent passes the interest range.
struct GridChequeGroupRanges {
    RangeModel<QDateTime> offsetDateRange;
    RangeModel<QDateTime> raasDateRange;
    RangeModel<double> priceSumRange;
    RangeModel<double> interestRange;
    RangeModel<qint64> chequeCountRange;
};

// The optional filters of the invoice group list. The three ranges come together: without
// factorCountRange no range applies; an open range passes every group.
struct FactorGroupListFilters {
    std::optional<RangeModel<qint64>> factorCountRange;
    std::optional<RangeModel<QDateTime>> raasDateRange;
    std::optional<RangeModel<double>> priceSumRange;
    std::optional<QList<ColorTagType>> colors; // empty: every colour
};

} // namespace korvel
