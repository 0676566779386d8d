#pragma once
// One cheque group as one row of the cheque group grid: the nine cells keyed by the grid's column
// fields, the row's selection and pin flags, and the texts its cells and actions share.
#include "_zv_shared/grid/app_grid_cell.h"
#include "calculators/cheque_raas_calculator.h"
#include "model/records/cheque_group_list_model.h"

#include <QDate>

namespace korvel {

class ChequeGroupRow {
public:
    // The row of the group at a position of the list (shown as position + 1). raasAsDays shows the
    // raas cell's days text instead of its date.
    static AppGridRow generateRow(const ChequeGroupListModel &group, int position, const QDate &today,
                                  bool raasAsDays = false);
    // The same with the group's raas already computed (the grid computes every group's once per
    // reload).
    static AppGridRow generateRow(const ChequeGroupListModel &group, int position, const QDate &today,
                                  bool raasAsDays, const ChequeRaasCalculator &raas);

    // Whole part with "," between groups of three digits (fraction cut toward zero).
    static QString amountText(double value);
    // "4" or "2.5": whole numbers without fraction, otherwise the shortest decimal text.
    static QString rateText(double rate);
    // Days from today to the raas day: "3 Next day", "Today" (no number), "1 Previous Day".
    static QString daysText(qint64 dayDifference);
    // The calendar days from today to the raas day of headDateMs.
    static qint64 dayDifference(qint64 headDateMs, const QDate &today);
    // The total cell's text: the cheques' sum and the default currency's name.
    static QString sumText(const ChequeGroupListModel &group);
    // The exact sum of the group's cheques, as the calculators give it (the total cell's value).
    static double priceSum(const ChequeGroupListModel &group);
};

} // namespace korvel
