/*
 * The sort panel of the cheque grid. It lists eight sort keys for the shared sort widget and
 * converts between the widget's int keys and GridChequeGroupSortType. The chosen key and the sort
 * direction live in the controller, not in this widget.
 */
#include "cheque_group/cheque_group_list/view/desktop_sort_cheque_group_widget.h"

#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "generated/l10n.h"

namespace korvel {

DesktopSortChequeGroupWidget::DesktopSortChequeGroupWidget(ChequeGroupListController *controller, QWidget *parent)
    : GroupSortWidgetBase(QStringLiteral("desktopSortChequeGroup"), parent), _controller(controller)
{
    build();
}

QList<GroupSortWidgetBase::Key> DesktopSortChequeGroupWidget::keys() const
{
    const S &s = S::current();
    // This order is the order shown. Each key's id and object name come from its enum value, so
    // reordering the list keeps every "sortKey<n>" name.
    const QList<QPair<GridChequeGroupSortType, QString>> labels{
        {GridChequeGroupSortType::offset, s.offset()},
        {GridChequeGroupSortType::raasDate, s.raasDate()},
        {GridChequeGroupSortType::chequeCount, s.chequeCountSortLabel()},
        {GridChequeGroupSortType::priceSum, s.priceSum()},
        {GridChequeGroupSortType::name, s.chequeGroupTitle()},
        {GridChequeGroupSortType::payee, s.payee()},
        {GridChequeGroupSortType::createdAt, s.createdDate()},
        {GridChequeGroupSortType::interest, s.interest()}};
    QList<Key> out;
    for (const auto &[type, label] : labels)
        out.append({int(type), label, QStringLiteral("sortKey%1").arg(int(type))});
    return out;
}

std::optional<int> DesktopSortChequeGroupWidget::chosenKey() const
{
    const auto type = _controller->gridSortType();
    // No type in the controller means no key is chosen.
    return type ? std::optional<int>(int(*type)) : std::nullopt;
}

void DesktopSortChequeGroupWidget::setChosenKey(std::optional<int> key)
{
    // The int is cast straight back to the enum, so it must be one of the ids from keys().
    _controller->setGridSortType(key ? std::optional(GridChequeGroupSortType(*key)) : std::nullopt);
}

bool DesktopSortChequeGroupWidget::ascending() const { return _controller->isAscending(); }

void DesktopSortChequeGroupWidget::setAscending(bool ascending) { _controller->setAscending(ascending); }

void DesktopSortChequeGroupWidget::reloadGrid(bool submitted)
{
    // A submitted choice reloads with the controller's type and direction passed explicitly;
    // otherwise the plain reload runs.
    if (submitted)
        _controller->getChequeGroupGrid(_controller->gridSortType(), _controller->isAscending());
    else
        _controller->getChequeGroupGrid();
}

} // namespace korvel
