/*
 * AppFocusDetector wraps a child widget and calls onFocusGained when the wrapper becomes fully
 * visible or when the application becomes active again while it is visible. It measures visibility
 * by clipping its own rectangle against each ancestor up to the window. It installs event filters
 * on those ancestors so that their moves, resizes and shows trigger a new measurement. Two flags,
 * _isChildVisible and _isAppInForeground, together decide whether a callback fires.
 */
#include "_zv_shared/widgets/app_focus_detector.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace korvel {

AppFocusDetector::AppFocusDetector(QWidget *child, std::function<void()> onFocusGained, QWidget *parent)
    : QWidget(parent), _onFocusGained(std::move(onFocusGained))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (child)
        l->addWidget(child);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppFocusDetector::onApplicationStateChanged);
}

double AppFocusDetector::visibleFraction() const
{
    if (!isVisible() || width() <= 0 || height() <= 0)
        return 0;
    // Clip the detector by every ancestor on the way up to the window.
    QRect r = rect();
    QPoint offset;
    const QWidget *w = this;
    while (w && !w->isWindow()) {
        offset += w->pos();
        const QWidget *parent = w->parentWidget();
        if (!parent)
            break;
        r = r.intersected(parent->rect().translated(-offset));
        w = parent;
    }
    const double area = double(width()) * height();
    return r.isEmpty() ? 0 : (double(r.width()) * r.height()) / area;
}

void AppFocusDetector::notifyVisibility(double fraction)
{
    // Visibility changes are ignored while the application is in the background.
    if (!_isAppInForeground)
        return;
    // Becoming visible requires the whole area and becoming invisible requires none of it, so
    // partial changes in between never toggle the flag or repeat the callback.
    if (!_isChildVisible && fraction >= 1.0) {
        _isChildVisible = true;
        if (_onFocusGained)
            _onFocusGained();
    } else if (_isChildVisible && fraction <= 0.0) {
        _isChildVisible = false;
    }
}

void AppFocusDetector::recheckVisibility()
{
    notifyVisibility(visibleFraction());
}

void AppFocusDetector::onApplicationStateChanged(Qt::ApplicationState state)
{
    // While the child is not marked visible, state changes are ignored entirely and the foreground
    // flag keeps its last value.
    if (!_isChildVisible)
        return;
    if (state == Qt::ApplicationActive && !_isAppInForeground) {
        _isAppInForeground = true;
        if (_onFocusGained)
            _onFocusGained();
    } else if ((state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) && _isAppInForeground) {
        _isAppInForeground = false;
    }
}

void AppFocusDetector::watchAncestors()
{
    // Filters on the previous chain are removed first; the QPointer entries skip ancestors that
    // have already been deleted.
    for (const auto &a : _ancestors)
        if (a)
            a->removeEventFilter(this);
    _ancestors.clear();
    // The chain includes the top-level window and stops there.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        _ancestors << w;
        if (w->isWindow())
            break;
    }
}

bool AppFocusDetector::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        // Visibility settles once the layout has placed the widget.
        QTimer::singleShot(0, this, &AppFocusDetector::recheckVisibility);
        break;
    case QEvent::Hide:
        notifyVisibility(0);
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool AppFocusDetector::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        QTimer::singleShot(0, this, &AppFocusDetector::recheckVisibility);
        break;
    case QEvent::ParentChange:
        // A reparented ancestor changes the chain, so it is rebuilt from this widget.
        watchAncestors();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
