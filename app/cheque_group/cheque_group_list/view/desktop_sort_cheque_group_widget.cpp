#include "cheque_group/cheque_group_list/view/desktop_sort_cheque_group_widget.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/choice_tile.h"
#include "generated/l10n.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvel {


DesktopSortChequeGroupWidget::DesktopSortChequeGroupWidget(ChequeGroupListController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("desktopSortChequeGroup"));
    const S &s = S::current();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(10);
    col->addWidget(AppText::titleLarge(s.sort(), {}, this));
    col->addWidget(AppText::labelLarge(s.sortBasedOn(), {}, this));
    const QList<QPair<GridChequeGroupSortType, QString>> keys{
        {GridChequeGroupSortType::offset, s.offset()},           {GridChequeGroupSortType::raasDate, s.raasDate()},
        {GridChequeGroupSortType::chequeCount, s.chequeCountSortLabel()}, {GridChequeGroupSortType::priceSum, s.priceSum()},
        {GridChequeGroupSortType::name, s.chequeGroupTitle()},   {GridChequeGroupSortType::payee, s.payee()},
        {GridChequeGroupSortType::createdAt, s.createdDate()},   {GridChequeGroupSortType::interest, s.interest()}};
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < keys.size(); ++i) {
        const GridChequeGroupSortType type = keys[i].first;
        auto *tile = new ChoiceTile(keys[i].second, [this, type] {
            _controller->setGridSortType(type);
            refresh();
        }, this);
        tile->setObjectName(QStringLiteral("sortKey%1").arg(int(type)));
        grid->addWidget(tile, i / 2, i % 2);
        _keyTiles.append({tile, int(type)});
    }
    col->addLayout(grid);
    col->addWidget(AppText::labelLarge(s.typeOfSort(), {}, this));
    auto *dir = new QHBoxLayout;
    for (const bool asc : {true, false}) {
        auto *tile = new ChoiceTile(asc ? s.Acsending() : s.Decsending(), [this, asc] {
            _controller->setAscending(asc);
            refresh();
        }, this);
        tile->setObjectName(asc ? QStringLiteral("ascending") : QStringLiteral("descending"));
        dir->addWidget(tile, 1);
        _directionTiles.append({tile, asc});
    }
    col->addLayout(dir);
    auto *buttons = new QHBoxLayout;
    auto *cancelButton = AppButton::outlined([this] { cancel(); }, s.cancel(), {}, this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    auto *submitButton = AppButton::filled([this] { submit(); }, s.submitChanges(), {}, this);
    submitButton->setObjectName(QStringLiteral("submit"));
    buttons->addWidget(cancelButton, 1);
    buttons->addWidget(submitButton, 1);
    col->addLayout(buttons);
    refresh();
}

void DesktopSortChequeGroupWidget::refresh()
{
    const auto type = _controller->gridSortType();
    for (auto &[tile, value] : _keyTiles)
        static_cast<ChoiceTile *>(tile)->setChosen(type && int(*type) == value);
    for (auto &[tile, asc] : _directionTiles)
        static_cast<ChoiceTile *>(tile)->setChosen(_controller->isAscending() == asc);
}

void DesktopSortChequeGroupWidget::submit()
{
    ChequeGroupListController *c = _controller;
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    c->getChequeGroupGrid(c->gridSortType(), c->isAscending());
}

void DesktopSortChequeGroupWidget::cancel()
{
    ChequeGroupListController *c = _controller;
    c->setGridSortType(std::nullopt);
    c->getChequeGroupGrid();
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

} // namespace korvel
