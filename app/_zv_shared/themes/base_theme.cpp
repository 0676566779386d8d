/*
 * Builds the light and dark colour sets from fixed RGB values. One helper wraps a main colour and
 * its keyed shades into a swatch; the dark set starts as a copy of the light set and overrides the
 * surface, text, primary, amount, blue and green members, keeping the light build's grey, red,
 * amber and orange swatches and the struct's other defaults.
 */
#include "_zv_shared/themes/base_theme.h"

#include <initializer_list>
#include <utility>

namespace korvel {

namespace {

// QMap::insert replaces an existing key, so a repeated shade key keeps its last colour.
ColorSwatch swatch(QRgb main, std::initializer_list<std::pair<int, QRgb>> shades)
{
    ColorSwatch s;
    s.main = QColor::fromRgb(main);
    for (const auto &[key, rgb] : shades)
        s.shades.insert(key, QColor::fromRgb(rgb));
    return s;
}

ColorSwatch make_greySwatch(bool resolvedIsLight)
{
    // Only shade 50 depends on the resolved brightness; when dark it takes the same value as shade
    // 800.
    return swatch(0x667085, {{25, 0xFCFCFD},
                             {50, resolvedIsLight ? 0xF9FAFB : 0x1D2939},
                             {100, 0xF2F4F7},
                             {200, 0xE4E7EC},
                             {300, 0xD0D5DD},
                             {400, 0x98A2B3},
                             {500, 0x667085},
                             {600, 0x475467},
                             {700, 0x344054},
                             {800, 0x1D2939},
                             {900, 0x101828}});
}

// The main colour is a parameter so each look picks its own, while the shades are the same in
// both; make_greenSwatch works the same way.
ColorSwatch make_blueSwatch(QRgb main)
{
    return swatch(main, {{25, 0xF5FAFF}, {50, 0xEFF8FF}, {100, 0xD1E9FF}, {200, 0xB2DDFF}, {300, 0x84CAFF},
                         {400, 0x53B1FD}, {500, 0x2E90FA}, {600, 0x1570EF}, {700, 0x175CD3}, {800, 0x1849A9},
                         {900, 0x194185}});
}

ColorSwatch make_redSwatch()
{
    return swatch(0xF04438, {{25, 0xFFFBFA}, {50, 0xFEF3F2}, {100, 0xFEE4E2}, {200, 0xFECDCA}, {300, 0xFDA29B},
                             {400, 0xF97066}, {500, 0xF04438}, {600, 0xD92D20}, {700, 0xB42318}, {800, 0x912018},
                             {900, 0x7A271A}});
}

ColorSwatch make_greenSwatch(QRgb main)
{
    return swatch(main, {{25, 0xF6FEF9}, {50, 0xECFDF3}, {100, 0xD1FADF}, {200, 0xA6F4C5}, {300, 0x6CE9A6},
                         {400, 0x32D583}, {500, 0x12B76A}, {600, 0x039855}, {700, 0x027A48}, {800, 0x05603A},
                         {900, 0x054F31}});
}

ColorSwatch make_amberSwatch()
{
    return swatch(0xFDB022, {{25, 0xFFFCF5}, {50, 0xFFFAEB}, {100, 0xFEF0C7}, {200, 0xFEDF89}, {300, 0xFEC84B},
                             {400, 0xFDB022}, {500, 0xF79009}, {600, 0xDC6803}, {700, 0xB54708}, {800, 0x93370D},
                             {900, 0x7A2E0E}});
}

ColorSwatch make_orangeSwatch()
{
    return swatch(0xFB6514, {{25, 0xFFFAF5}, {50, 0xFFF6ED}, {100, 0xFFEAD5}, {200, 0xFDDCAB}, {300, 0xFEB273},
                             {400, 0xFD853A}, {500, 0xFB6514}, {600, 0xEC4A0A}, {700, 0xC4320A}, {800, 0x9C2A10},
                             {900, 0x7E2410}});
}

} // namespace

QString BaseTheme::getAppFontFamily(const QString &languageCode)
{
    // An exact, case-sensitive match: "FA" or "fa-IR" get "roboto".
    return languageCode == QLatin1String("fa") ? QStringLiteral("iranyekan") : QStringLiteral("roboto");
}

BaseTheme BaseTheme::lightTheme(bool resolvedIsLight)
{
    BaseTheme t;
    // Members not set here, such as primaryColor, secondaryColor and errorColor, keep the defaults
    // from the struct's declaration.
    t.isLight = true;
    t.backgroundColor = QColor(Qt::white);
    t.surfaceColor = QColor::fromRgb(0xF9FAFB);
    t.surfaceVariantColor = QColor::fromRgb(0xF2F4F7);
    t.borderColor = QColor::fromRgb(0xE4E7EC);
    t.disabledColor = QColor::fromRgb(0x98A2B3);
    t.textPrimaryColor = QColor::fromRgb(0x101828);
    t.contrastColor = QColor(Qt::black);
    t.textSecondaryColor = QColor::fromRgb(0x344054);
    t.textTertiaryColor = QColor::fromRgb(0x667085);
    t.textPlaceholderColor = QColor::fromRgb(0x98A2B3);
    t.backdropColor = QColor::fromRgb(0xE4E7EC);
    t.navigationBarColor = QColor(Qt::white);
    t.greySwatch = make_greySwatch(resolvedIsLight);
    t.blueSwatch = make_blueSwatch(0x1570EF);
    t.redSwatch = make_redSwatch();
    t.greenSwatch = make_greenSwatch(0x119472);
    t.amberSwatch = make_amberSwatch();
    t.orangeSwatch = make_orangeSwatch();
    return t;
}

BaseTheme BaseTheme::darkTheme(bool resolvedIsLight)
{
    // resolvedIsLight is passed on so the inherited grey swatch's shade 50 follows the caller
    // rather than isLight; forBrightness passes false here.
    BaseTheme t = lightTheme(resolvedIsLight);
    t.isLight = false;
    t.backgroundColor = QColor::fromRgb(0x1E2227);
    t.surfaceColor = QColor::fromRgb(0x282C33);
    t.surfaceVariantColor = QColor::fromRgb(0x323741);
    t.borderColor = QColor::fromRgb(0x3B414C);
    t.disabledColor = QColor::fromRgb(0x4A515D);
    t.textPrimaryColor = QColor::fromRgb(0xE6E8EB);
    // The primary and on-primary colours change only in the dark set; the light set keeps the
    // struct's defaults.
    t.primaryColor = QColor::fromRgb(0x2FBF8F);
    t.onPrimaryColor = QColor::fromRgb(0x1E2227);
    t.amountColor = QColor::fromRgb(0xD09C80);
    t.contrastColor = QColor(Qt::white);
    t.textSecondaryColor = QColor::fromRgb(0xC3C8CF);
    t.textTertiaryColor = QColor::fromRgb(0x9AA1AC);
    t.textPlaceholderColor = QColor::fromRgb(0x6F7682);
    t.backdropColor = QColor::fromRgb(0x1E2227);
    t.navigationBarColor = QColor::fromRgb(0x1E2227);
    t.blueSwatch = make_blueSwatch(0x2E90FA);
    t.greenSwatch = make_greenSwatch(0x12B76A);
    return t;
}

} // namespace korvel
