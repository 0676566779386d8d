/*
 * Resolves an asset path to an SVG file and draws that file centred in the widget, scaled to keep
 * its proportions. The constructor decides once which file is shown and how the widget is sized.
 * If the asset reports an empty size, it swaps in the error picture and sets `_failed`.
 * pictureRect then works out the drawing box from the current rect on each paint, and paintEvent
 * builds a fresh renderer for every paint.
 */
#include "_zv_shared/widgets/svg_picture_qtz.h"

#include <QPainter>
#include <QSvgRenderer>

#include "_zv_shared/widgets/kit_assets.h"
#include "logger/zv_logger.h"

namespace korvel {

QString SvgPictureQtz::assetPath(const QString &path)
{
    // The check is case-sensitive: "assets/images/r_slide1" becomes "assets/images/r_slide1.svg",
    // and "x.SVG" becomes "x.SVG.svg".
    return path.endsWith(QLatin1String(".svg")) ? path : path + QStringLiteral(".svg");
}

SvgPictureQtz::SvgPictureQtz(const QString &path, qreal width, qreal height, QWidget *parent)
    : QWidget(parent), _width(width), _height(height)
{
    _shown = KitAssets::path(assetPath(path));
    if (KitAssets::svgSize(_shown).isEmpty()) {
        if (ZvLogger::verbose())
            qDebug("❌ error loading SVG image");
        _failed = true;
        _shown = KitAssets::path(QStringLiteral("assets/images/ic_error.svg"));
    }
    // int() truncates, so a width of 40.7 fixes 40 px; with no width only the height is fixed.
    if (width > 0) {
        setFixedSize(int(width), int(height));
    } else {
        setFixedHeight(int(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

QRectF SvgPictureQtz::pictureRect() const
{
    const QRectF box = rect();
    QSizeF room = box.size();
    if (_failed)
        room = QSizeF(std::max<qreal>(0, (_width > 0 ? _width : box.width()) - 10), std::max<qreal>(0, _height - 10));
    const QSizeF natural = KitAssets::svgSize(_shown);
    // Scales the picture up or down to fit: a 200 by 100 picture in a 290 by 50 room becomes 100
    // by 50.
    const QSizeF fitted = natural.isEmpty() ? room : natural.scaled(room, Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void SvgPictureQtz::paintEvent(QPaintEvent *)
{
    QSvgRenderer renderer(_shown);
    // An unreadable file draws nothing at all, not even the error picture.
    if (!renderer.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, pictureRect());
}

} // namespace korvel
