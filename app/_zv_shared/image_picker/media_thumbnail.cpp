/*
 * Turns an attachment's media source into widgets. MediaSourceImage shows a local file directly or
 * fetches a remote address through a FileCacheManager, then settles into one state (loading,
 * loaded, error, unavailable or file). It paints the pixmap itself and hosts a child overlay for
 * the other states. MediaThumbnail wraps one such image in a fixed square or circle, and a left
 * release hands its source to showPreview. showPreview either passes a non-picture local file to
 * AttachmentViewer or opens a dialog built by buildPreview around a zoomable MediaSourceImage. The
 * cache and the file opener sit in process-wide slots that setCache and setOpener override.
 */
#include "_zv_shared/image_picker/media_thumbnail.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <QFileInfo>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QShortcut>
#include <QUrl>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "cache/file_cache_manager.h"
#include "_zv_shared/core/global_utils.h"
#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "generated/l10n.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

// A function-local static, so the override stored by setCache lasts for the process; while it is
// null, cache() falls back to the global media cache.
FileCacheManager *&cacheSlot()
{
    static FileCacheManager *cache = nullptr;
    return cache;
}

// Only the MediaSourceUnavailable alternative counts here; local and remote sources count as
// available even if they later fail to load.
bool isUnavailable(const MediaSource &s) { return std::holds_alternative<MediaSourceUnavailable>(s); }

// The placeholder of the error and unavailable states: a box in the highest surface colour with an
// icon in the outline colour.
QWidget *placeholder(const QString &icon, QWidget *parent)
{
    const BaseTheme &c = appTheme().colors();
    auto *box = new QWidget(parent);
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    // Falls back to surfaceColor when the theme leaves surfaceVariantColor invalid; the icon's
    // colour falls back the same way to the primary text colour.
    p.setColor(QPalette::Window, c.surfaceVariantColor.isValid() ? c.surfaceVariantColor : c.surfaceColor);
    box->setPalette(p);
    auto *l = new QHBoxLayout(box);
    auto *i = new SvgIcon(icon, 28, c.borderColor.isValid() ? c.borderColor : c.textPrimaryColor, false, box);
    // The icon name doubles as the object name, so a broken_image placeholder and a cloud_off
    // placeholder can be told apart by name.
    i->setObjectName(icon);
    l->addWidget(i, 0, Qt::AlignCenter);
    return box;
}

// Empty by default; once setOpener stores a function, open() hands files to it instead of the
// host's downloads channel.
std::function<bool(const QString &)> &openerSlot()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

// A drag shorter than this is still a tap.
constexpr qreal tapSlop = 6;

} // namespace

// ---- attachments that are not pictures ----

