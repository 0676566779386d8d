#include "_zv_shared/widgets/app_scroll_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace korvel {

AppScrollArea::AppScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The frame is fixed left to right, which puts the vertical bar at the right edge; the
    // viewport, and so the content, takes the direction of the surroundings instead.
    setLayoutDirection(Qt::LeftToRight);
    QScrollBar *h = horizontalScrollBar();
    connect(h, &QScrollBar::rangeChanged, this, &AppScrollArea::keepStartInView);
    connect(h, &QScrollBar::valueChanged, this, [this, h](int value) {
        _horizontalAtStart = value == (_contentDirection == Qt::RightToLeft ? h->maximum() : h->minimum());
    });
    followSurroundings();
}

Qt::LayoutDirection AppScrollArea::contentDirection() const
{
    return _contentDirection;
}

void AppScrollArea::followSurroundings()
{
    if (_syncing)
        return;
    _syncing = true;
    QWidget *p = parentWidget();
    if (_watchedParent != p) {
        if (_watchedParent)
            _watchedParent->removeEventFilter(this);
        _watchedParent = p;
        if (p)
            p->installEventFilter(this);
    }
    const Qt::LayoutDirection d = p ? p->layoutDirection() : QGuiApplication::layoutDirection();
    if (d != _contentDirection || !viewport()->testAttribute(Qt::WA_SetLayoutDirection)) {
        _contentDirection = d;
        viewport()->setLayoutDirection(d);
        // A widget narrower than the viewport sits at the start side.
        if (!widgetResizable())
            setAlignment((alignment() & ~Qt::AlignHorizontal_Mask)
                         | (d == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        _horizontalAtStart = true;
        keepStartInView(horizontalScrollBar()->minimum(), horizontalScrollBar()->maximum());
    }
    _syncing = false;
}

// Right-to-left content starts at the right: the horizontal bar, which runs left to right here,
// stays at its end until the user scrolls.
void AppScrollArea::keepStartInView(int min, int max)
{
    if (!_horizontalAtStart)
        return;
    horizontalScrollBar()->setValue(_contentDirection == Qt::RightToLeft ? max : min);
}

bool AppScrollArea::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::ApplicationLayoutDirectionChange:
        followSurroundings();
        break;
    default:
        break;
    }
    return QScrollArea::event(e);
}

bool AppScrollArea::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == _watchedParent && e->type() == QEvent::LayoutDirectionChange)
        followSurroundings();
    return QScrollArea::eventFilter(watched, e);
}

// Only presses that no control inside took reach the area (a button, a field or a slider keeps
// its own), so dragging never steals a click.
void AppScrollArea::mousePressEvent(QMouseEvent *e)
{
    const bool scrollable = horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum()
                            || verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
    if (e->button() != Qt::LeftButton || !scrollable) {
        QScrollArea::mousePressEvent(e);
        return;
    }
    _pressed = true;
    _dragging = false;
    _pressAt = e->globalPosition().toPoint();
    _valuesAtPress = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    e->accept();
}

void AppScrollArea::mouseMoveEvent(QMouseEvent *e)
{
    if (!_pressed || !(e->buttons() & Qt::LeftButton)) {
        QScrollArea::mouseMoveEvent(e);
        return;
    }
    const QPoint delta = e->globalPosition().toPoint() - _pressAt;
    if (!_dragging && delta.manhattanLength() >= QApplication::startDragDistance()) {
        _dragging = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    if (_dragging) {
        horizontalScrollBar()->setValue(_valuesAtPress.x() - delta.x());
        verticalScrollBar()->setValue(_valuesAtPress.y() - delta.y());
    }
    e->accept();
}

void AppScrollArea::mouseReleaseEvent(QMouseEvent *e)
{
    if (!_pressed) {
        QScrollArea::mouseReleaseEvent(e);
        return;
    }
    if (_dragging)
        viewport()->unsetCursor();
    _pressed = false;
    _dragging = false;
    e->accept();
}

} // namespace korvel
