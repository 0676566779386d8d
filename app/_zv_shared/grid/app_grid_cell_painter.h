#pragma once
// Draws one AppGridCell in its look and finds which of its tappable parts lies under a point.
// Painting and hit testing share one layout, so a click lands on what the user sees.
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include "_zv_shared/grid/app_grid_cell.h"

class QPainter;

namespace korvel {

struct AppGridColors;

struct AppGridCellPart {
    QString name; // "check" for the check box, otherwise the button's icon name
    QRect rect;
};

class AppGridCellPainter {
public:
    static constexpr int padding = 6;
    static constexpr int checkSize = 20;
    static constexpr int iconSize = 18;
    static constexpr int quickIconSize = 16;
    static constexpr int actionSlot = 28;
    static constexpr int chipHeight = 32;
    static constexpr int chipMaxWidth = 180;
    static constexpr int labelMaxWidth = 80;
    static constexpr int labelPixelSize = 11;
    // The button drawn in the error colour wherever it appears.
    static bool isDangerButton(const QString &name);

    // The tappable parts of the cell laid out in rect.
    static QList<AppGridCellPart> parts(const AppGridCell &cell, const QRect &rect, bool rtl);
    // The part under pos, or an empty name for the rest of the cell.
    static QString partAt(const AppGridCell &cell, const QRect &rect, bool rtl, const QPoint &pos);
    // Where the cell's main text goes, and whether it fits there whole.
    static QRect textRect(const AppGridCell &cell, const QRect &rect, bool rtl, const QFont &font);
    static bool textFits(const AppGridCell &cell, const QRect &rect, bool rtl, const QFont &font);
    // The width the cell needs to show everything whole (for fitting columns).
    static int neededWidth(const AppGridCell &cell, const QFont &font);
    // hoveredPart: the button under the pointer, drawn with a ring in the hover colour.
    static void paint(QPainter *painter, const AppGridCell &cell, const QRect &rect, bool rtl, const QFont &font,
                      const AppGridColors &colors, const QString &hoveredPart = {});
};

} // namespace korvel
