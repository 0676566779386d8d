#pragma once
// Start-up set-up of the desktop window: registers the "korvel" URL scheme for the user, prepares
// the main window (no native title bar, the size the user last left it at, centred on the display
// under the pointer, minimum size), shows and focuses it and, 550 ms later, maximises it or not as
// the user last left it. A listener then remembers every maximise and unmaximise, and the size
// once a resize has settled.
#include <QCoro/QCoroTask>
#include <QString>

#include "platform/window_manager_channel.h"

class QWidget;

namespace korvel {

namespace platform {
class HostServices;
}

// Registers a URL scheme for the current user through the platform; false when it could not be.
bool registerProtocolHandler(const QString &scheme);

// Stores each maximise and unmaximise of the main window in the preference isWindowsMaximized.
class KorvelWindowsListener {
public:
    void onWindowEvent(platform::WindowEvent event) const;
    void onWindowMaximize() const;
    void onWindowUnmaximize() const;
};

class DesktopConfigHandler {
public:
    static constexpr int kRestoreMaximizedDelayMs = 550;
    // A size is stored once resizing has paused this long, so a drag writes it once.
    static constexpr int kRememberSizeDelayMs = 400;

    // Stores the window's size when it is in its normal state (a maximised, full-screen or
    // minimised window keeps the size stored before). Also called at shutdown.
    static void rememberWindowSize(const QWidget *window);

    // Returns once the window's preparation is scheduled; showing, focusing and the delayed
    // maximise follow on the event loop. Without a host (no runner) only nothing happens.
    static QCoro::Task<void> configInitialDesktopWindowSize();
    static QCoro::Task<void> configInitialDesktopWindowSize(platform::HostServices &host);

private:
    static void onReadyToShow(platform::HostServices &host);
};

} // namespace korvel
