/*
 * Builds the full-window cheque group picker on the controller that the settlement screen has
 * open. The base screen gets that controller, the picker's title and the search hint. This class
 * connects the controller's cheque list and status signals, and only then calls finishSetup. Each
 * rebuild makes one card per cheque group, and a card's tap is passed to the base's tapped with
 * that group's uuid. choose hands the uuid to the controller's cheque selection.
 */
#include "adjustment_of_settlement/select_cheque_group_screen.h"

#include "_core/scaffold/app_scaffold.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "adjustment_of_settlement/adjustment_of_settlement_screen.h"
#include "adjustment_of_settlement/select_group_list_item.h"
#include "generated/l10n.h"

namespace korvel {

SelectChequeGroupScreen::SelectChequeGroupScreen(QWidget *parent)
    : SelectGroupScreenBase(AdjustmentOfSettlementScreen::openController(), S::current().selectChequeGroup(),
                            S::current().searchChequeGroup(), parent)
{
    setObjectName(QStringLiteral("selectChequeGroupScreen"));
    connect(_c, &AdjustmentOfSettlementController::chequeGroupsChanged, this, [this] { rebuildCards(); });
    connect(_c, &AdjustmentOfSettlementController::chequeGroupsStatusChanged, this, [this] {
        // Idle counts as loading, so before the first fetch has a result the spinner shows rather
        // than the cards or the retry view.
        showStatus(_c->chequeGroupsStatus().isLoading() || _c->chequeGroupsStatus().isIdle(), _c->chequeGroupsStatus().isFailure());
    });
    finishSetup();
}

QWidget *SelectChequeGroupScreen::buildPage()
{
    auto *screen = new SelectChequeGroupScreen();
    AppScaffoldOptions o;
    o.limitBodyWidth = false;
    o.onBack = [screen] { screen->back(); };
    return new AppScaffold(screen, o);
}

void SelectChequeGroupScreen::load() { _c->getAllChequeGroups(); }

// Returns a reference, so the base reads and writes the controller's cheque search text directly
// rather than a copy of it.
QString &SelectChequeGroupScreen::searchText() { return _c->chequeSearchController; }

QList<QWidget *> SelectChequeGroupScreen::makeCards()
{
    QList<QWidget *> cards;
    for (const ChequeGroupListModel &g : _c->chequeGroups())
        cards << new SelectChequeGroupListItem(g, [this](const QString &uuid) { tapped(uuid); });
    return cards;
}

void SelectChequeGroupScreen::choose(const QString &uuid) { _c->selectChequeGroup(uuid); }

} // namespace korvel
