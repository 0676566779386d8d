#pragma once
// The dialog that picks the settlement's invoice group from a grid: title, invoice count, raas
// date and total, the columns as wide as the invoice list grid keeps them, with the title search,
// the count, raas date and total filters and their sorts. Choosing a row fills the invoice slot.
#include "adjustment_of_settlement/select_group_grid.h"
#include "model/records/factor_group_list_model.h"

namespace korvel {

class SelectFactorGroupRow {
public:
    static AppGridRow generateRow(const FactorGroupListModel &group, bool showDistance, const QDate &today);
    // The total as the sum cell copies it: the grouped sum alone.
    static QString sumCopyText(const FactorGroupListModel &group);
};

// The invoice side of the picker.
struct SelectFactorKind {
    using Model = FactorGroupListModel;
    using Row = SelectFactorGroupRow;
    static const auto &groups(const AdjustmentOfSettlementController &c) { return c.factorGroups(); }
    static const QString &id(const Model &g) { return g.factorGroupId; }
    static bool select(AdjustmentOfSettlementController &c, const QString &uuid) { return c.selectFactorGroup(uuid); }
};

class SelectFactorGroupGrid : public SelectGroupGrid<SelectFactorKind> {
    Q_OBJECT
public:
    explicit SelectFactorGroupGrid(AdjustmentOfSettlementController *controller, QWidget *parent = nullptr);

protected:
    void load() override;
    void titleSearch() override;
};

} // namespace korvel
