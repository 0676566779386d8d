#pragma once
// Ties the theme manager to the process-wide settings: the mode comes from and is stored in
// KorvelGlobal.themeMode (which persists the "themeMode" preference), the font family follows
// KorvelGlobal.appLocale at the next apply.
class QWidget;

namespace korvel {

class KorvelGlobal;

// Loads the stored mode and language, routes setMode through the global state and follows later
// changes of either. Safe to call more than once.
void bindThemeToGlobalState(KorvelGlobal &global);

// Lays the current theme on a root window (palette, font and the rules for standard widgets)
// and keeps it there on every theme change. The application palette is left alone, so the
// desktop's own light/dark setting stays readable.
void applyThemeToWindow(QWidget *window);

} // namespace korvel
