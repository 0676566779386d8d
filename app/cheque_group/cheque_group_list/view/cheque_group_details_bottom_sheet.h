#pragma once
// One cheque group at a glance: its raas date and how many days away it is, the day count from
// the start, the total, the interest, the totals with or without it, and the group's own data;
// Edit, Print, Delete and Share. The sheet keeps no state: every figure comes from the group it
// was given, so rebuilding or sharing it again shows the same numbers.
#include "group_list/group_details_sheet_base.h"
#include "model/records/cheque_group_list_model.h"

#include <QDate>
#include <QWidget>
#include <functional>

namespace korvel {

class ChequeRaasCalculator;

class ChequeGroupDetailsBottomSheet : public GroupDetailsSheetBase {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    ChequeGroupDetailsBottomSheet(ChequeGroupListModel chequeGroup, Action onEdit, Action onDelete, Action onPrint,
                                  QWidget *parent = nullptr);

    const ChequeGroupListModel &chequeGroup() const { return _group; }

    // "(3 Next day)", "( Today)", "(1 Previous Day)".
    static QString diffFromNow(qint64 headDateMs, const QDate &today);
    // The day-count text: "12.5 Days passed since the base date", " Equal to the base date".
    static QString diffFromOffset(double dayCount);
    // The clipboard summary of the group.
    static QString shareText(const ChequeGroupListModel &group, const QDate &today, bool plusInterest);

    void onTextShare();

private:
    ChequeGroupListModel _group;
    Action _onEdit, _onDelete, _onPrint;
};

} // namespace korvel
