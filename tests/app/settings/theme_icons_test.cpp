// The icons that stand for the looks: the title bar's toggle shows the moon in the light look and
// the sun in the dark look and follows a switch of the look, and the settings gear beside it is
// not drawn as a second sun; the settings page's appearance row shows its palette in both; the
// drawings themselves tell the sun from the others.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/scaffold/desktop_title_bar.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/common/settings_menu_item.h"
#include "settings/default_settings.h"
#include "settings/settings_main_screen.h"

using namespace korvel;

namespace {

// The number of separate pieces the drawing is made of (pixels more than a quarter covered,
// joined at their sides). A sun is a disc with detached rays; a moon or a gear is one outline.
int pieces(const QImage &img)
{
    const int w = img.width(), h = img.height();
    QVector<bool> seen(w * h, false);
    auto drawn = [&](int x, int y) { return qAlpha(img.pixel(x, y)) > 64; };
    int count = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[y0 * w + x0] || !drawn(x0, y0))
                continue;
            ++count;
            QVector<QPoint> stack{QPoint(x0, y0)};
            seen[y0 * w + x0] = true;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h || seen[q.y() * w + q.x()] || !drawn(q.x(), q.y()))
                        continue;
                    seen[q.y() * w + q.x()] = true;
                    stack << q;
                }
            }
        }
    return count;
}

// An icon as drawn on screen, in black at 48 pixels so that its shape alone counts.
QImage drawing(const QString &name)
{
    return KitAssets::renderSvg(KitAssets::iconPath(name), QSize(48, 48), Qt::black, 1).toImage().convertToFormat(
        QImage::Format_ARGB32);
}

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
        SvgIcon *settings = iconOf(bar.settingsButton());
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->name(), QStringLiteral("Settings"));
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

// The drawings, not only the names: the sun is a disc with detached rays; the moon, the settings
// gear beside the toggle and the appearance row's palette are not.
TEST_F(ThemeIconsTest, OnlyTheSunIsDrawnWithDetachedRays)
{
    struct Case {
        const char *icon;
        int fewest, most;
    };
    const Case cases[] = {
        {"Sun", 9, 9},      // the disc and eight rays
        {"Moon", 1, 1},     // one crescent
        {"Settings", 1, 2}, // a toothed wheel round its hub
        {"Pallete2", 1, 4}, // the palette and its paint spots
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.icon);
        const QImage img = drawing(QString::fromLatin1(k.icon));
        ASSERT_FALSE(img.isNull());
        EXPECT_GE(pieces(img), k.fewest);
        EXPECT_LE(pieces(img), k.most);
    }
}

} // namespace
