// The appearance mode, its resolution against the desktop's light/dark setting, and the colour
// sets and text roles the controls draw with.
#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/themes/theme_binding.h"

using namespace korvel;

namespace {

// The manager is a singleton, so SetUp injects a brightness provider reading platformLight and a
// store recording each stored mode as an int, sets language fa and loads system mode. TearDown
// clears both hooks and goes back to light so the next test starts from a known state.
class ThemeModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto &m = AppThemeModeManager::instance();
        m.setPlatformBrightnessProvider([this] { return platformLight; });
        m.setModeStore([this](AppThemeMode mode) { stored.push_back(int(mode)); });
        m.setLanguageCode(QStringLiteral("fa"));
        // loadMode does not reach the mode store: the toggle test expects exactly its own two
        // entries in stored.
        m.loadMode(AppThemeMode::system);
        m.apply();
    }
    void TearDown() override
    {
        auto &m = AppThemeModeManager::instance();
        m.setPlatformBrightnessProvider({});
        m.setModeStore({});
        m.loadMode(AppThemeMode::light);
        m.apply();
    }
    // The provider lambda reads this on every call, so tests set it before
    // didChangePlatformBrightness or apply.
    bool platformLight = true;
    std::vector<int> stored;
};

struct ResolveCase {
    AppThemeMode mode;
    bool platformLight;
    bool expected;
};

class ResolveIsLightTest : public ThemeModeTest, public ::testing::WithParamInterface<ResolveCase> {};

// Light gives light on either desktop setting, dark gives dark on a light desktop, and system
// copies the platform value.
TEST_P(ResolveIsLightTest, ResolvesModeAgainstPlatform)
{
    platformLight = GetParam().platformLight;
    EXPECT_EQ(AppThemeModeManager::instance().resolveIsLight(GetParam().mode), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ResolveIsLightTest,
                         ::testing::Values(ResolveCase{AppThemeMode::light, false, true},
                                           ResolveCase{AppThemeMode::light, true, true},
                                           ResolveCase{AppThemeMode::dark, true, false},
                                           ResolveCase{AppThemeMode::system, true, true},
                                           ResolveCase{AppThemeMode::system, false, false}));

// In system mode a desktop switch to dark takes effect at once, moves to the dark colour set and
// emits isUsingLightThemeChanged exactly once. Once a fixed mode is set, later brightness changes
// are ignored in both directions.
TEST_F(ThemeModeTest, SystemModeFollowsPlatformAtOnceFixedModesDoNot)
{
    auto &m = AppThemeModeManager::instance();
    QSignalSpy spy(&m, &AppThemeModeManager::isUsingLightThemeChanged);
    platformLight = false;
    m.didChangePlatformBrightness();
    EXPECT_FALSE(m.isUsingLightTheme());
    EXPECT_FALSE(m.currentTheme().isLight());
    EXPECT_EQ(m.currentTheme().colors().backgroundColor, QColor(0x1E2227));
    EXPECT_EQ(spy.count(), 1);

    m.setMode(AppThemeMode::light);
    platformLight = false;
    m.didChangePlatformBrightness();
    EXPECT_TRUE(m.isUsingLightTheme());
    m.setMode(AppThemeMode::dark);
    platformLight = true;
    m.didChangePlatformBrightness();
    EXPECT_FALSE(m.isUsingLightTheme());
}

// With no provider the manager reads the real application palette, so a dark Window colour counts
// as a dark desktop. processEvents is needed because the palette change reaches the manager as an
// event.
TEST_F(ThemeModeTest, DesktopPaletteChangeReachesTheManager)
{
    auto &m = AppThemeModeManager::instance();
    m.setPlatformBrightnessProvider({}); // read the real application palette
    m.init();
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.isUsingLightTheme());
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.isUsingLightTheme());
}