bool AttachmentViewer::isImageFile(const QString &file)
{
    // Decides by the file's bytes rather than its suffix, so a PNG saved under another extension
    // still counts as a picture; a missing file cannot be read and gives false.
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

// Only the suffix, matched case-insensitively ("Report.PDF" passes), and the file's attributes are
// checked here: it must be an existing regular file without the executable flag.
bool AttachmentViewer::canOpen(const QString &file)
{
    static const QStringList documents = {"pdf", "csv", "txt", "png", "jpg", "jpeg", "webp", "gif", "heic", "bmp",
                                          "tif", "tiff", "doc", "docx", "xls", "xlsx", "odt", "ods", "rtf"};
    const QFileInfo info(file);
    return info.isFile() && !info.isExecutable() && documents.contains(info.suffix().toLower());
}

bool AttachmentViewer::open(const QString &file)
{
    if (!canOpen(file)) {
        qDebug().noquote() << "Attachment not opened (not a document type): " + file;
        return false;
    }
    // The opener or host always receives an absolute path, so a relative name is resolved against
    // the current directory first.
    const QString path = QFileInfo(file).absoluteFilePath();
    // An opener set through setOpener takes precedence; otherwise the host's downloads channel is
    // used, and with no host the call reports false.
    if (openerSlot())
        return openerSlot()(path);
    if (auto *host = platform::HostServices::current())
        return host->downloads().openFile(path);
    return false;
}

void AttachmentViewer::setOpener(std::function<bool(const QString &)> opener) { openerSlot() = std::move(opener); }

AttachmentFileTile::AttachmentFileTile(QString file, QWidget *parent) : QWidget(parent), _file(std::move(file))
{
    setObjectName(QStringLiteral("attachmentFileTile"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QFileInfo(_file).fileName());
}

// QFileInfo takes the part after the last dot, so "invoice.final.pdf" gives "PDF" and a name
// without a dot gives an empty string.
QString AttachmentFileTile::typeText() const { return QFileInfo(_file).suffix().toUpper(); }

// Below 80 pixels wide or 90 high only the icon is drawn, so a 35-pixel thumbnail shows just the
// document glyph.
bool AttachmentFileTile::showsTexts() const { return height() >= 90 && width() >= 80; }

void AttachmentFileTile::paintEvent(QPaintEvent *)
{
    // Drawn rather than laid out: the same tile serves a 35-pixel circle and a large square.
    const AppTheme &t = appTheme();
    const BaseTheme &c = t.colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.surfaceVariantColor.isValid() ? c.surfaceVariantColor : c.surfaceColor);
    // The icon is 28 pixels unless the tile minus 8 is smaller, and never below 12. A 35-pixel
    // tile gives min(28, 27, 27) = 27; a 15-pixel tile gives max(12, 7) = 12.
    const int icon = std::max(12, std::min({28, width() - 8, height() - 8}));
    const bool texts = showsTexts();
    const QFont typeFont = t.textStyle(AppTextEnum::titleSmall).font(t.appFont());
    const QFont nameFont = t.textStyle(AppTextEnum::bodySmall).font(t.appFont());
    const int typeH = QFontMetrics(typeFont).height(), nameH = QFontMetrics(nameFont).height();
    // The icon and both text rows are centred as one block. With a 120-high tile, a 28 icon, a
    // 20-pixel type line and a 16-pixel name line, total = 28+4+20+2+16 = 70, so y starts at 25.
    const int total = icon + (texts ? 4 + typeH + 2 + nameH : 0);
    int y = (height() - total) / 2;
    const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("document")), QSize(icon, icon),
                                            c.primaryColor, devicePixelRatioF());
    p.drawPixmap((width() - icon) / 2, y, pm);
    if (!texts)
        return;
    y += icon + 4;
    p.setFont(typeFont);
    p.setPen(c.primaryColor);
    p.drawText(QRect(4, y, width() - 8, typeH), Qt::AlignCenter, typeText());
    y += typeH + 2;
    p.setFont(nameFont);
    p.setPen(t.textStyle(AppTextEnum::bodySmall).color.isValid() ? t.textStyle(AppTextEnum::bodySmall).color : c.textPrimaryColor);
    // The name keeps its own order in a right-to-left page.
    const QString name = QFontMetrics(nameFont).elidedText(QFileInfo(_file).fileName(), Qt::ElideMiddle, width() - 12);
    // The name was elided in the middle to the tile's width minus 12, so both its start and its
    // suffix stay visible.
    p.drawText(QRect(6, y, width() - 12, nameH), Qt::AlignCenter, QChar(0x2068) + name + QChar(0x2069));
}

void AttachmentFileTile::mouseReleaseEvent(QMouseEvent *e)
{
    // Opens only if the release is still inside the tile, so pressing and then dragging off
    // cancels.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        AttachmentViewer::open(_file);
}

