#pragma once
// The runner's side of HostServices: the main window, the arguments, the plugins and the
// shutdown handler the app module registers.
#include <functional>

#include "host_window.h"
#include "platform/host_services.h"
#include "plugins/app_plugins.h"

namespace korvel::runner {

class RunnerHost final : public platform::HostServices {
public:
    RunnerHost(HostWindow *window, QStringList arguments, AppPlugins plugins);

    QMainWindow *mainWindow() override { return _window; }
    QStringList arguments() const override { return _arguments; }
    QObject *plugin(const QString &channel) const override { return _plugins.byName.value(channel); }

    platform::AppLinksChannel &appLinks() override;
    platform::LocalNotificationsChannel &localNotifications() override;
    platform::BatteryChannel &battery() override;
    platform::ConnectivityChannel &connectivity() override;
    platform::DownloadsChannel &downloads() override;
    platform::FileSelectorChannel &fileSelector() override;
    platform::GalleryChannel &gallery() override;
    platform::HotKeysChannel &hotKeys() override;
    platform::ScreenInfoChannel &screenInfo() override;
    platform::UrlLauncherChannel &urlLauncher() override;
    platform::UrlSchemeChannel &urlScheme() override;
    platform::WindowManagerChannel &windowManager() override;

    void setShutdownHandler(std::function<void()> handler) override;
    void setAsyncShutdownHandler(std::function<void(std::function<void()>)> handler) override;
    void setUncaughtErrorHandler(UncaughtErrorHandler handler) override;

    // Runs the registered shutdown handler once, then `done` (exactly once, also when the handler
    // throws or an asynchronous one does not finish within `timeoutMs`).
    void runShutdown(std::function<void()> done, int timeoutMs = shutdownTimeoutMs());

    const AppPlugins &plugins() const { return _plugins; }

private:
    HostWindow *_window;
    QStringList _arguments;
    AppPlugins _plugins;
    std::function<void()> _syncShutdown;
    std::function<void(std::function<void()>)> _asyncShutdown;
    bool _shutdownStarted = false;
};

} // namespace korvel::runner
