#pragma once
// The four looks the gallery renders screens in (Persian right to left and English, light and dark)
// and what applying one means: the language, the reading direction and the theme, with English in
// the light look restored afterwards. Gallery pictures land in <build>/gallery.
#include <QApplication>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"

namespace korvel::test {

struct Look {
    const char *lang;
    bool light;
};

inline std::string lookName(const ::testing::TestParamInfo<Look> &info)
{
    return std::string(info.param.lang) + (info.param.light ? "_light" : "_dark");
}

inline auto allLooks()
{
    return ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false});
}

// Applies the look; returns whether it reads right to left.
inline bool applyLook(const Look &l)
{
    KorvelGlobal::instance()->setAppLocale(QString::fromLatin1(l.lang));
    S::load(QString::fromLatin1(l.lang));
    const bool rtl = QString::fromLatin1(l.lang) == QLatin1String("fa");
    QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto &m = AppThemeModeManager::instance();
    m.setModeStore({});
    m.setLanguageCode(QString::fromLatin1(l.lang));
    m.loadMode(l.light ? AppThemeMode::light : AppThemeMode::dark);
    m.apply();
    return rtl;
}

inline void restoreDefaultLook()
{
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
    S::load(QStringLiteral("en"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    auto &m = AppThemeModeManager::instance();
    m.loadMode(AppThemeMode::light);
    m.apply();
}

inline QString galleryDir()
{
    const QString dir = QStringLiteral(KORVEL_BIN_DIR) + QStringLiteral("/../gallery");
    QDir().mkpath(dir);
    return dir;
}

} // namespace korvel::test
