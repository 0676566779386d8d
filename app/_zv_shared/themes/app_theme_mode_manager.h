#pragma once
// The one place where the appearance mode turns into a theme. The title-bar toggle, the
// appearance sheet and the settings migration change the mode through setMode; the kit's
// controls read colours and text styles from currentTheme() and redraw on themeChanged.
#include <QObject>
#include <QString>
#include <functional>

#include "_zv_shared/themes/app_theme.h"
#include "_zv_shared/themes/base_theme.h"

namespace korvel {

class AppThemeModeManager : public QObject {
    Q_OBJECT
public:
    static AppThemeModeManager &instance();

    AppThemeMode mode() const { return _mode; }
    bool isUsingLightTheme() const { return _isUsingLightTheme; }
    const AppTheme &currentTheme() const { return _currentTheme; }
    // A fresh colour set of the resolved brightness, built on every call.
    BaseTheme getBaseTheme() const { return BaseTheme::forBrightness(_isUsingLightTheme); }
    QString languageCode() const { return _languageCode; }

    // Observe the platform's light/dark changes (once per process), then apply.
    void init();
    // Make the theme match the current mode.
    void apply();
    // Choose a mode: store it, persist its index, apply.
    void setMode(AppThemeMode mode);
    // The title-bar toggle: dark when the look is light, light otherwise.
    void toggle() { setMode(_isUsingLightTheme ? AppThemeMode::dark : AppThemeMode::light); }
    bool resolveIsLight(AppThemeMode mode) const;
    // Called when the desktop's light/dark setting changes.
    void didChangePlatformBrightness();

    // The mode read from the preferences at start; resolves the brightness but neither persists
    // nor rebuilds the theme (apply does that).
    void loadMode(AppThemeMode mode);
    // The UI language; its font family takes effect at the next apply.
    void setLanguageCode(const QString &code) { _languageCode = code; }

    // Where the chosen mode is persisted (the "themeMode" preference and the global state).
    void setModeStore(std::function<void(AppThemeMode)> store) { _store = std::move(store); }
    // How the platform's brightness is read; by default the lightness of the desktop palette's
    // window colour (Qt 6.4 has no colour-scheme query).
    void setPlatformBrightnessProvider(std::function<bool()> provider) { _platformIsLight = std::move(provider); }
    static bool desktopPaletteIsLight();

signals:
    void themeChanged();
    void modeChanged(korvel::AppThemeMode mode);
    void isUsingLightThemeChanged(bool isLight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppThemeModeManager();
    bool _observing = false;
    AppThemeMode _mode = AppThemeMode::system;
    bool _isUsingLightTheme = true;
    QString _languageCode = QStringLiteral("fa");
    AppTheme _currentTheme;
    std::function<void(AppThemeMode)> _store;
    std::function<bool()> _platformIsLight;
};

// Shorthands the controls use.
inline const AppTheme &appTheme() { return AppThemeModeManager::instance().currentTheme(); }
inline BaseTheme baseTheme() { return AppThemeModeManager::instance().getBaseTheme(); }

} // namespace korvel
