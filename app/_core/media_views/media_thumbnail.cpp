/*
 * Displays a media attachment as a rounded square or round thumbnail and opens a full preview
 * dialog with download and close buttons. MediaSourceImage is the shared view: it loads a local
 * file directly, fetches a remote one through a FileCacheManager, and moves between loading,
 * loaded, error and unavailable states. In the error and unavailable states it shows a child
 * overlay, and in the other states it paints itself. MediaThumbnail sizes itself from a
 * MediaModel, hosts one such image and opens the preview on a left click. Downloads fetch remote
 * files through the same cache before saving them to the downloads folder.
 */
#include "_core/media_views/media_thumbnail.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "cache/file_cache_manager.h"
#include "_core/handlers/global_utils.h"
#include "global/korvel_global.h"
#include "_core/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

FileCacheManager *&cacheSlot()
{
    // Holds the cache set by setCache. While it is null, cache() uses the app's media cache
    // manager.
    static FileCacheManager *cache = nullptr;
    return cache;
}

bool isUnavailable(const MediaSource &s) { return std::holds_alternative<MediaSourceUnavailable>(s); }

// The placeholder of the error and unavailable states: a box in the highest surface colour with an
// icon in the outline colour.
QWidget *placeholder(const QString &icon, QWidget *parent)
{
    const BaseTheme &c = appTheme().colors();
    auto *box = new QWidget(parent);
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    // Invalid theme colours fall back to the plain surface and primary text colours.
    p.setColor(QPalette::Window, c.surfaceVariantColor.isValid() ? c.surfaceVariantColor : c.surfaceColor);
    box->setPalette(p);
    auto *l = new QHBoxLayout(box);
    auto *i = new SvgIcon(icon, 28, c.borderColor.isValid() ? c.borderColor : c.textPrimaryColor, false, box);
    // The object name is the icon name, e.g. "broken_image" or "cloud_off".
    i->setObjectName(icon);
    l->addWidget(i, 0, Qt::AlignCenter);
    return box;
}

// A widget that closes its route when tapped (the preview image).
class TapToClose : public QWidget {
public:
    explicit TapToClose(QWidget *parent) : QWidget(parent) {}

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Only a left-button release closes the route, and only when the widget sits inside a
        // ModalRoute.
        if (e->button() == Qt::LeftButton)
            if (auto *route = ModalRoute::of(this))
                route->close();
    }
};

} // namespace

MediaSourceImage::MediaSourceImage(MediaSource source, FileCacheManager *cache, bool contain, ViewFactory errorView,
                                   ViewFactory unavailableView, QWidget *parent)
    : QWidget(parent), _source(std::move(source)), _contain(contain), _errorView(std::move(errorView)),
      _unavailableView(std::move(unavailableView))
{
    // A local file is shown at once. A remote one starts in the loading state and is filled in
    // when the cache answers. Any other source is shown as unavailable.
    if (const auto *local = std::get_if<MediaSourceLocal>(&_source)) {
        showFile(local->file);
    } else if (const auto *remote = std::get_if<MediaSourceRemote>(&_source)) {
        show(State::loading);
        // Without a cache, a remote source goes straight from loading to error.
        if (!cache) {
            show(State::error);
            return;
        }
        // The guard lets a late answer from the cache be dropped when this widget has already been
        // destroyed.
        QPointer<MediaSourceImage> self(this);
        QCoro::connect(cache->getSingleFile(QUrl(remote->url)), this, [self](const Result<QString> &file) {
            if (!self)
                return;
            if (file.isOk())
                self->showFile(file.value());
            else
                self->show(State::error);
        });
    } else {
        show(State::unavailable);
    }
}

void MediaSourceImage::showFile(const QString &file)
{
    // A file that does not decode into a pixmap shows the error state instead of an empty image.
    QPixmap pm(file);
    if (pm.isNull()) {
        show(State::error);
        return;
    }
    _pixmap = pm;
    show(State::loaded);
}

