/*
 * Wraps either new content or an existing scrolling view so that its vertical bar stays at the
 * right edge, and also holds AppMouseRegin, which rebuilds its child as the mouse enters and
 * leaves. Both AppScrollBar constructors end in setUp. setUp lays the area out, fixes the frame to
 * left to right, and, when topOffset is nonzero, hides the area's own vertical bar in favour of a
 * detached strip kept in step with it both ways. applyDirection gives the content the
 * application's direction, and a viewport event filter turns wheel turns into clamped vertical
 * scrolling.
 */
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/layout_clearing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace korvel {

AppScrollBar::AppScrollBar(QWidget *content, int topOffset, QWidget *parent) : QWidget(parent), _content(content)
{
    // Created without a parent; adding it to the layout in setUp reparents it to this widget.
    auto *area = new AppScrollArea;
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (content)
        area->setWidget(content);
    area->viewport()->setAutoFillBackground(false);
    setUp(area, topOffset);
}

// _content stays null in this form; nothing here relies on it being set.
AppScrollBar::AppScrollBar(QAbstractScrollArea *area, int topOffset, QWidget *parent) : QWidget(parent)
{
    setUp(area, topOffset);
}

void AppScrollBar::setUp(QAbstractScrollArea *area, int topOffset)
{
    _area = area;
    _topOffset = topOffset;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(area);
    // The frame is fixed left to right so the bar is drawn at the right edge; the content keeps
    // the application's direction.
    setLayoutDirection(Qt::LeftToRight);
    // Set on the area as well, since a view passed in may already carry an explicit direction that
    // the parent's setting would not reach.
    area->setLayoutDirection(Qt::LeftToRight);
    // With no offset the area's own bar is the one shown; the strip exists only when a header must
    // be skipped.
    if (topOffset == 0) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _strip = new QScrollBar(Qt::Vertical, this);
        _strip->setObjectName(QStringLiteral("detachedScrollBar"));
        QScrollBar *inner = area->verticalScrollBar();
        // Only vertical scrolling moves the strip; sideways scrolling leaves it alone.
        connect(inner, &QScrollBar::rangeChanged, _strip, [this](int min, int max) {
            _strip->setRange(min, max);
            _strip->setVisible(max > min);
        });
        // Values are mirrored both ways; this does not loop, because a scroll bar emits
        // valueChanged only when its value actually changes.
        connect(inner, &QScrollBar::valueChanged, _strip, &QScrollBar::setValue);
        connect(_strip, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
        _strip->setRange(inner->minimum(), inner->maximum());
        _strip->setPageStep(inner->pageStep());
        // rangeChanged does not carry the page step, so it is read again from the inner bar on
        // each range change.
        connect(inner, &QScrollBar::rangeChanged, this, [this, inner] { _strip->setPageStep(inner->pageStep()); });
        _strip->setVisible(inner->maximum() > inner->minimum());
        // The area fills the whole widget, so the strip is raised to be drawn above it.
        _strip->raise();
        // The width may not be final yet; resizeEvent places the strip again once the widget gets
        // its real size.
        placeStrip();
    }
    area->viewport()->installEventFilter(this);
    applyDirection();
}

QScrollBar *AppScrollBar::bar() const
{
    // When a strip exists it is the visible bar; the area's own vertical bar is switched off in
    // that case.
    return _strip ? _strip : _area->verticalScrollBar();
}

Qt::LayoutDirection AppScrollBar::contentDirection() const
{
    return QGuiApplication::layoutDirection();
}

void AppScrollBar::applyDirection()
{
    const Qt::LayoutDirection dir = contentDirection();
    // The direction goes to the content widget when the area is an AppScrollArea that has one, and
    // otherwise to the viewport, so the frame and the bar stay left to right.
    if (auto *sa = qobject_cast<AppScrollArea *>(_area); sa && sa->widget())
        sa->widget()->setLayoutDirection(dir);
    else
        _area->viewport()->setLayoutDirection(dir);
}

void AppScrollBar::placeStrip()
{
    if (!_strip)
        return;
    // The strip is a 16-pixel column at the right edge, running from the header down; for example,
    // with height 300 and offset 40 it is 260 tall. std::max keeps the height at zero when the
    // offset exceeds the height.
    const int w = 16;
    _strip->setGeometry(width() - w, _topOffset, w, std::max(0, height() - _topOffset));
}

void AppScrollBar::resizeEvent(QResizeEvent *)
{
    placeStrip();
}

void AppScrollBar::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ApplicationLayoutDirectionChange)
        applyDirection();
    QWidget::changeEvent(e);
}

bool AppScrollBar::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel turn that nothing inside took scrolls the area by its delta, clamped at both ends.
    if (watched == _area->viewport() && event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        QScrollBar *v = _area->verticalScrollBar();
        // Scrolling happens only when there is a range and a vertical component; anything else
        // goes to the base filter.
        if (v->maximum() > v->minimum() && we->angleDelta().y() != 0) {
            // Without a pixel delta, one wheel notch (120) with a single step of 20 moves the
            // value by 60, and turning the wheel away from the user gives a positive step. With a
            // pixel delta, as touchpads send, that delta is used directly.
            const int step = we->pixelDelta().isNull() ? -we->angleDelta().y() / 120 * v->singleStep() * 3
                                                        : -we->pixelDelta().y();
            v->setValue(std::clamp(v->value() + step, v->minimum(), v->maximum()));
            // Returning true keeps the viewport from scrolling a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

AppMouseRegin::AppMouseRegin(Builder builder, QWidget *parent) : QWidget(parent), _builder(std::move(builder))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
    // The first content is built with the hover flag false.
    rebuild();
}

void AppMouseRegin::rebuild()
{
    if (_current)
        discardLater(_current);
    // A null builder leaves the region empty. Because _current is a QPointer, it reads null if the
    // content is deleted elsewhere.
    _current = _builder ? _builder(_hovered) : nullptr;
    if (_current)
        static_cast<QVBoxLayout *>(layout())->addWidget(_current, 0, Qt::AlignCenter);
    setCursor(_hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AppMouseRegin::enterEvent(QEnterEvent *e)
{
    // Rebuilding happens only on a real change of hover state, not on repeated enter or leave
    // events.
    if (!_hovered) {
        _hovered = true;
        rebuild();
    }
    QWidget::enterEvent(e);
}

void AppMouseRegin::leaveEvent(QEvent *e)
{
    if (_hovered) {
        _hovered = false;
        rebuild();
    }
    QWidget::leaveEvent(e);
}

} // namespace korvel
