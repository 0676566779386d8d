#pragma once
// A cell of AppGrid and the row that groups the cells of one record. The grid keeps a cell's
// text value as its value; what it shows may differ (a formatted amount, an icon).
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <memory>

#include "_zv_shared/grid/app_grid_column.h"

namespace korvel {

struct AppGridCell {
    QString value;      // the cell's value as text
    QString display;    // what the cell shows; the value when empty
    QVariant sortKey;   // what sorting compares; the value when invalid
    QIcon icon;         // drawn at the start of the content
    QColor foreground;  // text colour; the theme's text colour when invalid
    QString toolTip;

    QString shownText() const { return display.isEmpty() ? value : display; }
    QVariant effectiveSortKey() const { return sortKey.isValid() ? sortKey : QVariant(value); }

    static AppGridCell generateCell(QString value, QString display = {}, QVariant sortKey = {})
    {
        AppGridCell cell;
        cell.value = std::move(value);
        cell.display = std::move(display);
        cell.sortKey = std::move(sortKey);
        return cell;
    }
};

// One grid row: the cells by field key and the row's observable flags, which decide the
// background of every cell of the row.
struct AppGridRow {
    QHash<QString, AppGridCell> cells;
    std::shared_ptr<AppGridFlag> isSelected;
    std::shared_ptr<AppGridFlag> isPinned;
    QVariant userData; // the caller's record key

    bool selected() const { return isSelected && isSelected->value(); }
    bool pinned() const { return isPinned && isPinned->value(); }
};

enum class AppGridRowLook { plain, pinned, selected };

// Selection wins over pinning.
inline AppGridRowLook appGridRowLook(bool selected, bool pinned)
{
    if (selected)
        return AppGridRowLook::selected;
    return pinned ? AppGridRowLook::pinned : AppGridRowLook::plain;
}

} // namespace korvel