// The source is resolved once here. A local file is decoded synchronously, a remote address starts
// in loading and waits for the cache, and any other source is unavailable. A remote source with no
// cache goes straight to error.
MediaSourceImage::MediaSourceImage(MediaSource source, FileCacheManager *cache, bool contain, ViewFactory errorView,
                                   ViewFactory unavailableView, QWidget *parent)
    : QWidget(parent), _source(std::move(source)), _contain(contain), _errorView(std::move(errorView)),
      _unavailableView(std::move(unavailableView))
{
    if (const auto *local = std::get_if<MediaSourceLocal>(&_source)) {
        showFile(local->file);
    } else if (const auto *remote = std::get_if<MediaSourceRemote>(&_source)) {
        showState(State::loading);
        if (!cache) {
            showState(State::error);
            return;
        }
        // The QPointer lets the callback see whether the widget was destroyed before the cache
        // replied; in that case the reply is dropped.
        QPointer<MediaSourceImage> self(this);
        QCoro::connect(cache->getSingleFile(QUrl(remote->url)), this, [self](const Result<QString> &file) {
            if (!self)
                return;
            if (file.isOk())
                self->showFile(file.value());
            else
                self->showState(State::error);
        });
    } else {
        showState(State::unavailable);
    }
}

void MediaSourceImage::showFile(const QString &file)
{
    // Decoding runs synchronously. For a remote source it runs inside the cache callback, once the
    // cache has returned a local path.
    QPixmap pm(file);
    if (pm.isNull()) {
        // A document that is not a picture is a file tile; a picture that cannot be decoded is
        // the error state.
        if (QFileInfo(file).isFile() && !AttachmentViewer::isImageFile(file)) {
            _file = file;
            showState(State::file);
        } else {
            showState(State::error);
        }
        return;
    }
    // _file is kept for loaded pictures too, not only in the file state.
    _file = file;
    _pixmap = pm;
    showState(State::loaded);
}

// Each call deletes the previous overlay before building the next, so at most one child overlay
// exists. The loading and loaded states have no overlay and are drawn by paintEvent.
void MediaSourceImage::showState(State state)
{
    _state = state;
    delete _stateView;
    _stateView = nullptr;
    // A factory supplied by the caller replaces the default placeholder; MediaThumbnail passes one
    // that returns an empty widget.
    if (state == State::error)
        _stateView = _errorView ? _errorView(this) : placeholder(QStringLiteral("broken_image"), this);
    else if (state == State::unavailable)
        _stateView = _unavailableView ? _unavailableView(this) : placeholder(QStringLiteral("cloud_off"), this);
    else if (state == State::file)
        _stateView = new AttachmentFileTile(_file, this);
    if (_stateView) {
        _stateView->setGeometry(rect());
        // Mouse events pass through the overlay to this widget. A file tile here therefore never
        // gets its own release and is opened through tapped() in the preview instead.
        _stateView->setAttribute(Qt::WA_TransparentForMouseEvents);
        _stateView->show();
    }
    update();
    // Emitted on every call, even when the state repeats.
    emit stateChanged(state);
}

void MediaSourceImage::setZoomable(bool zoomable)
{
    _zoomable = zoomable;
    if (zoomable) {
        grabGesture(Qt::PinchGesture);
        setCursor(Qt::OpenHandCursor);
    } else {
        ungrabGesture(Qt::PinchGesture);
        unsetCursor();
        // Turning zoom off resets scale and offset, so the picture returns to its fitted
        // placement.
        _scale = 1;
        _offset = {};
        update();
    }
}

void MediaSourceImage::zoomBy(qreal factor, QPointF around)
{
    // The scale is clamped to [0.8, 2.5]. If the clamped value equals the current one, as when
    // wheeling further in at 2.5, nothing moves and no repaint happens.
    const qreal next = std::clamp(_scale * factor, minScale, maxScale);
    if (qFuzzyCompare(next, _scale))
        return;
    // Keep the picture point under the pointer where it is: p = c + o + s * (q - c).
    const QPointF centre = QRectF(rect()).center();
    // q is the pointer's position in unscaled picture coordinates, relative to the centre. In a
    // 200×200 box (centre 100,100) with offset 0, scale 1 and the pointer at (150,100), q =
    // (50,0). Zooming by 2 gives offset = (50,0) − (100,0) = (−50,0), and 100 − 50 + 2·50 = 150
    // keeps that point under the pointer.
    const QPointF q = (around - centre - _offset) / _scale;
    _scale = next;
    _offset = around - centre - q * _scale;
    clampOffset();
    update();
}

