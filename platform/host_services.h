#pragma once
// What the runner offers the app module. The two sides share only the headers in this folder:
// the runner implements these interfaces, the app module calls them. Every call runs on the
// event loop's thread.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/app_links_channel.h"
#include "platform/battery_channel.h"
#include "platform/connectivity_channel.h"
#include "platform/downloads_channel.h"
#include "platform/file_selector_channel.h"
#include "platform/gallery_channel.h"
#include "platform/hot_keys_channel.h"
#include "platform/local_notifications_channel.h"
#include "platform/push_messaging_channel.h"
#include "platform/screen_info_channel.h"
#include "platform/url_launcher_channel.h"
#include "platform/url_scheme_channel.h"
#include "platform/window_manager_channel.h"

class QMainWindow;
class QObject;

namespace korvel::platform {

class HostServices {
public:
    virtual ~HostServices() = default;

    // The program's main window; the app module puts its root view into it.
    virtual QMainWindow *mainWindow() = 0;

    // The command-line arguments without the program path.
    virtual QStringList arguments() const = 0;

    // The object behind a channel by name ("app_links", "local_notifications", "battery",
    // "connectivity", "downloads", "file_selector", "gallery_saver", "hot_keys", "screen_info",
    // "url_launcher", "url_scheme", "window_manager"), or nullptr for a name the runner did not
    // register. Prefer the typed accessors below.
    virtual QObject *plugin(const QString &channel) const = 0;

    // The platform channels. Each lives as long as the main window.
    virtual AppLinksChannel &appLinks() = 0;
    virtual LocalNotificationsChannel &localNotifications() = 0;
    virtual BatteryChannel &battery() = 0;
    virtual ConnectivityChannel &connectivity() = 0;
    virtual DownloadsChannel &downloads() = 0;
    virtual FileSelectorChannel &fileSelector() = 0;
    virtual GalleryChannel &gallery() = 0;
    virtual HotKeysChannel &hotKeys() = 0;
    virtual ScreenInfoChannel &screenInfo() = 0;
    virtual UrlLauncherChannel &urlLauncher() = 0;
    virtual UrlSchemeChannel &urlScheme() = 0;
    virtual WindowManagerChannel &windowManager() = 0;
    // Push messaging, or none where the runner registers no push provider.
    virtual PushMessagingChannel *pushMessaging() { return nullptr; }

    // Called once when the main window is closed (title bar, window manager, Alt+F4, a
    // termination signal), before the process ends with exit code 0. The handler flushes what
    // must not be lost (operation log, preferences) and unmounts the workspace. The synchronous
    // form must finish its work before it returns; the asynchronous form calls `finished` when
    // done (the runner keeps the event loop running meanwhile and gives up after
    // shutdownTimeoutMs()). Setting one replaces the other; an empty function removes it.
    virtual void setShutdownHandler(std::function<void()> handler) = 0;
    virtual void setAsyncShutdownHandler(
        std::function<void(std::function<void()> finished)> handler) = 0;
    static constexpr int shutdownTimeoutMs() { return 20000; }

    // An exception that escaped an event handler or a queued call is caught at the event loop,
    // which goes on running; the runner hands its text and where it was caught (the receiver and
    // the event) to this handler. Without one it is written to standard error. An empty function
    // removes it.
    using UncaughtErrorHandler = std::function<void(const QString &error, const QString &where)>;
    virtual void setUncaughtErrorHandler(UncaughtErrorHandler handler) { (void)handler; }

    // The host the app module was started by, recorded by the module's entry so that services
    // created later can reach the channels. Each binary that includes this header has its own.
    static HostServices *current() { return currentSlot(); }
    static void setCurrent(HostServices *host) { currentSlot() = host; }

private:
    static HostServices *&currentSlot()
    {
        static HostServices *host = nullptr;
        return host;
    }
};

} // namespace korvel::platform

// The app module's entry point, looked up by name in the loaded library. It runs on the event
// loop's thread after the QApplication exists and returns once its start-up has been scheduled;
// a non-zero result makes the runner exit with that code.
extern "C" {
typedef int (*KorvelAppEntryFn)(korvel::platform::HostServices *host);
}
#define KORVEL_APP_ENTRY_SYMBOL "korvel_app_entry"
