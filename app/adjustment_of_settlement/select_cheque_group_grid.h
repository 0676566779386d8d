#pragma once
// The dialog that picks the settlement's cheque group from a grid: title, cheque count, raas date
// and total, with the title search, the count, raas date and total filters and the sorts of those
// columns. Choosing a row fills the cheque slot and closes the dialog.
#include "adjustment_of_settlement/select_group_grid.h"
#include "model/records/cheque_group_list_model.h"

namespace korvel {

class SelectChequeGroupRow {
public:
    // The grid row of one group; the raas cell shows the distance from today instead of the date
    // when showDistance is set.
    static AppGridRow generateRow(const ChequeGroupListModel &group, bool showDistance, const QDate &today);
    // The total as the sum cell copies it: grouped, a blank and the currency's full name.
    static QString sumCopyText(const ChequeGroupListModel &group);
};

// The cheque side of the picker.
struct SelectChequeKind {
    using Model = ChequeGroupListModel;
    using Row = SelectChequeGroupRow;
    static const auto &groups(const AdjustmentOfSettlementController &c) { return c.chequeGroups(); }
    static const QString &id(const Model &g) { return g.chequeGroupId; }
    static bool select(AdjustmentOfSettlementController &c, const QString &uuid) { return c.selectChequeGroup(uuid); }
};

class SelectChequeGroupGrid : public SelectGroupGrid<SelectChequeKind> {
    Q_OBJECT
public:
    explicit SelectChequeGroupGrid(AdjustmentOfSettlementController *controller, QWidget *parent = nullptr);

protected:
    void load() override;
    void titleSearch() override;
};

} // namespace korvel