void MediaSourceImage::clampOffset()
{
    // The picture may be moved until its middle reaches the box's edge, never out of sight.
    const qreal w = width() * _scale / 2, h = height() * _scale / 2;
    // The limits grow with the scale: a 200-wide box allows x offsets in [−100, 100] at scale 1
    // and [−200, 200] at scale 2.
    _offset.setX(std::clamp(_offset.x(), -w, w));
    _offset.setY(std::clamp(_offset.y(), -h, h));
}

bool MediaSourceImage::event(QEvent *e)
{
    if (_zoomable && e->type() == QEvent::Gesture) {
        // Pinch gestures only arrive after grabGesture in setZoomable. Their centre is in global
        // coordinates, so it is mapped to this widget before zooming.
        auto *g = static_cast<QGestureEvent *>(e);
        if (auto *pinch = static_cast<QPinchGesture *>(g->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            // The pinch is accepted and consumed even when its scale did not change, so it never
            // reaches the parent.
            g->accept(pinch);
            return true;
        }
    }
    if (_zoomable && e->type() == QEvent::NativeGesture) {
        // A touchpad pinch.
        auto *n = static_cast<QNativeGestureEvent *>(e);
        if (n->gestureType() == Qt::ZoomNativeGesture) {
            // The native zoom value is a small delta around 0, so 1 + value turns it into the
            // multiplying factor that zoomBy expects.
            zoomBy(1 + n->value(), n->position());
            return true;
        }
    }
    return QWidget::event(e);
}

void MediaSourceImage::wheelEvent(QWheelEvent *e)
{
    // An ignored wheel event goes on to the parent, so a thumbnail without zoom, or a picture
    // still loading, lets the surrounding view scroll.
    if (!_zoomable || _state != State::loaded) {
        e->ignore();
        return;
    }
    // One notch (120) zooms by 10 %.
    const qreal notches = e->angleDelta().y() / 120.0;
    if (notches != 0)
        zoomBy(std::pow(1.1, notches), e->position());
    e->accept();
}

void MediaSourceImage::mousePressEvent(QMouseEvent *e)
{
    if (!_zoomable || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // A set _pressAt marks a press in progress for the move and release handlers; only the left
    // button sets it.
    _pressAt = e->position();
    _lastDrag = e->position();
    _dragged = false;
    e->accept();
}

void MediaSourceImage::mouseMoveEvent(QMouseEvent *e)
{
    if (!_zoomable || !_pressAt) {
        e->ignore();
        return;
    }
    // Until a drag starts, movement under 6 pixels of |dx|+|dy| is ignored, so a shaky tap still
    // counts as a tap.
    if (!_dragged && (e->position() - *_pressAt).manhattanLength() < tapSlop)
        return;
    if (!_dragged)
        setCursor(Qt::ClosedHandCursor);
    _dragged = true;
    // The first pan step runs from the press point, because _lastDrag still holds it, so no
    // movement is lost to the slop. The raw pointer delta is added without dividing by the scale,
    // because paintEvent applies the offset before scaling.
    _offset += e->position() - _lastDrag;
    _lastDrag = e->position();
    clampOffset();
    update();
}

void MediaSourceImage::mouseReleaseEvent(QMouseEvent *e)
{
    if (!_zoomable || !_pressAt || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // A release counts as a tap only if no move crossed the slop; the cursor goes back to the open
    // hand either way.
    const bool tap = !_dragged;
    _pressAt.reset();
    _dragged = false;
    setCursor(Qt::OpenHandCursor);
    if (tap)
        emit tapped();
}

void MediaSourceImage::resizeEvent(QResizeEvent *)
{
    // The overlay follows the new size, and the offset is clamped again because its limits depend
    // on width and height.
    if (_stateView)
        _stateView->setGeometry(rect());
    clampOffset();
}

void MediaSourceImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    p.setClipPath(clip);
    // Loading paints a flat surface fill. The error, unavailable and file states paint nothing
    // here and rely on their overlay.
    if (_state == State::loading) {
        const BaseTheme &c = appTheme().colors();
        p.fillRect(rect(), c.surfaceVariantColor.isValid() ? c.surfaceVariantColor : c.surfaceColor);
        return;
    }
    if (_state != State::loaded)
        return;
    // Contained, the whole picture fits inside the box; otherwise it covers the box and the clip
    // crops it. A 400×200 picture in a 100×100 box becomes 100×50 when contained and 200×100 when
    // covering.
    const QSize scaled =
        _pixmap.size().scaled(size(), _contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    // Zoom and pan act around the box's centre.
    const QPointF centre = QRectF(rect()).center();
    // Together the three transforms map a point x to centre + offset + scale·(x − centre), the
    // formula that zoomBy inverts.
    p.translate(centre + _offset);
    p.scale(_scale, _scale);
    p.translate(-centre);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    // The corners of the picture itself are rounded too when it is fitted inside the box.
    QPainterPath picture;
    picture.addRoundedRect(QRectF(target).intersected(QRectF(rect())), _radius, _radius);
    p.setClipPath(picture, Qt::IntersectClip);
    p.drawPixmap(target, _pixmap);
}

// ---- thumbnail ----

void MediaThumbnail::setCache(FileCacheManager *cache) { cacheSlot() = cache; }

FileCacheManager *MediaThumbnail::cache()
{
    // A cache set through setCache wins; otherwise the application's global media cache manager is
    // used.
    return cacheSlot() ? cacheSlot() : &KorvelGlobal::mediaCacheManager();
}

// Builds the image only when a row was given, since _source is empty just in that case. The child
// covers the whole square and ignores the mouse, so releases reach this widget. Its radius is half
// the edge for a circle (17.5 for the default 35) and 8 otherwise.
MediaThumbnail::MediaThumbnail(std::optional<MediaModel> media, int edge, bool circular, QWidget *parent)
    : QWidget(parent), _circular(circular)
{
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
    _image->setRadius(circular ? edge / 2.0 : 8);
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An unavailable source gets no pointing cursor, and mouseReleaseEvent opens nothing for it.
    if (!isUnavailable(*_source))
        setCursor(Qt::PointingHandCursor);
}

// Paints nothing itself; the child MediaSourceImage draws the whole square.
void MediaThumbnail::paintEvent(QPaintEvent *) {}

void MediaThumbnail::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !_source || isUnavailable(*_source))
        return;
    showPreview(this, *_source);
}

void MediaThumbnail::openPreview(QWidget *context, const std::optional<MediaModel> &media)
{
    if (!media || !context)
        return;
    const MediaSource source = MediaModelSourceX::toMediaSource(*media);
    // A hidden context is refused, so no preview opens from a page that is not on screen.
    if (isUnavailable(source) || !context->isVisible())
        return;
    showPreview(context, source);
}

void MediaThumbnail::showPreview(QWidget *context, const MediaSource &source)
{
    // A local document that is not a picture goes straight to the desktop's viewer.
    if (const auto *local = std::get_if<MediaSourceLocal>(&source);
        local && QFileInfo(local->file).isFile() && !AttachmentViewer::isImageFile(local->file)) {
        AttachmentViewer::open(local->file);
        return;
    }
    // A tap outside does not close the preview: only its close button, the image and Escape do.
    const QWidget *window = context ? context->window() : nullptr;
    // The dialog is 60 % of the context window's width, e.g. 720 for a 1200-wide window, or 600
    // when there is no window.
    const int width = window ? int(window->width() * 0.6) : 600;
    QWidget *content = buildPreview(context, source, nullptr);
    openAppDialog(content, context, false, width);
    // Focus moves into the content after the dialog opens, so the Escape shortcut, which is
    // limited to the content and its children, works at once.
    content->setFocus(Qt::OtherFocusReason);
}

QWidget *MediaThumbnail::buildPreview(QWidget *context, const MediaSource &source, QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("mediaPreview"));
    content->setFocusPolicy(Qt::StrongFocus);
    // The enclosing ModalRoute is looked up only when the route is closed, so this works in
    // whichever dialog holds the content and does nothing outside one.
    auto closeRoute = [content] {
        if (auto *route = ModalRoute::of(content))
            route->close();
    };
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), content);
    // Escape fires only while focus is inside this content.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, content, closeRoute);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(16, 12, 16, 16);
    auto *header = new QHBoxLayout;
    QPointer<QWidget> ctx(context);
    // The button keeps a copy of the source and a QPointer to the context, so a click after the
    // context is destroyed does nothing.
    auto *download = kitIconButton(QStringLiteral("Download"), [ctx, source] {
        if (ctx)
            saveToDownloads(ctx, source);
    }, 22, content);
    download->setObjectName(QStringLiteral("download"));
    header->addWidget(download);
    header->addWidget(AppText::titleLarge(S::current().attachmentImage(), {}, content), 1);
    auto *close = new SvgIconButton(QStringLiteral("close"), closeRoute, content);
    close->setObjectName(QStringLiteral("close"));
    header->addWidget(close);
    v->addLayout(header);

    // At most 90 % of the window's width and 65 % of its height.
    const QWidget *window = context ? context->window() : nullptr;
    // Without a context window the sizes come from 800×600: the holder is at most 720×390 and at
    // least 320 high.
    const QSize win = window ? window->size() : QSize(800, 600);
    auto *holder = new QWidget(content);
    holder->setMaximumSize(int(win.width() * 0.9), int(win.height() * 0.65));
    // The minimum is 320 unless 65 % of the window is less: a 400-high window gives 260.
    holder->setMinimumHeight(std::min(320, int(win.height() * 0.65)));
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // contain is true so the whole picture is visible; the empty factories leave the default error
    // and unavailable placeholders in place.
    auto *image = new MediaSourceImage(source, cache(), true, {}, {}, holder);
    image->setObjectName(QStringLiteral("previewImage"));
    image->setRadius(12);
    image->setZoomable(true);
    // A tap on the picture closes the preview; on a document fetched from the server, it opens it.
    QObject::connect(image, &MediaSourceImage::tapped, content, [image, closeRoute] {
        if (image->state() == MediaSourceImage::State::file)
            AttachmentViewer::open(image->file());
        else
            closeRoute();
    });
    auto *hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(image);
    v->addWidget(holder, 1);
    return content;
}

