#pragma once
// The sort control of the cheque group grid: the group lists' shared control over the eight cheque
// keys (offset and raas date, cheque count and total amount, title and payee, created date and
// interest). The choice lives in ChequeGroupListController (gridSortType, isAscending).
#include "group_list/group_sort_widget.h"

namespace korvel {

class ChequeGroupListController;

class DesktopSortChequeGroupWidget final : public GroupSortWidgetBase {
    Q_OBJECT
public:
    explicit DesktopSortChequeGroupWidget(ChequeGroupListController *controller, QWidget *parent = nullptr);

protected:
    QList<Key> keys() const override;
    std::optional<int> chosenKey() const override;
    void setChosenKey(std::optional<int> key) override;
    bool ascending() const override;
    void setAscending(bool ascending) override;
    void reloadGrid(bool submitted) override;

private:
    ChequeGroupListController *_controller;
};

} // namespace korvel
