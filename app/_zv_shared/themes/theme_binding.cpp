#include "_zv_shared/themes/theme_binding.h"

#include <QApplication>
#include <QToolTip>
#include <QPointer>
#include <QWidget>

#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

namespace {

AppThemeMode modeFromIndex(int index)
{
    switch (index) {
    case 1: return AppThemeMode::light;
    case 2: return AppThemeMode::dark;
    default: return AppThemeMode::system;
    }
}

} // namespace

void bindThemeToGlobalState(KorvelGlobal &global)
{
    AppThemeModeManager &manager = AppThemeModeManager::instance();
    static QMetaObject::Connection modeConnection;
    static QMetaObject::Connection localeConnection;
    QObject::disconnect(modeConnection);
    QObject::disconnect(localeConnection);

    manager.setLanguageCode(global.appLocale());
    manager.loadMode(modeFromIndex(global.themeMode()));
    QPointer<KorvelGlobal> g(&global);
    manager.setModeStore([g](AppThemeMode mode) {
        if (g)
            g->setThemeMode(static_cast<int>(mode));
    });
    // A mode written elsewhere (the settings migration re-reads the preference) is applied.
    modeConnection = QObject::connect(&global, &KorvelGlobal::themeModeChanged, &manager, [](int index) {
        AppThemeModeManager &m = AppThemeModeManager::instance();
        const AppThemeMode mode = modeFromIndex(index);
        if (mode != m.mode()) {
            m.loadMode(mode);
            m.apply();
        }
    });
    localeConnection = QObject::connect(&global, &KorvelGlobal::appLocaleChanged, &manager,
                                        [](const QString &code) { AppThemeModeManager::instance().setLanguageCode(code); });
}

void applyThemeToWindow(QWidget *window)
{
    // No style sheet on the window: under one, a page built before it joins the window keeps
    // the desktop's palette (Qt resolves no inherited palette across a style-sheeted parent), so
    // scroll areas filled light under the dark look's near-white text and plain labels drew black.
    auto lay = [w = QPointer<QWidget>(window)] {
        if (!w)
            return;
        const AppTheme &t = appTheme();
        w->setPalette(t.palette());
        w->setFont(t.appFont());
        w->setAutoFillBackground(true);
        // Menus and tool tips are windows of their own: they take the look by their class.
        QApplication::setPalette(t.palette(), "QMenu");
        QToolTip::setPalette(t.palette());
    };
    lay();
    QObject::connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, window, lay);
}

} // namespace korvel