void MediaSourceImage::show(State state)
{
    _state = state;
    // The previous overlay is deleted on every change. The loading and loaded states have none and
    // are drawn by paintEvent.
    delete _stateView;
    _stateView = nullptr;
    if (state == State::error)
        _stateView = _errorView ? _errorView(this) : placeholder(QStringLiteral("broken_image"), this);
    else if (state == State::unavailable)
        _stateView = _unavailableView ? _unavailableView(this) : placeholder(QStringLiteral("cloud_off"), this);
    if (_stateView) {
        _stateView->setGeometry(rect());
        // The overlay lets clicks through to the parent, so a thumbnail stays clickable in the
        // error state.
        _stateView->setAttribute(Qt::WA_TransparentForMouseEvents);
        _stateView->show();
    }
    update();
    emit stateChanged(state);
}

void MediaSourceImage::resizeEvent(QResizeEvent *)
{
    // The overlay is kept covering the whole widget as it resizes.
    if (_stateView)
        _stateView->setGeometry(rect());
}

void MediaSourceImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // Everything painted is clipped to the rounded rectangle given by _radius.
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    p.setClipPath(clip);
    if (_state == State::loading) {
        const BaseTheme &c = appTheme().colors();
        p.fillRect(rect(), c.surfaceVariantColor.isValid() ? c.surfaceVariantColor : c.surfaceColor);
        return;
    }
    // Error and unavailable paint nothing themselves, because their overlay child covers the area.
    if (_state != State::loaded)
        return;
    const QSize scaled =
        _pixmap.size().scaled(size(), _contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    p.drawPixmap(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), _pixmap);
}

// ---- thumbnail ----

void MediaThumbnail::setCache(FileCacheManager *cache) { cacheSlot() = cache; }

FileCacheManager *MediaThumbnail::cache()
{
    // The pointer comes from the override slot or the global manager and is not owned by the
    // caller.
    return cacheSlot() ? cacheSlot() : &KorvelGlobal::mediaCacheManager();
}

MediaThumbnail::MediaThumbnail(std::optional<MediaModel> media, int edge, bool circular, QWidget *parent)
    : QWidget(parent), _circular(circular)
{
    // A missing model leaves _source empty, and the zero-size branch below runs.
    if (media)
        _source = MediaModelSourceX::toMediaSource(*media);
    if (!_source) {
        // No row: a box of no size.
        setFixedSize(0, 0);
        return;
    }
    setFixedSize(edge, edge);
    // A broken or unavailable image leaves the square blank.
    auto empty = [](QWidget *parent) { return new QWidget(parent); };
    _image = new MediaSourceImage(*_source, cache(), false, empty, empty, this);
    _image->setGeometry(rect());
    // Half the edge makes the clip a circle, e.g. edge 40 gives radius 20. Square thumbnails use
    // 8.
    _image->setRadius(circular ? edge / 2.0 : 8);
    // The image ignores the mouse, so the release reaches this widget's mouseReleaseEvent.
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!isUnavailable(*_source))
        setCursor(Qt::PointingHandCursor);
}

// Deliberately empty: the child image does all the drawing.
void MediaThumbnail::paintEvent(QPaintEvent *) {}

void MediaThumbnail::mouseReleaseEvent(QMouseEvent *e)
{
    // No preview opens for a non-left button, a missing source or an unavailable source.
    if (e->button() != Qt::LeftButton || !_source || isUnavailable(*_source))
        return;
    showPreview(this, *_source);
}

void MediaThumbnail::openPreview(QWidget *context, const std::optional<MediaModel> &media)
{
    if (!media || !context)
        return;
    const MediaSource source = MediaModelSourceX::toMediaSource(*media);
    // A hidden context opens nothing, so a preview is not shown over a screen that has gone away.
    if (isUnavailable(source) || !context->isVisible())
        return;
    showPreview(context, source);
}

