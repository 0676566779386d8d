#pragma once
// The program's own icon: rendered at build time into data/icons/hicolor beside the app module,
// set on the window, and copied into the user's hicolor theme so the desktop entry's "Icon=korvel"
// finds it in menus, task bars and notifications.
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

namespace korvel::runner {

class AppIcon {
public:
    // The theme name the desktop entries give.
    static QString name() { return QStringLiteral("korvel"); }
    // The sizes up to kLargestWindowIconSize found under <dataFolder>/icons/hicolor; a null icon
    // when none is there.
    static QIcon load(const QString &dataFolder);
    // The same sizes decoded, without making the icon: safe on any thread.
    static QList<QImage> loadImages(const QString &dataFolder);
    // The icon of images decoded by loadImages, on the UI thread.
    static QIcon fromImages(const QList<QImage> &images);
    static constexpr int kLargestWindowIconSize = 256;
    // Copies the sizes into <dataHome>/icons/hicolor (the user's theme), replacing a stale copy.
    // False when a file could not be written; a missing source is not an error.
    static bool installForUser(const QString &dataFolder, const QString &dataHome);
};

} // namespace korvel::runner
