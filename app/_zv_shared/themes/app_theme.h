#pragma once
// The complete application theme of one look: the colour set, the font family of the language the
// theme was built for, the fifteen text roles and the component colours the controls draw with.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <optional>

#include "_zv_shared/themes/base_theme.h"

namespace korvel {

// The typography roles of the text theme, by the names screens use.
enum class AppTextEnum {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// The root view draws every text at 95 % of its style's size, in both languages.
inline constexpr double kAppTextScale = 0.95;
// A style's size in pixels as drawn: scaled, rounded to whole pixels.
int scaledTextSize(int pixelSize);
// The families of the list that are installed, in their order; the whole list when none is or no
// font database can be asked (no GUI application). A family that is not installed would cost a
// search through every installed font each time text is first drawn in a new style.
QStringList installedFontFamilies(const QStringList &families);

// One text style. Unset members inherit from the widget's font.
struct TextStyle {
    std::optional<int> pixelSize;
    std::optional<int> weight; // CSS-like 100..900
    std::optional<double> letterSpacing;
    std::optional<double> lineHeight; // multiple of the font height
    std::optional<QString> fontFamily;
    QColor color;
    bool ellipsis = false;

    // The font for this style, starting from base (which carries the family), at the scaled size.
    QFont font(const QFont &base = QFont()) const;

    // Copies with one member changed, for the "style in that colour" cases.
    TextStyle withColor(const QColor &c) const { TextStyle s = *this; s.color = c; return s; }
    TextStyle withWeight(int w) const { TextStyle s = *this; s.weight = w; return s; }
    TextStyle withSize(int px) const { TextStyle s = *this; s.pixelSize = px; return s; }
    TextStyle withFamily(const QString &f) const { TextStyle s = *this; s.fontFamily = f; return s; }
};

class AppTheme {
public:
    // The theme of a look. languageCode picks the font family ("fa" or anything else).
    static AppTheme create(bool isLight, const QString &languageCode);

    bool isLight() const { return _base.isLight; }
    const BaseTheme &colors() const { return _base; }
    QString fontFamily() const { return _fontFamily; }

    // The text style of a role, in this look's colours and font family.
    TextStyle textStyle(AppTextEnum role) const;
    // The application font: the family with fallbacks that cover Persian and Latin text.
    QFont appFont() const;

    // Component colours of the look.
    QColor dividerColor() const;
    QColor disabledColor() const;        // disabled controls
    QColor dialogBackground() const;     // dialogs, bottom sheets and cards
    QColor inputFillColor() const { return _base.surfaceColor; }
    QColor hintColor() const { return _base.greySwatch[400]; }
    QColor outlinedSideColor() const { return _base.isLight ? _base.greySwatch[200] : _base.borderColor; }
    double outlinedSideWidth() const { return _base.isLight ? 1.0 : 0.5; }
    QColor selectionColor() const;
    QColor hoverColor() const;           // overlay of hovered tappable areas
    QColor switchTrackOff() const { return _base.isLight ? QColor(Qt::white) : _base.greySwatch[500]; }
    static constexpr double dialogRadius = 16;
    static constexpr double cardRadius = 8;
    static constexpr double buttonRadius = 12;

    // A palette for the standard Qt widgets of a page (what the kit does not draw itself).
    QPalette palette() const;

private:
    BaseTheme _base;
    QString _fontFamily;
};

} // namespace korvel
