/*
 * Turns a theme's settings into Qt fonts, text styles, component colours and a palette. Every font
 * family list passes through installedFontFamilies, which tests names against a cached,
 * case-folded set of installed families that is emptied when the font database changes and listed
 * again on the next call. TextStyle::font and AppTheme::appFont both scale pixel sizes through
 * scaledTextSize, and the colour getters branch on the base set's isLight; palette gathers them
 * for the standard widgets.
 */
#include "_zv_shared/themes/app_theme.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace korvel {

namespace {

// The style's CSS-like weight is cast as is, since QFont::Weight uses the same 100..900 scale: 700
// becomes QFont::Bold.
QFont::Weight qtWeight(int w)
{
    return static_cast<QFont::Weight>(w);
}

// The installed font families, folded to lower case; empty without a GUI application. Listed
// once, and again when the font database changes.
const QSet<QString> &installedFamilies()
{
    static QSet<QString> families;
    static bool listed = false;
    // Both statics live for the whole process; while no GUI application exists, listed stays
    // false, so an early call returns the empty set and the listing is tried again on the next
    // call.
    if (!listed) {
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!app)
            return families;
        for (const QString &family : QFontDatabase::families())
            families.insert(family.toCaseFolded());
        listed = true;
        // Once per application: a listing made again after a change must not connect again.
        static QGuiApplication *watched = nullptr;
        if (watched != app) {
            watched = app;
            // The slot only empties the cache; the next call lists the families again.
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] {
                listed = false;
                families.clear();
            });
        }
    }
    return families;
}

} // namespace

QStringList installedFontFamilies(const QStringList &families)
{
    const QSet<QString> &installed = installedFamilies();
    // With no listing to test against, the request goes back unchanged and Qt does its own
    // fallback.
    if (installed.isEmpty())
        return families;
    QStringList out;
    // The caller's spelling and order are kept; only membership is tested case-insensitively.
    for (const QString &family : families)
        if (installed.contains(family.toCaseFolded()))
            out << family;
    // If none of the names is installed, the whole list comes back rather than an empty one, so
    // the font still carries the requested families.
    return out.isEmpty() ? families : out;
}

int scaledTextSize(int pixelSize)
{
    // Example: 14 * 0.95 = 13.3 rounds to 13, and 11 gives 10.45, which rounds to 10; the floor of
    // 1 keeps a style size of 0 from producing a non-positive pixel size.
    return std::max(1, qRound(pixelSize * kAppTextScale));
}

