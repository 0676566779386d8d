#include "_zv_shared/themes/app_theme_mode_manager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace korvel {

AppThemeModeManager &AppThemeModeManager::instance()
{
    static AppThemeModeManager *manager = new AppThemeModeManager();
    return *manager;
}

AppThemeModeManager::AppThemeModeManager()
    : _currentTheme(AppTheme::create(true, _languageCode))
{
}

bool AppThemeModeManager::desktopPaletteIsLight()
{
    // The application palette is the platform's as long as nobody sets one app-wide; the root
    // view applies the theme's palette to its window only, so this keeps reading the desktop.
    return QGuiApplication::palette().color(QPalette::Window).lightness() >= 128;
}

bool AppThemeModeManager::resolveIsLight(AppThemeMode mode) const
{
    switch (mode) {
    case AppThemeMode::dark: return false;
    case AppThemeMode::light: return true;
    case AppThemeMode::system: break;
    }
    return _platformIsLight ? _platformIsLight() : desktopPaletteIsLight();
}

void AppThemeModeManager::loadMode(AppThemeMode mode)
{
    _mode = mode;
    _isUsingLightTheme = resolveIsLight(mode);
}

void AppThemeModeManager::init()
{
    if (!_observing && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        _observing = true;
    }
    apply();
}

void AppThemeModeManager::apply()
{
    const bool isLight = resolveIsLight(_mode);
    const bool changed = isLight != _isUsingLightTheme;
    _isUsingLightTheme = isLight;
    _currentTheme = AppTheme::create(isLight, _languageCode);
    if (changed)
        emit isUsingLightThemeChanged(isLight);
    emit themeChanged();
}

void AppThemeModeManager::setMode(AppThemeMode mode)
{
    const bool changed = mode != _mode;
    _mode = mode;
    if (_store)
        _store(mode);
    if (changed)
        emit modeChanged(mode);
    apply();
}

void AppThemeModeManager::didChangePlatformBrightness()
{
    if (_mode == AppThemeMode::system)
        apply();
}

bool AppThemeModeManager::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop palette changed (a light/dark switch arrives this way on 6.4). The same event
    // follows every palette the window's theme gives the menus' class, which leaves the desktop's
    // brightness as it was: only a switch of that brightness applies the look again (and rebuilds
    // every page), not the theme's own palette.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange
        && resolveIsLight(_mode) != _isUsingLightTheme)
        didChangePlatformBrightness();
    return QObject::eventFilter(watched, event);
}

} // namespace korvel
