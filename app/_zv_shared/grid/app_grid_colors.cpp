/*
 * Copies the seven role colours the grid draws with from the active theme's base colours into a
 * plain value. The header calls current() again each time it draws or restyles.
 */
#include "_zv_shared/grid/app_grid_colors.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

AppGridColors AppGridColors::current()
{
    const AppTheme &theme = appTheme();
    const BaseTheme &b = theme.colors();
    AppGridColors c;
    c.primary = b.primaryColor;
    c.surface = b.surfaceColor;
    c.surfaceVariant = b.surfaceVariantColor;
    c.background = b.backgroundColor;
    c.border = b.borderColor;
    c.text = b.textPrimaryColor;
    c.placeholder = b.textPlaceholderColor;
    return c;
}

} // namespace korvel
