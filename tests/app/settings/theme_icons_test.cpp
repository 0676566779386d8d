// The icons that stand for the looks: the title bar's toggle shows the moon in the light look and
// the sun in the dark look and follows a switch of the look; the settings page's appearance row
// shows its palette in both; the drawings themselves tell the moon from the sun.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/scaffold/desktop_title_bar.h"
#include "_core/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/common/settings_menu_item.h"
#include "settings/default_settings.h"
#include "settings/settings_main_screen.h"

using namespace korvel;

namespace {

class ThemeIconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        DefaultSettings::resetDefaults();
    }
    void TearDown() override
    {
        setLook(true);
        DefaultSettings::resetDefaults();
    }
    static void setLook(bool light)
    {
        AppThemeModeManager &m = AppThemeModeManager::instance();
        m.setModeStore({});
        m.loadMode(light ? AppThemeMode::light : AppThemeMode::dark);
        m.apply();
        QApplication::processEvents();
    }
    static SvgIcon *iconOf(QWidget *w)
    {
        if (auto *b = qobject_cast<SvgIconButton *>(w))
            return b->icon();
        return w->findChild<SvgIcon *>();
    }
};

TEST_F(ThemeIconsTest, TitleBarToggleShowsTheLookItSwitchesTo)
{
    struct Case {
        bool light;
        const char *icon;
    };
    for (const Case &k : {Case{true, "Moon"}, Case{false, "Sun"}}) {
        SCOPED_TRACE(k.icon);
        setLook(k.light);
        DesktopTitleBar bar({true, true});
        bar.resize(1000, DesktopTitleBar::barHeight);
        bar.show();
        QApplication::processEvents();
        SvgIcon *icon = iconOf(bar.themeToggle());
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->name(), QString::fromLatin1(k.icon));
        EXPECT_TRUE(icon->isLoaded());
        // A click switches the look, and the icon follows it.
        QTest::mouseClick(bar.themeToggle(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(AppThemeModeManager::instance().isUsingLightTheme(), !k.light);
        EXPECT_EQ(icon->name(), QString::fromLatin1(k.light ? "Sun" : "Moon"));
    }
}

TEST_F(ThemeIconsTest, AppearanceRowShowsItsPaletteInBothLooks)
{
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        setLook(light);
        QWidget window;
        window.resize(1100, 800);
        auto *page = new SettingsMainScreen(&window);
        page->resize(window.size());
        window.show();
        QApplication::processEvents();
        SettingsMenuItem *row = page->row(S::current().appearanceMode());
        ASSERT_TRUE(row);
        SvgIcon *icon = iconOf(row);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->name(), QStringLiteral("Pallete2"));
        EXPECT_TRUE(icon->isLoaded());
    }
}

// The drawings, not only the names: the sun is the same turned half round, the moon is not, and
// the palette is neither of them.
TEST_F(ThemeIconsTest, MoonAndSunDrawingsTellTheLooksApart)
{
    auto draw = [](const QString &name) {
        return KitAssets::renderSvg(KitAssets::iconPath(name), QSize(48, 48), Qt::black, 1).toImage().convertToFormat(
            QImage::Format_ARGB32);
    };
    // The share of drawn pixels whose coverage differs between a and b by more than a quarter.
    auto difference = [](const QImage &a, const QImage &b) {
        int drawn = 0, differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const int p = qAlpha(a.pixel(x, y)), q = qAlpha(b.pixel(x, y));
                if (p > 64 || q > 64) {
                    ++drawn;
                    if (std::abs(p - q) > 64)
                        ++differ;
                }
            }
        return drawn ? double(differ) / drawn : 0.0;
    };
    auto halfTurn = [](const QImage &img) { return img.mirrored(true, true); };
    const QImage moon = draw(QStringLiteral("Moon")), sun = draw(QStringLiteral("Sun")),
                 palette = draw(QStringLiteral("Pallete2"));
    ASSERT_FALSE(moon.isNull());
    ASSERT_FALSE(sun.isNull());
    ASSERT_FALSE(palette.isNull());
    EXPECT_LT(difference(sun, halfTurn(sun)), 0.15);
    EXPECT_GT(difference(moon, halfTurn(moon)), 0.5);
    EXPECT_GT(difference(moon, sun), 0.5);
    EXPECT_GT(difference(palette, sun), 0.5);
    EXPECT_GT(difference(palette, moon), 0.5);
}

} // namespace