// The theme gives the menus' class its palette, which sends the same event as a desktop switch:
// that must not apply the look again, since every application rebuilds all pages (at start-up it
// built the splash a second time before its first frame).
TEST_F(ThemeModeTest, TheThemesOwnMenuPaletteIsNoDesktopSwitch)
{
    auto &m = AppThemeModeManager::instance();
    m.setPlatformBrightnessProvider({});
    m.init();
    QWidget window;
    applyThemeToWindow(&window);
    QCoreApplication::processEvents();
    // The spy starts after the window's own theming has settled, so it counts only the mode
    // switches below.
    QSignalSpy applied(&m, &AppThemeModeManager::themeChanged);
    for (const bool dark : {false, true}) {
        AppThemeModeManager::instance().setMode(dark ? AppThemeMode::dark : AppThemeMode::light);
        QCoreApplication::processEvents();
        EXPECT_EQ(applied.count(), 1) << "one switch to " << (dark ? "dark" : "light") << ", applied once";
        applied.clear();
    }
    // System mode is set so that a real desktop switch would apply the look. The clear drops that
    // setMode's own apply.
    m.setMode(AppThemeMode::system);
    applied.clear();
    // The theme's own palette set on the QMenu class must be told apart from a desktop switch and
    // apply nothing.
    QApplication::setPalette(appTheme().palette(), "QMenu");
    QCoreApplication::processEvents();
    EXPECT_EQ(applied.count(), 0) << "the menus' palette applied the look again";
}

// In system mode on a dark desktop, the first toggle leaves for the opposite fixed look, light,
// stored as 1. The second toggle goes to dark, stored as 2, so toggling never returns to system
// mode.
TEST_F(ThemeModeTest, TitleBarToggleLeavesSystemModeForTheOppositeFixedLook)
{
    auto &m = AppThemeModeManager::instance();
    platformLight = false;
    m.apply();
    m.toggle();
    m.toggle();
    EXPECT_EQ(stored, (std::vector<int>{1, 2}));
    EXPECT_EQ(m.mode(), AppThemeMode::dark);
}

// After binding, a toggle writes index 1 into both the global state and the shared "themeMode"
// preference. Writing 2 into the global state applies dark at once, and the locale reaches the
// font only on the next apply. The locale is set back to fa to match the fixture.
TEST_F(ThemeModeTest, BoundToGlobalStateThePreferenceKeepsTheIndex)
{
    auto &m = AppThemeModeManager::instance();
    KorvelGlobal &g = *KorvelGlobal::instance();
    g.setThemeMode(0);
    bindThemeToGlobalState(g);
    platformLight = false;
    m.apply();
    m.toggle();
    EXPECT_EQ(g.themeMode(), 1);
    EXPECT_EQ(KorvelGlobal::sharedPreference().getInt(QStringLiteral("themeMode")).value_or(-1), 1);
    // A mode written into the global state elsewhere is applied.
    g.setThemeMode(2);
    EXPECT_EQ(m.mode(), AppThemeMode::dark);
    EXPECT_FALSE(m.isUsingLightTheme());
    g.setAppLocale(QStringLiteral("en"));
    m.apply();
    EXPECT_EQ(m.currentTheme().fontFamily(), QStringLiteral("roboto"));
    g.setAppLocale(QStringLiteral("fa"));
}

TEST(BaseThemeTest, GreyShade50FollowsTheResolvedBrightness)
{
    // forBrightness(false) is the dark look, where grey shade 50 is dark; the light look makes it
    // near-white.
    EXPECT_EQ(BaseTheme::forBrightness(false).greySwatch[50], QColor(0x1D2939));
    EXPECT_EQ(BaseTheme::forBrightness(true).greySwatch[50], QColor(0xF9FAFB));
    EXPECT_EQ(BaseTheme::forBrightness(false).blueSwatch.main, QColor(0x2E90FA));
    EXPECT_EQ(BaseTheme::forBrightness(true).greenSwatch.main, QColor(0x119472));
    // The brand green is darkened in the light look and lightened in the dark one, so that it
    // reads as text and carries text in both.
    EXPECT_EQ(BaseTheme::forBrightness(true).primaryColor, QColor(0x0E7A5E));
    EXPECT_EQ(BaseTheme::forBrightness(false).primaryColor, QColor(0x2FBF8F));
}

TEST(AppThemeTest, FontFamilyByLanguage)
{
    EXPECT_EQ(AppTheme::create(true, QStringLiteral("en")).fontFamily(), QStringLiteral("roboto"));
    EXPECT_EQ(AppTheme::create(false, QStringLiteral("fa")).fontFamily(), QStringLiteral("iranyekan"));
    // The named family leads the application font's list where it is installed; the families that
    // are not installed are left out and the installed ones keep their order.
    const QStringList families = AppTheme::create(true, QStringLiteral("fa")).appFont().families();
    const QStringList installed = QFontDatabase::families();
    const auto isInstalled = [&](const QString &family) { return installed.contains(family, Qt::CaseInsensitive); };
    ASSERT_FALSE(families.isEmpty());
    // Each check only runs when its family is installed, since missing families are dropped from
    // the list.
    if (isInstalled(QStringLiteral("iranyekan")))
        EXPECT_EQ(families.first(), QStringLiteral("iranyekan"));
    for (const QString &family : families)
        EXPECT_TRUE(isInstalled(family)) << family.toStdString();
    if (isInstalled(QStringLiteral("Noto Sans")) && isInstalled(QStringLiteral("Noto Sans Arabic")))
        EXPECT_LT(families.indexOf(QStringLiteral("Noto Sans")), families.indexOf(QStringLiteral("Noto Sans Arabic")));
}

