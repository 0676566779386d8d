/*
 * A shared painting routine draws the rounded check box, either outlined or filled with a tick, in
 * any rectangle, and the AppCheckBox button uses it with theme colours. AppRadioMark is a widget
 * that ignores the mouse and draws a ring, with a filled dot inside when it is on. Both read the
 * theme's colours each time they paint.
 */
#include "_zv_shared/widgets/app_check_box.h"

#include <QPainter>
#include <QPainterPath>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

void paintAppCheckBox(QPainter *p, const QRectF &r, bool checked, const QColor &accent, const QColor &rim)
{
    // save() and restore() around the drawing leave the caller's painter state unchanged, which
    // matters when a cell painter draws several boxes.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Shrinking the box by 1 on each side keeps the 1.8-wide pen inside r.
    const QRectF box = r.adjusted(1, 1, -1, -1);
    p->setPen(QPen(checked ? accent : rim, 1.8));
    p->setBrush(checked ? accent : QColor(Qt::transparent));
    p->drawRoundedRect(box, 5, 5);
    if (checked) {
        p->setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        // The tick's points are fractions of the box, so it scales with any size; for an 18-pixel
        // box it starts at about 4.3 and 9.4 from the top-left corner.
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
        p->drawPath(tick);
    }
    p->restore();
}

AppCheckBox::AppCheckBox(bool checked, int size, QWidget *parent) : QAbstractButton(parent), _size(size)
{
    setCheckable(true);
    setChecked(checked);
    setCursor(Qt::PointingHandCursor);
    // The extra 4 pixels leave a 2-pixel margin around the box, matching the 2,2 origin used in
    // paintEvent.
    setFixedSize(sizeHint());
}

QSize AppCheckBox::sizeHint() const { return QSize(_size + 4, _size + 4); }

void AppCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BaseTheme &c = appTheme().colors();
    paintAppCheckBox(&p, QRectF(2, 2, _size, _size), isChecked(), c.primaryColor, c.textPlaceholderColor);
}

AppRadioMark::AppRadioMark(bool on, int size, QWidget *parent) : QWidget(parent), _on(on), _size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppRadioMark::setOn(bool on)
{
    // When the state is unchanged, no repaint is scheduled.
    if (_on == on)
        return;
    _on = on;
    update();
}

void AppRadioMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BaseTheme &c = appTheme().colors();
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(_on ? c.primaryColor : c.textPlaceholderColor, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    if (_on) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primaryColor);
        // The dot is 4 pixels inside the ring on each side, so with size 18 the 15-pixel ring
        // holds a 7-pixel dot.
        p.drawEllipse(ring.adjusted(4, 4, -4, -4));
    }
}

} // namespace korvel
