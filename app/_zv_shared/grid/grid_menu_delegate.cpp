/*
 * Builds a column's menu entries from its frozen state and flags and from the grid's widths and
 * counts, then turns a chosen entry's value back into the matching grid call. The value strings
 * are the only link between buildMenuItems and run.
 */
#include "_zv_shared/grid/grid_menu_delegate.h"

#include "_zv_shared/grid/app_grid.h"
#include "generated/l10n.h"

namespace korvel {

QList<GridMenuEntry> GridMenuDelegate::buildMenuItems(const AppGridColumn &column, const AppGrid &grid)
{
    const S &s = S::current();
    QList<GridMenuEntry> entries;
    if (column.frozen != AppGridFrozen::none) {
        entries.append({QStringLiteral("unfreeze"), s.floating(), true});
    } else {
        // Both freeze entries share one answer: enoughFrozenColumnsWidth is asked about the body
        // width minus this column's width.
        const bool room = grid.enoughFrozenColumnsWidth(grid.bodyWidth() - column.width);
        entries.append({QStringLiteral("freezeToStart"), s.freezeAtStart(), room});
        entries.append({QStringLiteral("freezeToEnd"), s.freezeAtEnd(), room});
    }
    // An empty value marks the divider, which run ignores.
    entries.append({QString(), QString(), false});
    entries.append({QStringLiteral("autoFit"), s.restoreSize(), true});
    if (column.enableHide)
        entries.append({QStringLiteral("hideColumn"), s.hide(), grid.visibleColumnCount() > 3});
    if (column.enableSetColumns)
        entries.append({QStringLiteral("setColumns"), s.showColumns(), true});
    return entries;
}

void GridMenuDelegate::run(const QString &value, const QString &field, AppGrid &grid)
{
    // Values not listed here, such as the divider's empty one, do nothing.
    if (value == QLatin1String("unfreeze"))
        grid.freezeColumn(field, AppGridFrozen::none);
    else if (value == QLatin1String("freezeToStart"))
        grid.freezeColumn(field, AppGridFrozen::start);
    else if (value == QLatin1String("freezeToEnd"))
        grid.freezeColumn(field, AppGridFrozen::end);
    else if (value == QLatin1String("autoFit"))
        grid.autoFitColumn(field);
    else if (value == QLatin1String("hideColumn"))
        grid.hideColumn(field, true);
    else if (value == QLatin1String("setColumns"))
        grid.showSetColumnsDialog();
}

} // namespace korvel
