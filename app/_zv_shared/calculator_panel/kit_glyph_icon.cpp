#include "_zv_shared/calculator_panel/kit_glyph_icon.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "_core/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

bool kitIconExists(const QString &name) { return QFile::exists(KitAssets::iconPath(name)); }

QWidget *kitIconOrGlyph(const QString &name, const QString &glyph, int size, const QColor &color, QWidget *parent)
{
    if (kitIconExists(name))
        return new SvgIcon(name, size, color, false, parent);
    auto *label = new QLabel(glyph, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    QFont f = appTheme().appFont();
    f.setPixelSize(int(size * 1.3));
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.isValid() ? color : appTheme().colors().textPrimaryColor);
    label->setPalette(p);
    label->setFixedSize(size + 8, size + 8);
    return label;
}

QAbstractButton *kitIconButtonOrGlyph(const QString &name, const QString &glyph, std::function<void()> onTap, int size,
                                      QWidget *parent)
{
    if (kitIconExists(name)) {
        SvgIconButton::Options o;
        o.size = size;
        o.padding = QMargins(6, 6, 6, 6);
        return new SvgIconButton(name, std::move(onTap), o, parent);
    }
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setText(glyph);
    button->setCursor(Qt::PointingHandCursor);
    QFont f = appTheme().appFont();
    f.setPixelSize(int(size * 1.2));
    button->setFont(f);
    button->setFixedSize(size + 16, size + 16);
    QObject::connect(button, &QToolButton::clicked, button, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return button;
}

} // namespace korvel
