/*
 * Small factories for kit icons: SvgIcon and SvgIconButton widgets, plus a round colour dot. Each
 * one sets the widget's object name to the icon name, or "dot" for the dot, so it can be found by
 * name.
 */
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"

#include <QFile>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

bool kitIconExists(const QString &name) { return QFile::exists(KitAssets::iconPath(name)); }

QWidget *kitIcon(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *icon = new SvgIcon(name, size, color, false, parent);
    icon->setObjectName(name);
    return icon;
}

QAbstractButton *kitIconButton(const QString &name, std::function<void()> onTap, int size, QWidget *parent)
{
    SvgIconButton::Options o;
    o.size = size;
    // The button's clickable area is the icon size plus 6 px on each side.
    o.padding = QMargins(6, 6, 6, 6);
    auto *button = new SvgIconButton(name, std::move(onTap), o, parent);
    button->setObjectName(name);
    return button;
}

QWidget *kitDot(int size, const QColor &color, QWidget *parent)
{
    auto *dot = new QWidget(parent);
    dot->setObjectName(QStringLiteral("dot"));
    dot->setFixedSize(size, size);
    const QColor c = color.isValid() ? color : appTheme().colors().textPrimaryColor;
    // The dot is painted by a stylesheet whose radius is half the size, so it is round; for
    // example size 8 gives radius 4. WA_StyledBackground is what makes a plain QWidget paint that
    // background.
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;").arg(c.name()).arg(size / 2));
    dot->setAttribute(Qt::WA_StyledBackground);
    return dot;
}

} // namespace korvel
