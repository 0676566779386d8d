/*
 * Gives each group list page its own controller and keeps a weak pointer, one per controller type,
 * to the newest page's controller.
 */
#include "group_list/group_list_page.h"

#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "factor_group/factor_group_list_controller.h"

namespace korvel {

namespace {
template <typename Controller>
QPointer<Controller> &shown()
{
    // Each template instantiation has its own static, so cheque and invoice pages are tracked
    // apart; the QPointer turns null when that controller is destroyed.
    static QPointer<Controller> controller;
    return controller;
}
} // namespace

template <typename Controller>
Controller *GroupListPage<Controller>::shownController()
{
    return shown<Controller>().data();
}

template <typename Controller>
GroupListPage<Controller>::GroupListPage(QWidget *parent) : QWidget(parent), _controller(new Controller(this))
{
    shown<Controller>() = _controller;
}

template <typename Controller>
GroupListPage<Controller>::~GroupListPage()
{
    // Loads finishing now change nothing; the views go before the controller they show.
    _controller->close();
    // The child widgets are deleted here, while the controller still exists, so no view outlives
    // the controller it shows.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

template class GroupListPage<ChequeGroupListController>;
template class GroupListPage<FactorGroupListController>;

} // namespace korvel
