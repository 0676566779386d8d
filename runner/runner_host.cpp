/*
 * Backs the host services the app module sees. Each channel accessor returns the matching plugin
 * from the set built at startup, and the shutdown handler the module registers is kept until
 * runShutdown runs it. runShutdown runs at most once and calls its completion callback once,
 * whether the handler returns, throws, finishes asynchronously or times out.
 */
#include "runner_host.h"

#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>

#include "plugins/app_links_plugin.h"
#include "plugins/battery_plugin.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/downloads_plugin.h"
#include "plugins/file_selector_plugin.h"
#include "plugins/gallery_saver_plugin.h"
#include "plugins/hot_keys_plugin.h"
#include "plugins/local_notifications_plugin.h"
#include "plugins/screen_info_plugin.h"
#include "plugins/url_launcher_plugin.h"
#include "plugins/window_manager_plugin.h"
#include "runner_application.h"
#include "runner_trace.h"
#include "url_scheme_registrar.h"

namespace korvel::runner {

RunnerHost::RunnerHost(HostWindow *window, QStringList arguments, AppPlugins plugins)
    : _window(window), _arguments(std::move(arguments)), _plugins(std::move(plugins))
{
}

// Each accessor dereferences its member of the plugin set, which must be set before that channel
// is asked for.
platform::AppLinksChannel &RunnerHost::appLinks() { return *_plugins.appLinks; }
platform::LocalNotificationsChannel &RunnerHost::localNotifications() { return *_plugins.localNotifications; }
platform::BatteryChannel &RunnerHost::battery() { return *_plugins.battery; }
platform::ConnectivityChannel &RunnerHost::connectivity() { return *_plugins.connectivity; }
platform::DownloadsChannel &RunnerHost::downloads() { return *_plugins.downloads; }
platform::FileSelectorChannel &RunnerHost::fileSelector() { return *_plugins.fileSelector; }
platform::GalleryChannel &RunnerHost::gallery() { return *_plugins.gallerySaver; }
platform::HotKeysChannel &RunnerHost::hotKeys() { return *_plugins.hotKeys; }
platform::ScreenInfoChannel &RunnerHost::screenInfo() { return *_plugins.screenInfo; }
platform::UrlLauncherChannel &RunnerHost::urlLauncher() { return *_plugins.urlLauncher; }
platform::UrlSchemeChannel &RunnerHost::urlScheme() { return *_plugins.urlScheme; }
platform::WindowManagerChannel &RunnerHost::windowManager() { return *_plugins.windowManager; }

void RunnerHost::setShutdownHandler(std::function<void()> handler)
{
    // Registering one kind of handler clears the other, so only the latest registration runs.
    _asyncShutdown = nullptr;
    _syncShutdown = std::move(handler);
}

void RunnerHost::setAsyncShutdownHandler(std::function<void(std::function<void()>)> handler)
{
    _syncShutdown = nullptr;
    _asyncShutdown = std::move(handler);
}

void RunnerHost::setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    RunnerApplication::setErrorHandler(std::move(handler));
}

void RunnerHost::runShutdown(std::function<void()> done, int timeoutMs)
{
    // A second request while the first is still pending is ignored.
    if (_shutdownStarted)
        return;
    _shutdownStarted = true;
    // The flag is shared by every copy of finish, held by the timer and by the completion
    // callback, so whichever comes first runs done and the other only returns. For example, a
    // handler that finishes at 2 s under a 5 s timeout runs done once; the later timeout finds the
    // flag set.
    auto finished = std::make_shared<bool>(false);
    auto finish = [finished, done = std::move(done)](const char *how) {
        if (*finished)
            return;
        *finished = true;
        trace(QString("shutdown handler %1").arg(how));
        done();
    };
    try {
        if (_syncShutdown) {
            _syncShutdown();
            finish("finished");
        } else if (_asyncShutdown) {
            // The timer is armed before the handler starts and is tied to the window, so it is
            // dropped if the window is destroyed first.
            QTimer::singleShot(timeoutMs, _window, [finish] {
                std::fprintf(stderr, "korvel: the app module did not finish shutting down in time\n");
                finish("timed out");
            });
            _asyncShutdown([finish] { finish("finished"); });
        } else {
            finish("absent");
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korvel: shutdown handler failed: %s\n", e.what());
        finish("failed");
    } catch (...) {
        std::fprintf(stderr, "korvel: shutdown handler failed\n");
        finish("failed");
    }
}

} // namespace korvel::runner
