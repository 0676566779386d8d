#pragma once
// The filter chips of the cheque group list: raas date, cheque count and total amount, in that
// order (the offset-date and interest ranges of the grid have no chip). The bar itself is the
// group lists' shared one.
#include "group_list/group_filter_chips_bar.h"

namespace korvel {

class ChequeGroupListController;

class ChequeGroupFilterChipsBar final : public GroupFilterChipsBarBase {
    Q_OBJECT
public:
    explicit ChequeGroupFilterChipsBar(ChequeGroupListController *controller, QWidget *parent = nullptr);

    // Removes the chip's range ("raas", "count", "sum") and reloads the list with the search text.
    void removeChip(const QString &name) { remove(name); }

protected:
    QList<Chip> activeChips() const override;
    QString chipObjectName(const QString &key) const override { return key + QStringLiteral("Chip"); }
    void reloadAfterRemove() override;

private:
    ChequeGroupListController *_controller;
};

} // namespace korvel
