#include "adjustment_of_settlement/select_factor_group_screen.h"

#include "_core/scaffold/app_scaffold.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "adjustment_of_settlement/adjustment_of_settlement_screen.h"
#include "adjustment_of_settlement/select_group_list_item.h"
#include "generated/l10n.h"

namespace korvel {

SelectFactorGroupScreen::SelectFactorGroupScreen(QWidget *parent)
    : SelectGroupScreenBase(AdjustmentOfSettlementScreen::openController(), S::current().selectFactorGroup(),
                            S::current().searchFactorGroup(), parent)
{
    setObjectName(QStringLiteral("selectFactorGroupScreen"));
    connect(_c, &AdjustmentOfSettlementController::factorGroupsChanged, this, [this] { rebuildCards(); });
    connect(_c, &AdjustmentOfSettlementController::factorGroupsStatusChanged, this, [this] {
        showStatus(_c->factorGroupsStatus().isLoading() || _c->factorGroupsStatus().isIdle(), _c->factorGroupsStatus().isFailure());
    });
    finishSetup();
}

QWidget *SelectFactorGroupScreen::buildPage()
{
    auto *screen = new SelectFactorGroupScreen();
    AppScaffoldOptions o;
    o.limitBodyWidth = false;
    o.onBack = [screen] { screen->back(); };
    return new AppScaffold(screen, o);
}

void SelectFactorGroupScreen::load() { _c->getAllFactorGroups(); }

QString &SelectFactorGroupScreen::searchText() { return _c->factorSearchController; }

QList<QWidget *> SelectFactorGroupScreen::makeCards()
{
    QList<QWidget *> cards;
    for (const FactorGroupListModel &g : _c->factorGroups())
        cards << new SelectFactorGroupListItem(g, [this](const QString &uuid) { tapped(uuid); });
    return cards;
}

void SelectFactorGroupScreen::choose(const QString &uuid) { _c->selectFactorGroup(uuid); }

} // namespace korvel
