/*
 * Fetches a story picture by its address through the story media loader and file cache, then
 * paints it as a raster pixmap, as an SVG, or as a fallback. The constructor calls load at once.
 * load shows a spinner and waits for the fetched file without blocking. showFile then picks raster
 * or SVG. setShown removes the spinner, repaints and emits loaded once the state is anything other
 * than loading. paintEvent draws whatever _shown names, fitted into the widget by the contain or
 * cover rule.
 */
#include "in_app_story/story_network_image.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <QCoro/QCoroTask>

#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "in_app_story/story_media_loader.h"

namespace korvel {

namespace {

// Scales source into box, keeping its aspect ratio and centring it. Contain shrinks it to fit and
// cover grows it to fill. For example, a 200×100 source in a 100×100 box gives 100×50 at y 25 with
// contain, and 200×100 at x −50 with cover. An empty source returns the box unchanged.
QRectF fitted(const QSizeF &source, const QRectF &box, StoryNetworkImage::Fit fit)
{
    if (source.isEmpty())
        return box;
    QSizeF s = source.scaled(box.size(), fit == StoryNetworkImage::Fit::contain ? Qt::KeepAspectRatio
                                                                              : Qt::KeepAspectRatioByExpanding);
    return QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height());
}

} // namespace

StoryNetworkImage::StoryNetworkImage(QString url, FileCacheManager &cache, QSize size, Fit fit, Fallback fallback,
                                     QWidget *parent)
    : QWidget(parent), _url(std::move(url)), _cache(cache), _size(size), _fit(fit), _fallback(std::move(fallback))
{
    setObjectName(QStringLiteral("storyNetworkImage"));
    setMinimumSize(1, 1);
    load();
}

StoryNetworkImage::~StoryNetworkImage() = default;

bool StoryNetworkImage::isSvgAddress(const QString &url)
{
    const QUrl parsed(url);
    // If the address does not parse, the raw string is checked instead. For a parsed URL only the
    // path counts, so a query or fragment after the extension does not hide it.
    const QString path = (parsed.isValid() ? parsed.path() : url).toLower();
    return path.endsWith(QLatin1String(".svg")) || path.endsWith(QLatin1String(".svgz"));
}

void StoryNetworkImage::setShown(Shown shown)
{
    _shown = shown;
    // The spinner is removed for every final state; a call with loading keeps it.
    if (_spinner && shown != Shown::loading) {
        _spinner->deleteLater();
        _spinner = nullptr;
    }
    update();
    if (shown != Shown::loading)
        emit loaded();
}

void StoryNetworkImage::load()
{
    // An empty address goes straight to the fallback, with no spinner and no fetch.
    if (_url.isEmpty()) {
        setShown(Shown::fallback);
        return;
    }
    _spinner = new AppProgressRing(28, 2.5, QColor(Qt::white), this);
    // Centres the 28-pixel spinner on the requested size, not on the widget's current size.
    _spinner->move((_size.width() - 28) / 2, (_size.height() - 28) / 2);
    // The guard makes the continuation drop a result that arrives after this widget has been
    // destroyed.
    QPointer<StoryNetworkImage> self(this);
    QCoro::connect(StoryMediaLoader::fetch(_cache, QUrl(_url), StoryMediaLoader::maxImageBytes, 30000), this,
                   [self](const Result<QString> &file) {
                       if (!self)
                           return;
                       if (file.isFailure())
                           self->setShown(Shown::fallback);
                       else
                           self->showFile(file.value());
                   });
}

void StoryNetworkImage::showFile(const QString &file)
{
    // A non-SVG address is tried as a raster image first; if it decodes, the SVG path is skipped.
    if (!isSvgAddress(_url)) {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (!image.isNull()) {
            _raster = QPixmap::fromImage(image);
            setShown(Shown::raster);
            return;
        }
    }
    // An SVG address, or a picture that is no raster image: drawn as SVG when it is one.
    _svg = std::make_unique<QSvgRenderer>(file);
    if (_svg->isValid()) {
        setShown(Shown::svg);
        return;
    }
    // An invalid renderer is dropped so paintEvent never draws from it.
    _svg.reset();
    setShown(Shown::fallback);
}

void StoryNetworkImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    // Cover can overflow the widget, so drawing is clipped to its rectangle.
    if (_fit == Fit::cover)
        p.setClipRect(rect());
    switch (_shown) {
    case Shown::loading:
        // Nothing is painted while loading; the spinner child shows instead.
        return;
    case Shown::raster:
        p.drawPixmap(fitted(_raster.size(), box, _fit), _raster, QRectF(_raster.rect()));
        return;
    case Shown::svg:
        _svg->render(&p, fitted(_svg->defaultSize(), box, _fit));
        return;
    case Shown::fallback:
        if (_fallback) {
            _fallback(p, rect());
            return;
        }
        QColor white(Qt::white);
        white.setAlphaF(0.54);
        // The error icon is at most 48 px and never larger than the widget's shorter side.
        const int s = qMin(48, qMin(width(), height()));
        const QPixmap icon = KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("broken_image")), QSize(s, s), white,
                                                  devicePixelRatioF());
        p.drawPixmap(QRect((width() - s) / 2, (height() - s) / 2, s, s), icon);
        return;
    }
}

} // namespace korvel
