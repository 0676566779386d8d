/*
 * Provides an image chooser and an image preview. PickImage shows a dashed empty frame, or, once a
 * file is set, the picture with edit and delete buttons, and reports each change through its
 * callback. Clicks on the frame are caught by an event filter and, like the edit button, go
 * through onPick, which asks the file selector channel for a file. rebuild then switches panels
 * and puts a file tile in place of the picture when the file is a document rather than a picture.
 * ImagePreview builds scrollable content for a network address, a local file or an asset and opens
 * it as a bottom sheet or dialog.
 */
#include "_zv_shared/image_picker/pick_image.h"

#include "_zv_shared/core/file_selection.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_zv_shared/image_picker/media_thumbnail.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "generated/l10n.h"
#include "platform/file_selector_channel.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

// Null until setFileSelector stores a channel; fileSelector passes this override, null or not, to
// FileSelection::selector.
platform::FileSelectorChannel *&selectorSlot()
{
    static platform::FileSelectorChannel *selector = nullptr;
    return selector;
}

platform::FileSelectorChannel *fileSelector() { return FileSelection::selector(selectorSlot()); }

// The empty frame: a green dashed rounded outline around its content.
class DashedFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(appTheme().colors().primaryColor, 1);
        // Dash lengths are in units of the pen width: with width 1 this gives 4-pixel dashes and
        // 2-pixel gaps.
        pen.setDashPattern({4, 2});
        p.setPen(pen);
        // The half-pixel inset keeps the 1-pixel line inside the widget instead of losing half of
        // it at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

CoverImageView::CoverImageView(QWidget *parent) : QWidget(parent) {}

void CoverImageView::setPixmap(const QPixmap &pixmap)
{
    _pixmap = pixmap;
    update();
}

