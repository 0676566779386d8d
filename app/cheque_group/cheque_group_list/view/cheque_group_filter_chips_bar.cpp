/*
 * Supplies the cheque list's filter chips to the shared chips bar. activeChips reads three ranges
 * from the controller, and each chip's remover clears its own range through the controller
 * pointer. After a removal the base calls reloadAfterRemove, which syncs the filter state and then
 * reloads the groups with the title bar's search text.
 */
#include "cheque_group/cheque_group_list/view/cheque_group_filter_chips_bar.h"

#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "generated/l10n.h"

namespace korvel {

ChequeGroupFilterChipsBar::ChequeGroupFilterChipsBar(ChequeGroupListController *controller, QWidget *parent)
    : GroupFilterChipsBarBase(controller, QStringLiteral("chequeGroupFilterChips"), parent), _controller(controller)
{
    rebuild();
}

// Chips come in the order raas, count, sum, and only for ranges that are not open. The count label
// is the chequeCount text with its colon removed.
QList<GroupFilterChipsBarBase::Chip> ChequeGroupFilterChipsBar::activeChips() const
{
    const S &s = S::current();
    ChequeGroupListController *c = _controller;
    QList<Chip> out;
    if (const auto &r = c->raasDateRange; !r.isOpen())
        out.append({QStringLiteral("raas"), s.raasDate() + QLatin1Char(' ') + rangeText(dateBound(r.from), dateBound(r.to)),
                    [c] { c->raasDateRange = {}; }});
    if (const auto &r = c->chequeCountRange; !r.isOpen())
        out.append({QStringLiteral("count"),
                    s.chequeCount().remove(QLatin1Char(':')).trimmed() + QLatin1Char(' ') +
                        rangeText(countBound(r.from), countBound(r.to)),
                    [c] { c->chequeCountRange = {}; }});
    if (const auto &r = c->priceSumRange; !r.isOpen())
        out.append({QStringLiteral("sum"), s.priceSum() + QLatin1Char(' ') + rangeText(amountBound(r.from), amountBound(r.to)),
                    [c] { c->priceSumRange = {}; }});
    return out;
}

void ChequeGroupFilterChipsBar::reloadAfterRemove()
{
    // The filter state is synced before the reload.
    _controller->syncFilterState();
    _controller->getAllGroups(_controller->searchText);
}

} // namespace korvel
