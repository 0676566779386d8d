/*
 * Builds the sort control from the keys a derived kind gives and keeps its tiles in step with the
 * controller: every tap writes the key or direction through the virtual setters, then refresh
 * reads both back to mark the tiles. build must run once the derived object is complete, because
 * it calls the pure virtual keys, radioTiles, chosenKey and ascending. Submit closes the route and
 * reloads with the choice; cancel clears the key, reloads the default order and then closes.
 */
#include "group_list/group_sort_widget.h"

#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "_zv_shared/widgets/choice_tile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvel {

GroupSortWidgetBase::GroupSortWidgetBase(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
}

void GroupSortWidgetBase::build()
{
    const S &s = S::current();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(10);
    col->addWidget(AppText::titleLarge(s.sort(), {}, this));
    col->addWidget(AppText::labelLarge(s.sortBasedOn(), {}, this));
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // Keys fill the grid row by row, two to a row: with five keys, index 4 lands at row 2, column
    // 0, alone on its row.
    const QList<Key> all = keys();
    for (int i = 0; i < all.size(); ++i) {
        const int value = all[i].value;
        auto *tile = new ChoiceTile(all[i].label, [this, value] { choose(value); }, this, radioTiles());
        tile->setObjectName(all[i].objectName);
        grid->addWidget(tile, i / 2, i % 2);
        _keyTiles.append({tile, value});
    }
    col->addLayout(grid);
    col->addWidget(AppText::labelLarge(s.typeOfSort(), {}, this));
    auto *dir = new QHBoxLayout;
    for (const bool asc : {true, false}) {
        auto *tile = new ChoiceTile(asc ? s.Acsending() : s.Decsending(), [this, asc] { chooseAscending(asc); }, this,
                                   radioTiles());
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

void GroupSortWidgetBase::refresh()
{
    // The marks come from the controller, not from the tapped tile, so whatever the setter stored
    // is what shows; an empty key compares unequal to every value and marks no key tile.
    const std::optional<int> key = chosenKey();
    for (auto &[tile, value] : _keyTiles)
        tile->setChosen(key == value);
    const bool asc = ascending();
    for (auto &[tile, value] : _directionTiles)
        tile->setChosen(asc == value);
}

void GroupSortWidgetBase::choose(std::optional<int> key)
{
    setChosenKey(key);
    refresh();
}

void GroupSortWidgetBase::chooseAscending(bool asc)
{
    setAscending(asc);
    refresh();
}

void GroupSortWidgetBase::submit()
{
    // The route goes later (deleteLater), so the reload still runs on this control.
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    reloadGrid(true);
}

void GroupSortWidgetBase::cancel()
{
    // The key is cleared before the reload so the controller matches the default-order grid; the
    // direction is left as last tapped.
    setChosenKey(std::nullopt);
    reloadGrid(false);
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

} // namespace korvel
