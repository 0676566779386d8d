#pragma once
// What the cheque group list page and the invoice group list page share: each visit owns its list
// controller, made as a child of the page, which starts afresh and goes with the page (the views
// first, then the controller); and the controller of the newest page stays reachable for actions
// taken elsewhere that the list must follow (the desktop search), through a weak pointer that
// empties when that page goes.
#include <QPointer>
#include <QWidget>

namespace korvel {

class ChequeGroupListController;
class FactorGroupListController;

template <typename Controller>
class GroupListPage : public QWidget {
public:
    // The page's own list controller.
    Controller *controller() const { return _controller; }
    // The controller of the newest list page of this kind; null while there is none.
    static Controller *shownController();

protected:
    explicit GroupListPage(QWidget *parent);
    ~GroupListPage() override;

    Controller *const _controller;
};

extern template class GroupListPage<ChequeGroupListController>;
extern template class GroupListPage<FactorGroupListController>;

} // namespace korvel
