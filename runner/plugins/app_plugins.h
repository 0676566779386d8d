#pragma once
// The platform plugins the runner registers for the app module, created once with the main
// window and living as long as it does. registerAppPlugins is the one place that knows the list.
#include <QMap>
#include <QString>
#include <QStringList>

class QObject;

namespace korvel::runner {

class HostWindow;
class AppLinksPlugin;
class LocalNotificationsPlugin;
class BatteryPlugin;
class ConnectivityPlugin;
class DownloadsPlugin;
class FileSelectorPlugin;
class GallerySaverPlugin;
class HotKeysPlugin;
class ScreenInfoPlugin;
class UrlLauncherPlugin;
class UrlSchemeRegistrar;
class WindowManagerPlugin;

struct AppPlugins {
    AppLinksPlugin *appLinks = nullptr;
    LocalNotificationsPlugin *localNotifications = nullptr;
    BatteryPlugin *battery = nullptr;
    ConnectivityPlugin *connectivity = nullptr;
    DownloadsPlugin *downloads = nullptr;
    FileSelectorPlugin *fileSelector = nullptr;
    GallerySaverPlugin *gallerySaver = nullptr;
    HotKeysPlugin *hotKeys = nullptr;
    ScreenInfoPlugin *screenInfo = nullptr;
    UrlLauncherPlugin *urlLauncher = nullptr;
    UrlSchemeRegistrar *urlScheme = nullptr;
    WindowManagerPlugin *windowManager = nullptr;

    // By channel name, in registration order of the names.
    QMap<QString, QObject *> byName;
    QStringList registrationOrder;
};

// Creates the plugins as children of `window`. `arguments` are the command-line arguments
// without the program path; `executablePath` is what the URL scheme's open command starts.
AppPlugins registerAppPlugins(HostWindow *window, const QStringList &arguments,
                              const QString &executablePath);

} // namespace korvel::runner
