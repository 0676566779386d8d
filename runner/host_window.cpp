/*
 * Turns window events into signals. closeEvent always ignores the event and then either reports a
 * blocked close or starts the shutdown. _shuttingDown makes the shutdown start only once. State,
 * activation, move and resize events are forwarded as signals for the window-management channel.
 */
#include "host_window.h"

#include <QCloseEvent>
#include <QWindowStateChangeEvent>

#include "runner_trace.h"

namespace korvel::runner {

HostWindow::HostWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(kTitle);
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the app module has flushed; the shutdown path ends the process.
    event->ignore();
    // Close requests that arrive after the shutdown has begun do nothing.
    if (_shuttingDown)
        return;
    if (_preventClose) {
        trace("close blocked");
        emit closeBlocked();
        return;
    }
    requestShutdown();
}

void HostWindow::requestShutdown()
{
    // Whether it is reached from closeEvent or called directly, shutdownRequested fires at most
    // once.
    if (_shuttingDown)
        return;
    _shuttingDown = true;
    trace("shutdown requested");
    emit shutdownRequested();
}

void HostWindow::bringToFront()
{
    const Qt::WindowStates state = windowState();
    // Only the minimised bit is cleared, so a window minimised from maximised keeps its maximised
    // bit and comes back maximised.
    if (state & Qt::WindowMinimized)
        setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (isHidden())
        show();
    raise();
    activateWindow();
    trace(QString("window brought to front: maximized=%1 minimized=%2")
              .arg(isMaximized() ? 1 : 0)
              .arg(isMinimized() ? 1 : 0));
}

void HostWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // The event carries only the old state; the new one is read from the window.
        emit windowStatesChanged(change->oldState(), windowState());
    } else if (event->type() == QEvent::ActivationChange) {
        emit activeChanged(isActiveWindow());
    }
    QMainWindow::changeEvent(event);
}

void HostWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    emit moved();
}

void HostWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    emit resized();
}

} // namespace korvel::runner
