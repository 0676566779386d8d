/*
 * Carries out window commands on the main HostWindow and turns its signals into WindowEvent values
 * for subscribers. Every command goes through a guarded pointer and does nothing once the window
 * is gone. The constructor wires the window's signals to publish(), which hands each event to the
 * listeners registered through addListener, in id order. waitUntilReadyToShow applies startup
 * options in a fixed order and calls back on the next loop turn. Flag changes that rebuild the
 * native window restore its visibility and state afterwards.
 */
#include "window_manager_plugin.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace korvel::runner {

using platform::WindowEvent;

WindowManagerPlugin::WindowManagerPlugin(HostWindow *window, QObject *parent)
    : QObject(parent), _window(window)
{
    connect(window, &HostWindow::closeBlocked, this, [this] { publish(WindowEvent::Close); });
    connect(window, &HostWindow::moved, this, [this] { publish(WindowEvent::Move); });
    connect(window, &HostWindow::resized, this, [this] { publish(WindowEvent::Resize); });
    connect(window, &HostWindow::activeChanged, this,
            [this](bool active) { publish(active ? WindowEvent::Focus : WindowEvent::Blur); });
    // The three states are compared separately, so one change can publish several events, in the
    // order minimize, full screen, maximize. Going from Maximized to FullScreen gives
    // EnterFullScreen then Unmaximize; going from Maximized to Maximized|Minimized gives only
    // Minimize.
    connect(window, &HostWindow::windowStatesChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                const auto changed = [&](Qt::WindowState s) { return (before & s) != (now & s); };
                if (changed(Qt::WindowMinimized))
                    publish(now & Qt::WindowMinimized ? WindowEvent::Minimize : WindowEvent::Restore);
                if (changed(Qt::WindowFullScreen))
                    publish(now & Qt::WindowFullScreen ? WindowEvent::EnterFullScreen
                                                       : WindowEvent::LeaveFullScreen);
                if (changed(Qt::WindowMaximized))
                    publish(now & Qt::WindowMaximized ? WindowEvent::Maximize : WindowEvent::Unmaximize);
            });
}

void WindowManagerPlugin::publish(WindowEvent event)
{
    // Iterates a copy, so a listener that subscribes or unsubscribes during dispatch does not
    // disturb the loop. A listener removed meanwhile still gets this event.
    const auto listeners = _listeners;
    for (const auto &listener : listeners)
        listener(event);
}

platform::SubscriptionId WindowManagerPlugin::addListener(std::function<void(WindowEvent)> listener)
{
    // Ids start at 1 and only grow, and the map is ordered by id, so listeners run in the order
    // they were added. Removing an unknown id does nothing.
    const auto id = _nextId++;
    _listeners.insert(id, std::move(listener));
    return id;
}

void WindowManagerPlugin::removeListener(platform::SubscriptionId id)
{
    _listeners.remove(id);
}

void WindowManagerPlugin::waitUntilReadyToShow(const platform::WindowOptions &options,
                                               std::function<void()> ready)
{
    // The window exists from the start, so it can be shown now: the options apply at once (the
    // pages built next are laid out at the window's own size, once), and it is ready at the next
    // turn of the loop.
    if (!_window)
        return;
    // The title bar comes first because a flag change may rebuild the native window. Special
    // states are cleared before the resize, and the resize comes before centring, which measures
    // the frame at its new size.
    if (options.titleBarHidden)
        setTitleBarHidden(*options.titleBarHidden);
    if (options.leaveSpecialStates) {
        Qt::WindowStates state = _window->windowState();
        state &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
        _window->setWindowState(state);
    }
    if (options.size)
        _window->resize(*options.size);
    if (options.centerOnPointerDisplay)
        center();
    if (options.minimumSize)
        setMinimumSize(*options.minimumSize);
    if (options.backgroundColor)
        setBackgroundColor(*options.backgroundColor);
    if (options.skipTaskbar)
        setSkipTaskbar(*options.skipTaskbar);
    // The call is deferred with this as context, so it is dropped if the plugin is destroyed
    // first, and it is skipped if the window is gone by then. With no window at the start, ready
    // is never called.
    QTimer::singleShot(0, this, [this, ready = std::move(ready)] {
        if (_window && ready)
            ready();
    });
}

void WindowManagerPlugin::show()
{
    if (!_window)
        return;
    // Showing also brings a minimized window out of that state.
    if (_window->isMinimized())
        restore();
    _window->show();
}

void WindowManagerPlugin::hide()
{
    if (_window)
        _window->hide();
}

bool WindowManagerPlugin::isVisible() const
{
    return _window && _window->isVisible();
}

void WindowManagerPlugin::focus()
{
    if (!_window)
        return;
    _window->raise();
    _window->activateWindow();
}

