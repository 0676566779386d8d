#include "_zv_shared/grid/app_grid_colors.h"

namespace korvel {

AppGridColors AppGridColors::current()
{
    AppGridColors c;
    c.primary = QColor(0x11, 0x94, 0x72);
    c.surface = QColor(0xFA, 0xFA, 0xFA);
    c.surfaceVariant = QColor(0xEE, 0xF2, 0xF0);
    c.background = Qt::white;
    c.border = QColor(0xE0, 0xE0, 0xE0);
    c.text = QColor(0x1F, 0x29, 0x37);
    c.placeholder = QColor(0x6B, 0x72, 0x80);
    return c;
}

} // namespace korvel
