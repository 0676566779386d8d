#pragma once
// The dialog that picks the settlement's invoice group from a grid: title, invoice count, raas
// date and total, the columns as wide as the invoice list grid keeps them, with the title search,
// the count, raas date and total filters and their sorts. Choosing a row fills the invoice slot.
#include "adjustment_of_settlement/select_group_grid_base.h"
#include "model/records/factor_group_list_model.h"

namespace korvel {

class SelectFactorGroupRow {
public:
    static AppGridRow generateRow(const FactorGroupListModel &group, bool showDistance, const QDate &today);
    // The total as the sum cell copies it: the grouped sum alone.
    static QString sumCopyText(const FactorGroupListModel &group);
};

class SelectFactorGroupGrid : public SelectGroupGridBase {
    Q_OBJECT
public:
    explicit SelectFactorGroupGrid(AdjustmentOfSettlementController *controller, QWidget *parent = nullptr);

protected:
    void load() override;
    void rebuildRows() override;
    void choose(const QString &uuid) override;
    void copySum(const QString &uuid) override;
    void quickView(const QString &uuid, const QString &part) override;
    void titleSearch() override;
};

} // namespace korvel
