/*
 * Sets up the desktop main window through the platform host. configInitialDesktopWindowSize
 * registers the URL scheme, sets the window options and waits until the window can be shown.
 * onReadyToShow then shows and focuses it and schedules the stored maximised state. It also
 * installs a listener that records maximise changes and, through a debouncing timer, the settled
 * size. All stored state goes through KorvelGlobal.
 */
#include "_zv_shared/core/desktop_config_handler.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "global/korvel_global.h"
#include "platform/host_services.h"

namespace korvel {

bool registerProtocolHandler(const QString &scheme)
{
    auto *host = platform::HostServices::current();
    // Without a host there is nothing to register with, so the result is false.
    return host && host->urlScheme().registerScheme(scheme);
}

void KorvelWindowsListener::onWindowEvent(platform::WindowEvent event) const
{
    if (event == platform::WindowEvent::Maximize)
        onWindowMaximize();
    else if (event == platform::WindowEvent::Unmaximize)
        onWindowUnmaximize();
}

void KorvelWindowsListener::onWindowMaximize() const
{
    KorvelGlobal::instance()->setIsWindowsMaximized(true);
}

void KorvelWindowsListener::onWindowUnmaximize() const
{
    KorvelGlobal::instance()->setIsWindowsMaximized(false);
}

QCoro::Task<void> DesktopConfigHandler::configInitialDesktopWindowSize()
{
    if (auto *host = platform::HostServices::current())
        co_await configInitialDesktopWindowSize(*host);
}

QCoro::Task<void> DesktopConfigHandler::configInitialDesktopWindowSize(platform::HostServices &host)
{
    // The result of registering the scheme is not checked; the window set-up goes on either way.
    host.urlScheme().registerScheme("korvel");

    platform::WindowOptions options;
    options.titleBarHidden = true;        // the app draws its own title bar
    options.leaveSpecialStates = true;
    options.centerOnPointerDisplay = true;
    // The size comes before the centring, so the restored window is centred at its own size.
    if (const QSize stored = KorvelGlobal::instance()->windowSize(); stored.isValid())
        options.size = stored;
    options.minimumSize = QSize(1300, 800);
    options.backgroundColor = QColor(0, 0, 0, 0);
    options.skipTaskbar = false;
    platform::HostServices *hostPtr = &host;
    // The host pointer is captured instead of the reference; onReadyToShow runs later, when the
    // window manager reports it is ready.
    host.windowManager().waitUntilReadyToShow(options, [hostPtr] { onReadyToShow(*hostPtr); });
    co_return;
}

void DesktopConfigHandler::onReadyToShow(platform::HostServices &host)
{
    platform::WindowManagerChannel &wm = host.windowManager();
    wm.show();
    wm.focus();
    // The stored state is applied after the window has settled at its start size.
    QTimer::singleShot(kRestoreMaximizedDelayMs, host.mainWindow(), [&wm] {
        if (KorvelGlobal::instance()->isWindowsMaximized())
            wm.maximize();
        else
            wm.unmaximize();
    });
    QPointer<QWidget> window = host.mainWindow();
    auto *sizeSettled = new QTimer(window);
    sizeSettled->setSingleShot(true);
    sizeSettled->setInterval(kRememberSizeDelayMs);
    QObject::connect(sizeSettled, &QTimer::timeout, sizeSettled, [window] { rememberWindowSize(window); });
    QPointer<QTimer> settle = sizeSettled;
    // Each Resize restarts the single-shot timer, so the size is stored only after resizing has
    // been still for kRememberSizeDelayMs. The QPointer skips the restart once the timer has been
    // deleted along with the window.
    wm.addListener([settle](platform::WindowEvent event) {
        KorvelWindowsListener().onWindowEvent(event);
        if (event == platform::WindowEvent::Resize && settle)
            settle->start();
    });
}

void DesktopConfigHandler::rememberWindowSize(const QWidget *window)
{
    if (!window || window->isMaximized() || window->isFullScreen() || window->isMinimized())
        return;
    const QSize size = window->size();
    // Writing is skipped when the size equals the stored one.
    if (size.isValid() && size != KorvelGlobal::instance()->windowSize())
        KorvelGlobal::instance()->setWindowSize(size);
}

} // namespace korvel
