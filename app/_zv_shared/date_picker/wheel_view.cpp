/*
 * Draws a vertical list of labelled items around a centre band and moves a fractional position
 * through it. Animation frames, drags and jumps all go through setPosition. It clamps the position
 * and fires onIndexChanged only when the rounded index differs from the last one reported. Wheel
 * notches, taps and arrow keys go through step, which builds on any pending target, while drags
 * set the position directly and snap on release.
 */
#include "_zv_shared/date_picker/wheel_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

WheelView::WheelView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    _anim = new QVariantAnimation(this);
    _anim->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame becomes a setPosition call, so an animated move reports every row it
    // passes.
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPosition(v.toDouble()); });
}

void WheelView::setItemCount(int count)
{
    // A negative count becomes 0. A shrinking count pulls the position back to the last item,
    // which may report a new index.
    _count = std::max(0, count);
    if (_position > _count - 1)
        setPosition(std::max(0, _count - 1));
    update();
}

void WheelView::setLabelProvider(std::function<QString(int)> labels)
{
    _labels = std::move(labels);
    update();
}

int WheelView::currentIndex() const
{
    if (_count == 0)
        return 0;
    // Rounds to the nearest item: lround turns position 2.5 into 3 and 2.4 into 2.
    return std::clamp(int(std::lround(_position)), 0, _count - 1);
}

void WheelView::setPosition(double position)
{
    _position = std::clamp(position, 0.0, double(std::max(0, _count - 1)));
    update();
    const int now = currentIndex();
    // _reported suppresses repeat reports while the position moves within one item.
    if (now != _reported) {
        _reported = now;
        if (onIndexChanged)
            onIndexChanged(now);
    }
}

void WheelView::jumpTo(int index, bool silent)
{
    _anim->stop();
    _target.reset();
    // A silent jump sets _reported to the clamped target first, so setPosition sees no change to
    // report.
    if (silent)
        _reported = std::clamp(index, 0, std::max(0, _count - 1));
    setPosition(index);
}

void WheelView::shiftForInsertedItems(int inserted)
{
    const bool running = _anim->state() == QAbstractAnimation::Running;
    // The end value is read before anything moves. The reported index, the position and the
    // pending target all shift by the same count, so the item under the centre and the animation's
    // destination stay the same.
    const double end = _anim->endValue().toDouble() + inserted;
    _reported += inserted;
    _position += inserted;
    if (_target)
        *_target += inserted;
    if (running) {
        // The running move goes on to the same item, now further down the list.
        const int left = _anim->duration() - _anim->currentTime();
        _anim->stop();
        // Restarts from the shifted position for the time that was left, at least 1 ms.
        animateTo(end, std::max(1, left));
    }
    update();
}

void WheelView::animateTo(double target, int ms)
{
    _anim->stop();
    _anim->setStartValue(_position);
    _anim->setEndValue(target);
    _anim->setDuration(ms);
    _anim->start();
}

void WheelView::step(int delta)
{
    if (_count == 0)
        return;
    // Quick presses build on the unfinished target, so two notches within 150 ms aim two items
    // away, not one.
    const int base = _target ? *_target : currentIndex();
    const int target = std::clamp(base + delta, 0, _count - 1);
    _target = target;
    animateTo(target, stepMs);
    QPointer<WheelView> self(this);
    // When the animation finishes, the target is cleared only if no later step has replaced it.
    // The connection then drops itself.
    connect(_anim, &QVariantAnimation::finished, this, [self, target] {
        if (self && self->_target == target)
            self->_target.reset();
    }, Qt::SingleShotConnection);
}

int WheelView::indexAtY(int y) const
{
    const double centre = height() / 2.0;
    // Maps a y pixel to the row that contains it. With height 175 the centre is 87.5, so y 130 at
    // position 0 gives floor(1.21 + 0.5) = 1.
    return int(std::floor(_position + (y - centre) / itemHeight + 0.5));
}

void WheelView::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double centre = height() / 2.0;
    const TextStyle style = theme.textStyle(AppTextEnum::titleMedium);
    const QFont base = style.font(theme.appFont());
    // Only rows that can reach the widget, plus one extra at each side, are drawn, clipped to real
    // items.
    const int first = int(std::floor(_position - centre / itemHeight)) - 1;
    const int last = int(std::ceil(_position + centre / itemHeight)) + 1;
    for (int i = std::max(0, first); i <= std::min(_count - 1, last); ++i) {
        const double offset = (i - _position) * itemHeight;
        // distance runs from 0 at the centre to 1 at the edge. At the edge the font shrinks to 75
        // percent, never below 9 px, and the alpha drops to 0.35.
        const double distance = std::min(1.0, std::abs(offset) / std::max(1.0, centre));
        // Rows further from the centre are squeezed and faded, like a drum seen from the front.
        QFont f = base;
        f.setPixelSize(std::max(9, int(std::lround(base.pixelSize() * (1.0 - 0.25 * distance)))));
        p.setFont(f);
        QColor c = style.color.isValid() ? style.color : theme.colors().textPrimaryColor;
        c.setAlphaF(1.0 - 0.65 * distance);
        p.setPen(c);
        const QRectF r(0, centre + offset - itemHeight / 2.0, width(), itemHeight);
        p.drawText(r, Qt::AlignCenter, labelAt(i));
    }
    // Two divider lines, one item high apart, mark the centre band.
    p.setPen(QPen(theme.dividerColor(), 1));
    p.drawLine(QPointF(0, centre - itemHeight / 2.0), QPointF(width(), centre - itemHeight / 2.0));
    p.drawLine(QPointF(0, centre + itemHeight / 2.0), QPointF(width(), centre + itemHeight / 2.0));
}

void WheelView::wheelEvent(QWheelEvent *event)
{
    // Falls back to pixel deltas when the device sends no angle delta. Any nonzero delta counts as
    // one whole item. A zero delta is ignored so the parent can scroll.
    const int dy = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    if (dy == 0) {
        event->ignore();
        return;
    }
    // One notch is one item: scrolling down (a negative delta) moves towards later items.
    step(dy < 0 ? 1 : -1);
    event->accept();
}

void WheelView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Stops any animation and pending target, so a drag starts from where the wheel visibly is.
    setFocus(Qt::MouseFocusReason);
    _pressPos = event->position();
    _pressPosition = _position;
    _dragged = false;
    _anim->stop();
    _target.reset();
}

void WheelView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressPos)
        return;
    const double dy = event->position().y() - _pressPos->y();
    // Movement up to 4 px still counts as a tap. Past that the wheel follows the pointer, one item
    // per 35 px.
    if (std::abs(dy) > 4)
        _dragged = true;
    if (_dragged)
        setPosition(_pressPosition - dy / itemHeight);
}

void WheelView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressPos)
        return;
    _pressPos.reset();
    if (_dragged) {
        // A drag ends by easing to the nearest whole item.
        animateTo(std::lround(_position), stepMs);
        return;
    }
    // A tap on another row moves one row towards it, not straight to it.
    const int tapped = indexAtY(int(event->position().y()));
    // Tapping the centre row re-snaps it only when the wheel rests between items.
    const int centre = currentIndex();
    if (tapped > centre)
        step(1);
    else if (tapped < centre)
        step(-1);
    else if (std::abs(_position - centre) > 1e-6)
        animateTo(centre, stepMs);
}

void WheelView::keyPressEvent(QKeyEvent *event)
{
    // Down moves to later items and Up to earlier ones, the same as the mouse wheel; other keys go
    // to QWidget.
    if (event->key() == Qt::Key_Down)
        step(1);
    else if (event->key() == Qt::Key_Up)
        step(-1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace korvel