void MediaThumbnail::saveToDownloads(QWidget *context, const MediaSource &source)
{
    QPointer<QWidget> ctx(context);
    // Both lambdas hold the context through a QPointer. A destroyed or hidden context skips the
    // save and the toast, but a failure is still logged.
    auto fail = [ctx](const QString &error) {
        qDebug().noquote() << "Error saving attachment: " + error;
        if (ctx && ctx->isVisible())
            KorvelToast::showErrorToast(ctx);
    };
    auto save = [ctx, fail](const QString &file) {
        if (!ctx || !ctx->isVisible())
            return;
        // The save's result is delivered to the context, and only failures are reported; a
        // successful save shows nothing.
        QCoro::connect(GlobalUtils::saveInDownloadFolderInWindows(file, ctx), ctx.data(),
                       [fail](const Result<QString> &saved) {
                           if (saved.isFailure())
                               fail(saved.failure().messages.join(QLatin1Char(' ')));
                       });
    };
    // An unavailable source matches neither branch, so nothing is saved or reported.
    if (const auto *local = std::get_if<MediaSourceLocal>(&source)) {
        save(local->file);
    } else if (const auto *remote = std::get_if<MediaSourceRemote>(&source)) {
        // A remote file is fetched through the cache first, with the context as receiver; the
        // cached local path is then saved like a local one.
        QCoro::connect(cache()->getSingleFile(QUrl(remote->url)), context, [save, fail](const Result<QString> &file) {
            if (file.isOk())
                save(file.value());
            else
                fail(file.failure().messages.join(QLatin1Char(' ')));
        });
    }
}

} // namespace korvel