void CoverImageView::paintEvent(QPaintEvent *)
{
    // A null pixmap paints nothing, which is also what a network preview shows while loading or
    // after a failed fetch.
    if (_pixmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    p.setClipPath(clip);
    // Without contain the picture covers the box and the rounded clip crops it. A 600×300 image in
    // a 300×180 view is scaled by max(0.5, 0.6) to 360×180 and placed at x = −30.
    const QSize scaled = _pixmap.size().scaled(size(), _contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    p.drawPixmap(target, _pixmap);
}

// Both panels are built up front; rebuild then shows only the one that matches whether an image is
// set.
PickImage::PickImage(std::optional<QString> initialImage, OnPicked onPicked, QString title, QWidget *parent)
    : QWidget(parent), _image(std::move(initialImage)), _onPicked(std::move(onPicked)), _title(std::move(title))
{
    const BaseTheme &c = appTheme().colors();
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    _frame = new DashedFrame(this);
    _frame->setObjectName(QStringLiteral("pickImageFrame"));
    _frame->setCursor(Qt::PointingHandCursor);
    auto *frameLayout = new QVBoxLayout(_frame);
    frameLayout->setContentsMargins(24, 24, 24, 24);
    frameLayout->setSpacing(16);
    auto *icon = kitIcon(QStringLiteral("GalleryAdd"), 30, c.primaryColor, _frame);
    frameLayout->addWidget(icon, 0, Qt::AlignHCenter);
    const TextStyle titleStyle = appTheme().textStyle(AppTextEnum::bodyLarge).withColor(c.primaryColor).withSize(16);
    AppTextOptions titleOptions;
    titleOptions.style = titleStyle;
    titleOptions.textAlign = Qt::AlignHCenter;
    auto *label = new AppText(_title, titleOptions, _frame);
    frameLayout->addWidget(label);
    _frame->installEventFilter(this);
    // Every widget inside the frame lets clicks through, so each click lands on _frame itself,
    // where eventFilter catches it.
    for (QWidget *child : _frame->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(_frame, 0, Qt::AlignHCenter);

    _filled = new QWidget(this);
    auto *filledLayout = new QVBoxLayout(_filled);
    filledLayout->setContentsMargins(0, 0, 0, 0);
    filledLayout->setSpacing(16);
    _imageView = new CoverImageView(_filled);
    _imageView->setFixedHeight(180);
    filledLayout->addWidget(_imageView);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    QColor greenGround = c.primaryColor;
    // Alpha 30 of 255 gives a faint tint of the primary and error colours behind the two buttons.
    greenGround.setAlpha(30);
    QColor redGround = c.errorColor;
    redGround.setAlpha(30);
    const TextStyle greenText = appTheme().textStyle(AppTextEnum::titleSmall).withColor(c.primaryColor);
    const TextStyle redText = greenText.withColor(c.errorColor);
    AppButtonOptions editOptions;
    editOptions.backgroundColor = greenGround;
    editOptions.textStyle = greenText;
    AppButtonOptions deleteOptions;
    deleteOptions.backgroundColor = redGround;
    deleteOptions.textStyle = redText;
    _edit = new AppButton([this] { onPick(); }, S::current().editImage(), editOptions, _filled);
    _delete = new AppButton([this] { onDelete(); }, S::current().deleteImage(), deleteOptions, _filled);
    _edit->setFixedHeight(40);
    _delete->setFixedHeight(40);
    buttons->addWidget(_edit, 1);
    buttons->addWidget(_delete, 1);
    filledLayout->addLayout(buttons);
    stack->addWidget(_filled);
    rebuild();
}

QStringList PickImage::imageExtensions()
{
    // The chooser offers only these picture types, but an initial image that is a document is
    // still handled by rebuild.
    return {"jpg", "jpeg", "png", "bmp", "webp", "gif", "tif", "tiff", "apng"};
}

void PickImage::setFileSelector(platform::FileSelectorChannel *selector) { selectorSlot() = selector; }

bool PickImage::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left release still inside the frame starts a pick, and that event is consumed; every
    // other event passes on.
    if (watched == _frame && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && _frame->rect().contains(me->position().toPoint())) {
            onPick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PickImage::rebuild()
{
    // The frame and the filled panel never show together. The previous file tile is deleted on
    // every call, so repeated rebuilds never stack tiles.
    _frame->setVisible(!_image);
    _filled->setVisible(bool(_image));
    delete _fileTile;
    _fileTile = nullptr;
    if (!_image)
        return;
    // A document loads as a null pixmap, which together with the file and content checks below
    // selects the tile and hides the image view.
    const QPixmap picture(*_image);
    _imageView->setPixmap(picture);
    // A chosen document that is not a picture (an invoice's PDF) shows as a file tile.
    const bool document = picture.isNull() && QFileInfo(*_image).isFile() && !AttachmentViewer::isImageFile(*_image);
    _imageView->setVisible(!document);
    if (document) {
        _fileTile = new AttachmentFileTile(*_image, _filled);
        _fileTile->setFixedHeight(180);
        // Index 0 of the filled panel's vertical layout puts the tile above the buttons, where the
        // hidden image view would be.
        static_cast<QVBoxLayout *>(_filled->layout())->insertWidget(0, _fileTile);
        _fileTile->show();
    }
}

void PickImage::onPick()
{
    // Without a selector a click does nothing.
    platform::FileSelectorChannel *selector = fileSelector();
    if (!selector)
        return;
    // The QPointer is checked after the chooser returns, so nothing touches this widget if it was
    // destroyed during the call.
    QPointer<PickImage> self(this);
    const std::optional<QString> file =
        selector->openFile(_title, {{QStringLiteral("Images"), imageExtensions()}});
    // A cancelled chooser changes nothing and reports nothing.
    if (!self || !file)
        return;
    _image = *file;
    rebuild();
    // The callback receives the new path; onDelete reports std::nullopt through the same callback.
    if (_onPicked)
        _onPicked(_image);
}

void PickImage::onDelete()
{
    _image.reset();
    rebuild();
    if (_onPicked)
        _onPicked(std::nullopt);
}

// Always a 300×300 contained view centred in a resizable scroll area; the path only decides how
// the pixmap is obtained. The "source" property records which branch ran, and a network load also
// sets "loaded".
QWidget *ImagePreview::buildContent(const QString &path, bool isFile, QWidget *parent)
{
    auto *scroll = new AppScrollArea(parent);
    scroll->setObjectName(QStringLiteral("imagePreview"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    auto *v = new QVBoxLayout(inner);
    auto *view = new CoverImageView(inner);
    view->setObjectName(QStringLiteral("previewImage"));
    view->setContain(true);
    view->setFixedSize(300, 300);
    v->addWidget(view, 0, Qt::AlignCenter);
    scroll->setWidget(inner);

    if (isNetworkPath(path)) {
        // An address is always fetched, whatever isFile says.
        view->setProperty("source", QStringLiteral("network"));
        // The network manager is parented to the view, so it and its reply go away with the
        // preview.
        auto *nam = new QNetworkAccessManager(view);
        QNetworkReply *reply = nam->get(QNetworkRequest(QUrl(path)));
        // The reply is released in every outcome. A failed request leaves a null pixmap and loaded
        // set to false, so the view stays blank.
        QObject::connect(reply, &QNetworkReply::finished, view, [view, reply] {
            reply->deleteLater();
            QPixmap pm;
            if (reply->error() == QNetworkReply::NoError)
                pm.loadFromData(reply->readAll());
            view->setPixmap(pm);
            view->setProperty("loaded", !pm.isNull());
        });
    } else if (isFile) {
        view->setProperty("source", QStringLiteral("file"));
        view->setPixmap(QPixmap(path));
    } else {
        view->setProperty("source", QStringLiteral("asset"));
        // Asset names are resolved through KitAssets::path. An SVG is rendered at 300×300 with a
        // default QColor, and any other asset is loaded as an ordinary pixmap.
        const QString file = KitAssets::path(path);
        if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
            view->setPixmap(KitAssets::renderSvg(file, QSize(300, 300), QColor()));
        else
            view->setPixmap(QPixmap(file));
    }
    return scroll;
}

void ImagePreview::show(QWidget *context, const QString &path, bool isFile)
{
    // The builder copies path and isFile and builds the content with whatever parent the bottom
    // sheet or dialog supplies.
    openBottomSheetOrDialog(context, [path, isFile](QWidget *parent) { return buildContent(path, isFile, parent); });
}

} // namespace korvel
