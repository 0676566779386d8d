#pragma once
// The column menu of AppGrid: which entries a column offers, which are enabled, and what choosing
// one does to the grid.
#include <QList>
#include <QString>

#include "_zv_shared/grid/app_grid_column.h"

namespace korvel {

class AppGrid;

struct GridMenuEntry {
    QString value; // "unfreeze", "freezeToStart", "freezeToEnd", "autoFit", "hideColumn", "setColumns"; empty for the divider
    QString text;
    bool enabled = true;
    bool isDivider() const { return value.isEmpty(); }
};

class GridMenuDelegate {
public:
    static constexpr int entryHeight = 36;
    static constexpr int textSize = 13;

    // The entries for one column, in menu order (_getDefaultColumnMenuItems).
    static QList<GridMenuEntry> buildMenuItems(const AppGridColumn &column, const AppGrid &grid);
    // Runs the grid's standard action of an entry's value on the column.
    static void run(const QString &value, const QString &field, AppGrid &grid);
};

} // namespace korvel