QFont TextStyle::font(const QFont &base) const
{
    QFont f = base;
    if (fontFamily) {
        // The style's family goes first, then the base font's families without repeats: base
        // [Vazirmatn, Roboto] with fontFamily Roboto gives [Roboto, Vazirmatn], then filtered to
        // the installed ones. This repeat test is case-sensitive.
        QStringList families{*fontFamily};
        for (const QString &fb : base.families())
            if (!families.contains(fb))
                families << fb;
        f.setFamilies(installedFontFamilies(families));
    }
    // Only members that are set override base; lineHeight, color and ellipsis never touch the font
    // and are left for the code that draws the text.
    if (pixelSize)
        f.setPixelSize(scaledTextSize(*pixelSize));
    if (weight)
        f.setWeight(qtWeight(*weight));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

AppTheme AppTheme::create(bool isLight, const QString &languageCode)
{
    AppTheme t;
    t._base = BaseTheme::forBrightness(isLight);
    // The family is stored as chosen; filtering against the installed fonts happens each time
    // appFont builds a font.
    t._fontFamily = BaseTheme::getAppFontFamily(languageCode);
    return t;
}

QFont AppTheme::appFont() const
{
    QFont f;
    // The named family first; the installed Noto families stand in where it is missing so
    // Persian and Latin both render.
    f.setFamilies(installedFontFamilies({_fontFamily, QStringLiteral("Vazirmatn"), QStringLiteral("Noto Sans"),
                                         QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans Arabic UI"),
                                         QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans")}));
    // Scaled, the 14 px default is drawn at 13 px.
    f.setPixelSize(scaledTextSize(14));
    return f;
}

TextStyle AppTheme::textStyle(AppTextEnum role) const
{
    TextStyle s;
    // Every role starts in the primary text colour; only bodyLarge, bodyMedium and labelMedium in
    // the light look change it. Roles that leave weight unset keep the base font's weight.
    s.color = _base.textPrimaryColor;
    switch (role) {
    case AppTextEnum::displayLarge: s.pixelSize = 57; break;
    case AppTextEnum::displayMedium: s.pixelSize = 45; break;
    case AppTextEnum::displaySmall: s.pixelSize = 36; s.ellipsis = true; break;
    case AppTextEnum::headlineLarge: s.pixelSize = 32; s.ellipsis = true; break;
    case AppTextEnum::headlineMedium: s.pixelSize = 28; s.weight = 700; s.ellipsis = true; break;
    case AppTextEnum::headlineSmall: s.pixelSize = 24; s.weight = 700; s.ellipsis = true; break;
    case AppTextEnum::titleLarge: s.pixelSize = 18; s.weight = 700; s.ellipsis = true; break;
    case AppTextEnum::titleMedium: s.pixelSize = 16; s.weight = 400; s.ellipsis = true; break;
    case AppTextEnum::titleSmall: s.pixelSize = 14; s.weight = 500; s.lineHeight = 1.5; s.ellipsis = true; break;
    case AppTextEnum::bodyLarge:
        s.pixelSize = 14; s.letterSpacing = 0.15; s.ellipsis = true; s.color = _base.textSecondaryColor;
        break;
    case AppTextEnum::bodyMedium: s.pixelSize = 12; s.weight = 500; s.color = _base.textSecondaryColor; break;
    case AppTextEnum::bodySmall: s.pixelSize = 11; s.letterSpacing = 0.4; s.ellipsis = true; break;
    case AppTextEnum::labelLarge: s.pixelSize = 14; s.letterSpacing = 0.1; s.ellipsis = true; break;
    case AppTextEnum::labelMedium:
        s.pixelSize = 12; s.letterSpacing = 0.5; s.ellipsis = true;
        if (_base.isLight)
            s.color = QColor(Qt::black);
        break;
    case AppTextEnum::labelSmall: s.pixelSize = 11; s.letterSpacing = 0.5; s.ellipsis = true; break;
    }
    return s;
}

QColor AppTheme::dividerColor() const
{
    // Swatch lookups fall back to the swatch's main colour when a shade key is missing.
    return _base.isLight ? _base.greySwatch[200] : _base.borderColor;
}

QColor AppTheme::disabledColor() const
{
    return _base.isLight ? _base.disabledColor : _base.textTertiaryColor;
}

QColor AppTheme::dialogBackground() const
{
    return _base.isLight ? QColor(Qt::white) : _base.surfaceColor;
}

QColor AppTheme::selectionColor() const
{
    if (_base.isLight)
        return _base.greySwatch[300];
    QColor c = _base.primaryColor;
    // In the dark look the selection is the primary colour at 40 % opacity.
    c.setAlphaF(0.4);
    return c;
}

QColor AppTheme::hoverColor() const
{
    QColor c = _base.isLight ? QColor(Qt::black) : QColor(Qt::white);
    // Alpha 14 of 255 is about 5.5 %, so a hover only lightly tints what lies beneath.
    c.setAlpha(14);
    return c;
}

QPalette AppTheme::palette() const
{
    QPalette p;
    const BaseTheme &b = _base;
    p.setColor(QPalette::Window, b.backgroundColor);
    p.setColor(QPalette::WindowText, b.textPrimaryColor);
    p.setColor(QPalette::Base, b.surfaceColor);
    p.setColor(QPalette::AlternateBase, b.surfaceVariantColor);
    p.setColor(QPalette::Text, b.textPrimaryColor);
    // The theme's own getters are reused so standard widgets match the kit's hint and selection
    // colours.
    p.setColor(QPalette::PlaceholderText, hintColor());
    p.setColor(QPalette::Button, b.surfaceColor);
    p.setColor(QPalette::ButtonText, b.textPrimaryColor);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, selectionColor());
    p.setColor(QPalette::HighlightedText, b.textPrimaryColor);
    p.setColor(QPalette::Link, b.primaryColor);
    p.setColor(QPalette::ToolTipBase, b.surfaceVariantColor);
    p.setColor(QPalette::ToolTipText, b.textPrimaryColor);
    p.setColor(QPalette::Mid, b.borderColor);
    p.setColor(QPalette::Dark, b.borderColor);
    p.setColor(QPalette::Light, b.surfaceColor);
    // setColor without a group sets all groups, so only the Disabled group of these three text
    // roles is overridden here.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledColor());
    return p;
}

} // namespace korvel
