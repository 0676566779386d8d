#pragma once
// The theme colours the grid draws with, taken from the current theme by role.
#include <QColor>

namespace korvel {

struct AppGridColors {
    QColor primary;
    QColor surface;
    QColor surfaceVariant;
    QColor background;
    QColor border;
    QColor text;
    QColor placeholder;

    // Selected rows: the primary colour at alpha 30 of 255.
    QColor selectedRow() const
    {
        QColor c = primary;
        c.setAlpha(30);
        return c;
    }

    static AppGridColors current();
};

} // namespace korvel
