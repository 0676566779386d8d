#pragma once
// A cell of AppGrid and the row that groups the cells of one record. The grid keeps a cell's
// text value as its value; what it shows may differ (a formatted amount, an icon).
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "_zv_shared/grid/app_grid_column.h"

namespace korvel {

// What a cell draws beside its text (AppGridCellPainter lays each out and tells which part a
// click fell on):
// - text: the icon (or the named kit icon) at the start, then the text;
// - check: the kit's check box (`checked`), then the text in a small rounded badge and the named
//   icon as a mark (the pin of a pinned row);
// - title: the text on one line, a dot and `label` in small type of `labelColor` after it, and under
//   it the `buttons` as small icons with a thin line between them;
// - chip: a rounded box tinted with `tint` holding the named icon and the text in that colour;
// - actions: the `buttons` as icons in a row from the start, `tint` for the last one when valid.
enum class AppGridCellLook { text, check, title, chip, actions };

struct AppGridCell {
    QString value;      // the cell's value as text
    QString display;    // what the cell shows; the value when empty
    QVariant sortKey;   // what sorting compares; the value when invalid
    QIcon icon;         // drawn at the start of the content
    QColor foreground;  // text colour; the theme's text colour when invalid
    QString toolTip;
    AppGridCellLook look = AppGridCellLook::text;
    QString iconName;    // a kit icon ("assets/icons/<name>.svg"), tinted like the text
    bool checked = false;
    QColor tint;
    QString label;
    QColor labelColor;
    QStringList buttons; // kit icon names; a click on one reports its name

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
