#pragma once
// The colour sets every screen reads by role: one for the light look, one for the dark look.
#include <QColor>
#include <QMap>
#include <QString>

namespace korvel {

// The three appearance modes, stored by index under the preference "themeMode".
enum class AppThemeMode { system = 0, light = 1, dark = 2 };

// A main colour plus shades keyed 25, 50, 100 ... 900 from lightest to darkest.
struct ColorSwatch {
    QColor main;
    QMap<int, QColor> shades;

    // The shade of that key, or the main colour when the swatch has no such shade.
    QColor operator[](int shade) const { return shades.value(shade, main); }
};

struct BaseTheme {
    bool isLight = true;

    // The brand green, dark enough in the light look for white on it and for it on white (5.3:1),
    // light enough in the dark look to read on the dark surfaces; onPrimaryColor is what stands on
    // a primary fill.
    QColor primaryColor{0x0E, 0x7A, 0x5E};
    QColor onPrimaryColor{Qt::white};
    QColor secondaryColor{0xF2, 0xF3, 0xF7};
    QColor tertiaryColor{0xFF, 0xA7, 0x65};
    QColor errorColor{0xF9, 0x21, 0x2E};
    QColor successColor{0x3B, 0xC2, 0x8F};
    QColor warningColor{0xF1, 0xCF, 0x30};
    QColor amountColor{0x8A, 0x5E, 0x49};
    QColor backgroundColor;
    QColor surfaceColor;
    QColor surfaceVariantColor;
    QColor borderColor;
    QColor disabledColor;
    QColor textPrimaryColor;
    QColor contrastColor;
    QColor textSecondaryColor;
    QColor textTertiaryColor;
    QColor textPlaceholderColor;
    QColor backdropColor;
    QColor navigationBarColor;
    QColor whiteColor{Qt::white};
    QColor cardWhiteColor{Qt::white};
    QColor blackColor{Qt::black};

    ColorSwatch greySwatch;
    ColorSwatch blueSwatch;
    ColorSwatch redSwatch;
    ColorSwatch greenSwatch;
    ColorSwatch amberSwatch;
    ColorSwatch orangeSwatch;

    // Divider thickness of the look; the bordered box and the dividers draw with it.
    double dividerThickness() const { return isLight ? 0.7 : 0.5; }

    // "iranyekan" for Persian, "roboto" otherwise.
    static QString getAppFontFamily(const QString &languageCode);

    // The light set. The grey swatch's shade 50 follows the brightness resolved when the set is
    // built, which is why the caller passes it in.
    static BaseTheme lightTheme(bool resolvedIsLight = true);
    static BaseTheme darkTheme(bool resolvedIsLight = false);
    static BaseTheme forBrightness(bool isLight) { return isLight ? lightTheme(true) : darkTheme(false); }
};

} // namespace korvel
