/*
 * Resolves asset paths against a settable root and draws SVG files into images and pixmaps,
 * optionally tinted. renderSvgImage does the drawing. prepareSvg starts that drawing on its own
 * thread and parks the future in a shared table keyed by renderKey. renderSvg first checks its own
 * pixmap cache, then takes a parked future for the same key, and only then draws on the calling
 * thread. Both tables are function-local statics without locking; the background lambda touches
 * neither.
 */
#include "_zv_shared/widgets/kit_assets.h"
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <future>

namespace korvel {

namespace {

// A function-local static, so the string exists on first use. Empty means path() falls back to
// moduleFolder().
QString &overrideRoot()
{
    static QString root;
    return root;
}

} // namespace

void KitAssets::setRoot(const QString &dataFolder)
{
    overrideRoot() = dataFolder;
}

QString KitAssets::path(const QString &relative)
{
    const QString root = overrideRoot().isEmpty() ? moduleFolder() : overrideRoot();
    // QDir::filePath returns an absolute relative unchanged, so only relative names are joined to
    // the root.
    return QDir(root).filePath(relative);
}

QSizeF KitAssets::svgSize(const QString &file)
{
    QSvgRenderer r(file);
    if (!r.isValid())
        return {};
    const QRectF box = r.viewBoxF();
    // A file without a viewBox gives an empty viewBoxF, so its width and height attributes,
    // through defaultSize, are used instead.
    return box.isEmpty() ? QSizeF(r.defaultSize()) : box.size();
}

namespace {

QString renderKey(const QString &file, const QSize &size, const QColor &tint, qreal dpr)
{
    // Every argument that changes the pixels is in the key, and an invalid tint leaves its field
    // empty, so tinted and untinted drawings never share an entry.
    return file + '|' + QString::number(size.width()) + 'x' + QString::number(size.height()) + '|'
           + (tint.isValid() ? tint.name(QColor::HexArgb) : QString()) + '|' + QString::number(dpr);
}

// Pictures being drawn for renderSvg by prepareSvg, by their key; taken out by renderSvg.
QHash<QString, std::shared_future<QImage>> &preparedPictures()
{
    static QHash<QString, std::shared_future<QImage>> prepared;
    return prepared;
}

} // namespace

QImage KitAssets::renderSvgImage(const QString &file, const QSize &size, const QColor &tint, qreal dpr)
{
    if (size.isEmpty())
        return {};
    QSvgRenderer r(file);
    if (!r.isValid())
        return {};
    // The image is in device pixels: 24x24 at dpr 2 gives 48x48. renderSvg puts the ratio back on
    // the pixmap.
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        r.render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
        if (tint.isValid()) {
            // SourceIn keeps the alpha drawn so far and replaces its colour, so drawn pixels take
            // the tint and transparent ones stay clear.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), tint);
        }
    }
    return img;
}

void KitAssets::prepareSvg(const QString &file, const QSize &size, const QColor &tint, qreal dpr)
{
    if (size.isEmpty())
        return;
    const QString key = renderKey(file, size, tint, dpr);
    if (preparedPictures().contains(key))
        return;
    // The lambda captures by value, so it does not depend on the caller's arguments; share() gives
    // the table a copyable future.
    preparedPictures().insert(key, std::async(std::launch::async, [file, size, tint, dpr] {
                                       return renderSvgImage(file, size, tint, dpr);
                                   }).share());
}

QPixmap KitAssets::renderSvg(const QString &file, const QSize &size, const QColor &tint, qreal dpr)
{
    if (size.isEmpty())
        return {};
    static QHash<QString, QPixmap> cache;
    const QString key = renderKey(file, size, tint, dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // take removes the entry, finished or not. With no entry the default future is invalid, so the
    // image is drawn here instead; get() blocks until the thread ends.
    const std::shared_future<QImage> prepared = preparedPictures().take(key);
    const QImage img = prepared.valid() ? prepared.get() : renderSvgImage(file, size, tint, dpr);
    if (img.isNull())
        return {};
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(dpr);
    // A crude bound: past 512 entries the whole cache is dropped at once.
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, pm);
    return pm;
}

} // namespace korvel
