#include "_zv_shared/widgets/border_widget.h"

#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

BorderWidget::BorderWidget(QWidget *child, QWidget *parent) : QWidget(parent), _child(child)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    if (child)
        l->addWidget(child);
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void BorderWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &t = appTheme();
    const qreal w = t.colors().dividerThickness();
    // Thin lines read too faint on screens below one device pixel; never draw under one pixel.
    p.setPen(QPen(t.colors().borderColor, std::max(1.0, w)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace korvel
