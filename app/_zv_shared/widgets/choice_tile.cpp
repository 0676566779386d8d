/*
 * A rounded option row that shows an optional radio mark and body text. While chosen it paints an
 * accent border with an accent fill at 15% opacity, and otherwise a divider border. It runs its
 * action on a left-button release inside it. setChosen keeps the flag and the radio mark in step
 * and repaints.
 */
#include "_zv_shared/widgets/choice_tile.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace korvel {

ChoiceTile::ChoiceTile(const QString &text, std::function<void()> onTap, QWidget *parent, bool withRadioMark)
    : QWidget(parent), _onTap(std::move(onTap))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    if (withRadioMark) {
        _radio = new AppRadioMark(false, 18, this);
        l->addWidget(_radio);
    }
    l->addWidget(AppText::bodyMedium(text, {}, this));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
}

void ChoiceTile::setChosen(bool chosen)
{
    _chosen = chosen;
    if (_radio)
        _radio->setOn(chosen);
    update();
}

void ChoiceTile::tap()
{
    if (_onTap)
        _onTap();
}

void ChoiceTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = appTheme().colors().primaryColor;
    QColor fill = green;
    fill.setAlphaF(0.15);
    p.setPen(QPen(_chosen ? green : appTheme().dividerColor(), 1));
    p.setBrush(_chosen ? fill : QColor(Qt::transparent));
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the rounded edge is not
    // clipped at the widget's bounds.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void ChoiceTile::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the tile cancels the tap, so dragging off before letting go runs nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        tap();
}

} // namespace korvel
