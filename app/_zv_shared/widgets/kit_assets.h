#pragma once
// Where the kit finds its pictures: the "assets" folder beside the app module in the data folder.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace korvel {

class KitAssets {
public:
    // Absolute path of an asset given as "assets/icons/close.svg".
    static QString path(const QString &relative);
    // "assets/icons/" + name + ".svg"
    static QString iconPath(const QString &name) { return path(QStringLiteral("assets/icons/") + name + ".svg"); }
    // Another root for the assets folder's parent (tests, tools); empty restores the default.
    static void setRoot(const QString &dataFolder);

    // The natural size of an SVG file, or an empty size when it cannot be read.
    static QSizeF svgSize(const QString &file);
    // The SVG drawn at size (device pixels are taken care of), every drawn pixel painted in tint
    // when tint is valid. A null pixmap when the file cannot be read.
    static QPixmap renderSvg(const QString &file, const QSize &size, const QColor &tint, qreal dpr = 1.0);
    // The picture of renderSvg as an image, drawn anew: safe on any thread.
    static QImage renderSvgImage(const QString &file, const QSize &size, const QColor &tint, qreal dpr = 1.0);
    // Begins drawing the picture of renderSvg on a thread of its own, for a page about to be
    // shown; the renderSvg call with the same arguments takes it from there (waiting for it when
    // it is not done yet) instead of drawing it again. On the UI thread.
    static void prepareSvg(const QString &file, const QSize &size, const QColor &tint, qreal dpr = 1.0);
};

} // namespace korvel