bool WindowManagerPlugin::isFocused() const
{
    return _window && _window->isActiveWindow();
}

void WindowManagerPlugin::minimize()
{
    if (_window)
        _window->setWindowState(_window->windowState() | Qt::WindowMinimized);
}

bool WindowManagerPlugin::isMinimized() const
{
    return _window && _window->isMinimized();
}

void WindowManagerPlugin::maximize()
{
    // Clears minimized while setting maximized, so a minimized window comes back maximized.
    if (_window)
        _window->setWindowState((_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void WindowManagerPlugin::unmaximize()
{
    if (_window)
        _window->setWindowState(_window->windowState() & ~Qt::WindowMaximized);
}

bool WindowManagerPlugin::isMaximized() const
{
    return _window && _window->isMaximized();
}

void WindowManagerPlugin::restore()
{
    // Only the minimized bit is cleared; a maximized or full-screen state underneath survives.
    if (_window)
        _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
}

void WindowManagerPlugin::setFullScreen(bool on)
{
    if (!_window)
        return;
    const Qt::WindowStates state = _window->windowState();
    _window->setWindowState(on ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
}

bool WindowManagerPlugin::isFullScreen() const
{
    return _window && _window->isFullScreen();
}

QRect WindowManagerPlugin::centredRect(QSize size, QPoint pointer)
{
    // Falls back to the primary screen when no screen holds the pointer, and to a rect at the
    // origin when there is no screen at all. An invalid available area falls back to the full
    // geometry. For 1280x720 on an area 0,0 1920x1040, the centre is (959,519) and the top-left is
    // (320,160).
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(QPoint(0, 0), size);
    const QRect area = screen->availableGeometry().isValid() ? screen->availableGeometry()
                                                             : screen->geometry();
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(area.center());
    return rect;
}

void WindowManagerPlugin::center()
{
    if (!_window)
        return;
    // The frame is what the user sees centred; without a frame yet, the client area.
    const QRect frame = _window->frameGeometry();
    // The display under the pointer is chosen, not the one the window is on.
    const QRect target = centredRect(frame.size(), QCursor::pos());
    _window->move(target.topLeft());
}

void WindowManagerPlugin::setMinimumSize(QSize size)
{
    if (_window)
        _window->setMinimumSize(size);
}

void WindowManagerPlugin::setWindowFlag(Qt::WindowType flag, bool on)
{
    // Nothing happens when the flag already has the requested value, so the native window is not
    // rebuilt needlessly.
    if (!_window || _window->windowFlags().testFlag(flag) == on)
        return;
    // Changing the flags re-creates the native window hidden; show it again as it was.
    const bool visible = _window->isVisible();
    const Qt::WindowStates state = _window->windowState();
    _window->setWindowFlag(flag, on);
    // A hidden window stays hidden; only its flags change.
    if (visible) {
        _window->setWindowState(state);
        _window->show();
    }
}

void WindowManagerPlugin::setTitleBarHidden(bool hidden)
{
    setWindowFlag(Qt::FramelessWindowHint, hidden);
}

void WindowManagerPlugin::setBackgroundColor(QColor color)
{
    if (!_window)
        return;
    QPalette palette = _window->palette();
    palette.setColor(QPalette::Window, color);
    _window->setPalette(palette);
    // A see-through background only works before the native window exists.
    if (color.alpha() < 255 && !_window->testAttribute(Qt::WA_WState_Created))
        _window->setAttribute(Qt::WA_TranslucentBackground);
}

void WindowManagerPlugin::setSkipTaskbar(bool skip)
{
    if (!_window)
        return;
    // A tool window stays out of the task bar on freedesktop window managers.
    const Qt::WindowFlags flags = _window->windowFlags();
    // Only the window-type bits are swapped; other flags are kept. Turning skip off makes the type
    // a plain Window, whatever it was before.
    const Qt::WindowType type = skip ? Qt::Tool : Qt::Window;
    if ((flags & Qt::WindowType_Mask) == type)
        return;
    const bool visible = _window->isVisible();
    const Qt::WindowStates state = _window->windowState();
    _window->setWindowFlags((flags & ~Qt::WindowType_Mask) | type);
    if (visible) {
        _window->setWindowState(state);
        _window->show();
    }
}

void WindowManagerPlugin::startDragging()
{
    // A system move needs the native window; without one the call does nothing.
    if (_window && _window->windowHandle())
        _window->windowHandle()->startSystemMove();
}

void WindowManagerPlugin::setPreventClose(bool prevent)
{
    if (_window)
        _window->setPreventClose(prevent);
}

bool WindowManagerPlugin::isPreventClose() const
{
    return _window && _window->preventClose();
}

void WindowManagerPlugin::close()
{
    if (_window)
        _window->close();
}

} // namespace korvel::runner
