#include "_zv_shared/widgets/rounded_box.h"

#include <QPainter>

namespace korvel {

RoundedBox::RoundedBox(QColor fill, QColor border, qreal radius, QWidget *parent)
    : QFrame(parent), _fill(fill), _border(border), _radius(radius)
{
}

void RoundedBox::setFill(QColor fill)
{
    _fill = fill;
    update();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(_border.isValid() ? QPen(_border, 1) : Qt::NoPen);
    p.setBrush(_fill);
    // Half a pixel in, so the one-pixel border lies on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}

} // namespace korvel