// No parent is given, so the preview content is handed to openAppDialog without an owner.
void MediaThumbnail::showPreview(QWidget *context, const MediaSource &source)
{
    // A tap outside does not close the preview: only its close button and the image do.
    openAppDialog(buildPreview(context, source, nullptr), context, false);
}

QWidget *MediaThumbnail::buildPreview(QWidget *context, const MediaSource &source, QWidget *parent)
{
    const AppTheme &t = appTheme();
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("mediaPreview"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(16, 12, 16, 16);
    auto *header = new QHBoxLayout;
    QPointer<QWidget> ctx(context);
    // The context is held weakly, so pressing Download after it is gone does nothing.
    auto *download = kitIconButton(QStringLiteral("Download"), [ctx, source] {
        if (ctx)
            saveToDownloads(ctx, source);
    }, 22, content);
    download->setObjectName(QStringLiteral("download"));
    header->addWidget(download);
    header->addWidget(AppText::titleLarge(S::current().attachmentImage(), {}, content), 1);
    // The close button looks up the route that hosts the content and closes it.
    auto *close = new SvgIconButton(QStringLiteral("close"), [content] {
        if (auto *route = ModalRoute::of(content))
            route->close();
    }, content);
    close->setObjectName(QStringLiteral("close"));
    header->addWidget(close);
    v->addLayout(header);

    // At most 90 % of the window's width and 65 % of its height.
    const QWidget *window = context ? context->window() : nullptr;
    // Without a window, the size limits are taken from an assumed 800×600.
    const QSize win = window ? window->size() : QSize(800, 600);
    auto *holder = new TapToClose(content);
    holder->setObjectName(QStringLiteral("previewImage"));
    // For example, a 1000×800 window gives at most 900×520, and the minimum height is then
    // min(320, 520) = 320. A 400-high window lowers it to 260.
    holder->setMaximumSize(int(win.width() * 0.9), int(win.height() * 0.65));
    holder->setMinimumHeight(std::min(320, int(win.height() * 0.65)));
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The preview contains the whole image and uses the default placeholders.
    auto *image = new MediaSourceImage(source, cache(), true, {}, {}, holder);
    image->setRadius(12);
    // The image ignores the mouse, so a tap lands on TapToClose and closes the preview.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(image);
    v->addWidget(holder, 1);
    return content;
}

void MediaThumbnail::saveToDownloads(QWidget *context, const MediaSource &source)
{
    QPointer<QWidget> ctx(context);
    // Every failure is logged, but the error toast appears only while the context is still
    // visible.
    auto fail = [ctx](const QString &error) {
        qDebug().noquote() << "Error saving attachment: " + error;
        if (ctx && ctx->isVisible())
            KorvelToast::showErrorToast(ctx);
    };
    auto save = [ctx, fail](const QString &file) {
        // A context that has vanished or been hidden cancels the save silently, without the
        // failure path.
        if (!ctx || !ctx->isVisible())
            return;
        QCoro::connect(GlobalUtils::saveInDownloadFolderInWindows(file, ctx), ctx.data(),
                       [fail](const Result<QString> &saved) {
                           if (saved.isFailure())
                               fail(saved.failure().messages.join(QLatin1Char(' ')));
                       });
    };
    if (const auto *local = std::get_if<MediaSourceLocal>(&source)) {
        save(local->file);
    } else if (const auto *remote = std::get_if<MediaSourceRemote>(&source)) {
        // A remote image is fetched through the cache first and then saved. An unavailable source
        // matches neither branch and does nothing.
        QCoro::connect(cache()->getSingleFile(QUrl(remote->url)), context, [save, fail](const Result<QString> &file) {
            if (file.isOk())
                save(file.value());
            else
                fail(file.failure().messages.join(QLatin1Char(' ')));
        });
    }
}

} // namespace korvel