TEST(AppThemeTest, InstalledFontFamiliesLeaveOutTheFamiliesNotInstalled)
{
    // The test needs at least one installed family, and takes the first the font database lists.
    const QString present = QFontDatabase::families().value(0);
    ASSERT_FALSE(present.isEmpty());
    const QString absent = QStringLiteral("no such family 7f3a");
    const QString absentToo = QStringLiteral("no such family 7f3b");
    struct Case {
        QStringList given;
        QStringList expected;
    };
    const Case cases[] = {
        {{absent, present, absentToo}, {present}},
        {{present.toUpper(), absent}, {present.toUpper()}},  // matched without regard to case, kept as given
        {{absent, absentToo}, {absent, absentToo}},          // none installed: Qt falls back as usual
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(installedFontFamilies(c.given), c.expected) << c.given.join(',').toStdString();
}

TEST(AppThemeTest, TextRolesTakeTheirSizesWeightsAndColours)
{
    const AppTheme light = AppTheme::create(true, QStringLiteral("fa"));
    const AppTheme dark = AppTheme::create(false, QStringLiteral("fa"));
    // Sizes and weights are the same in both looks; only the colours below differ between light
    // and dark.
    EXPECT_EQ(light.textStyle(AppTextEnum::displayLarge).pixelSize, 57);
    EXPECT_EQ(light.textStyle(AppTextEnum::headlineMedium).weight, 700);
    EXPECT_EQ(light.textStyle(AppTextEnum::titleSmall).pixelSize, 14);
    EXPECT_EQ(light.textStyle(AppTextEnum::titleSmall).weight, 500);
    EXPECT_TRUE(light.textStyle(AppTextEnum::titleLarge).ellipsis);
    EXPECT_FALSE(light.textStyle(AppTextEnum::bodyMedium).ellipsis);
    EXPECT_EQ(light.textStyle(AppTextEnum::bodyLarge).color, QColor(0x344054));
    EXPECT_EQ(dark.textStyle(AppTextEnum::bodyLarge).color, QColor(0xC3C8CF));
    EXPECT_EQ(light.textStyle(AppTextEnum::labelMedium).color, QColor(Qt::black));
    EXPECT_EQ(dark.textStyle(AppTextEnum::labelMedium).color, QColor(0xE6E8EB));
    EXPECT_EQ(dark.textStyle(AppTextEnum::titleLarge).color, QColor(0xE6E8EB));
    // The divider is thinner in the dark look: 0.5 against 0.7.
    EXPECT_EQ(light.colors().dividerThickness(), 0.7);
    EXPECT_EQ(dark.colors().dividerThickness(), 0.5);
    EXPECT_EQ(light.dialogBackground(), QColor(Qt::white));
    EXPECT_EQ(dark.dialogBackground(), QColor(0x282C33));
}

TEST(AppThemeTest, TextsAreDrawnAtNinetyFivePercentOfTheirStyle)
{
    const AppTheme t = AppTheme::create(true, QStringLiteral("en"));
    // The style keeps its nominal size; the font it gives is the scaled one, in whole pixels.
    EXPECT_EQ(t.textStyle(AppTextEnum::titleSmall).font(t.appFont()).pixelSize(), 13);     // 14
    EXPECT_EQ(t.textStyle(AppTextEnum::displayLarge).font(t.appFont()).pixelSize(), 54);   // 57
    EXPECT_EQ(t.textStyle(AppTextEnum::bodyMedium).font(t.appFont()).pixelSize(), 11);     // 12
    EXPECT_EQ(t.textStyle(AppTextEnum::titleLarge).withSize(20).font().pixelSize(), 19);   // 20
    EXPECT_EQ(t.appFont().pixelSize(), 13) << "the widgets' own font too";
}

} // namespace
