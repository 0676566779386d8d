/*
 * Answers display and pointer queries from Qt's screen list and cursor at the moment of each call,
 * keeping no state. One shared helper turns each screen into a DisplayInfo.
 */
#include "screen_info_plugin.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace korvel::runner {

namespace {
// A null screen, as when Qt has no primary screen, yields a default DisplayInfo. The primary flag
// is a pointer comparison with Qt's primary screen.
platform::DisplayInfo describe(const QScreen *screen)
{
    platform::DisplayInfo info;
    if (!screen)
        return info;
    info.name = screen->name();
    info.geometry = screen->geometry();
    info.visibleArea = screen->availableGeometry();
    info.scaleFactor = screen->devicePixelRatio();
    info.primary = screen == QGuiApplication::primaryScreen();
    return info;
}
} // namespace

QList<platform::DisplayInfo> ScreenInfoPlugin::displays() const
{
    QList<platform::DisplayInfo> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result << describe(screen);
    return result;
}

platform::DisplayInfo ScreenInfoPlugin::primaryDisplay() const
{
    return describe(QGuiApplication::primaryScreen());
}

QPoint ScreenInfoPlugin::cursorPosition() const
{
    return QCursor::pos();
}

} // namespace korvel::runner
