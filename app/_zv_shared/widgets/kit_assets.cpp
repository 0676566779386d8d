#include "_zv_shared/widgets/kit_assets.h"
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace korvel {

namespace {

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
    return QDir(root).filePath(relative);
}

QSizeF KitAssets::svgSize(const QString &file)
{
    QSvgRenderer r(file);
    if (!r.isValid())
        return {};
    const QRectF box = r.viewBoxF();
    return box.isEmpty() ? QSizeF(r.defaultSize()) : box.size();
}

QPixmap KitAssets::renderSvg(const QString &file, const QSize &size, const QColor &tint, qreal dpr)
{
    if (size.isEmpty())
        return {};
    static QHash<QString, QPixmap> cache;
    const QString key = file + '|' + QString::number(size.width()) + 'x' + QString::number(size.height()) + '|'
                        + (tint.isValid() ? tint.name(QColor::HexArgb) : QString()) + '|' + QString::number(dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QSvgRenderer r(file);
    if (!r.isValid())
        return {};
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        r.render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
        if (tint.isValid()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), tint);
        }
    }
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(dpr);
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, pm);
    return pm;
}

} // namespace korvel
