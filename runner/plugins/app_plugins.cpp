#include "plugins/app_plugins.h"

#include "host_window.h"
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
#include "url_scheme_registrar.h"

namespace korvel::runner {

AppPlugins registerAppPlugins(HostWindow *window, const QStringList &arguments,
                              const QString &executablePath)
{
    AppPlugins p;
    const auto add = [&p](const char *name, QObject *plugin) {
        plugin->setObjectName(name);
        p.byName.insert(name, plugin);
        p.registrationOrder << name;
    };
    // SQLite, the script engine, the web view and video playback need no channel here: the engine
    // library links SQLite and JavaScriptCore, and the app module links Qt WebEngine (its report
    // view library) and Qt Multimedia itself.
    add("app_links", p.appLinks = new AppLinksPlugin(arguments, window));
    add("local_notifications", p.localNotifications = new LocalNotificationsPlugin(window, true, window));
    add("battery", p.battery = new BatteryPlugin("/sys/class/power_supply", window));
    add("connectivity", p.connectivity = new ConnectivityPlugin(window));
    add("downloads", p.downloads = new DownloadsPlugin(window));
    add("file_selector", p.fileSelector = new FileSelectorPlugin(window, window));
    add("gallery_saver", p.gallerySaver = new GallerySaverPlugin(window));
    add("hot_keys", p.hotKeys = new HotKeysPlugin(window, window));
    add("screen_info", p.screenInfo = new ScreenInfoPlugin(window));
    add("url_launcher", p.urlLauncher = new UrlLauncherPlugin(window));
    add("url_scheme", p.urlScheme = new UrlSchemeRegistrar(executablePath, window));
    add("window_manager", p.windowManager = new WindowManagerPlugin(window, window));
    return p;
}

} // namespace korvel::runner
