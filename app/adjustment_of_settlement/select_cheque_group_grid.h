#pragma once
// The dialog that picks the settlement's cheque group from a grid: title, cheque count, raas date
// and total, with the title search, the count, raas date and total filters and the sorts of those
// columns. Choosing a row fills the cheque slot and closes the dialog.
#include "adjustment_of_settlement/select_group_grid_base.h"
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

class SelectChequeGroupGrid : public SelectGroupGridBase {
    Q_OBJECT
public:
    explicit SelectChequeGroupGrid(AdjustmentOfSettlementController *controller, QWidget *parent = nullptr);

protected:
    void load() override;
    void rebuildRows() override;
    void choose(const QString &uuid) override;
    void copySum(const QString &uuid) override;
    void quickView(const QString &uuid, const QString &part) override;
    void titleSearch() override;
};

} // namespace korvel
