/*
 * Counts running blocking operations and mirrors that count on screen. LoadingController is a
 * process-wide singleton whose show and hide move the count and emit countChanged. Each
 * LoadingWidget listens and keeps one LoadingLayer per counted operation over its host, all
 * showing the controller's latest text. OverlayLoadingWidget is independent of the controller: on
 * show and on resize it captures and blurs the host content behind it, then paints that under a
 * translucent veil with a ring and a label. Both widgets follow their parent's size through an
 * event filter on it.
 */
#include "_zv_shared/widgets/loading_controller.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "generated/l10n.h"

namespace korvel {

LoadingController &LoadingController::instance()
{
    // Allocated once and never deleted, so the references LoadingWidgets hold stay valid until the
    // process exits.
    static LoadingController *c = new LoadingController();
    return *c;
}

QString LoadingController::defaultText()
{
    return S::current().nowBackingUp();
}

void LoadingController::show(const std::optional<QString> &text)
{
    // Each call overwrites the text, even with nullopt, so the last caller's text shows in every
    // box; hide does not restore an earlier one.
    _text = text;
    ++_count;
    emit countChanged(_count);
}

void LoadingController::hide()
{
    // Unbalanced hide calls cannot push the count below 0.
    if (_count <= 0)
        return;
    --_count;
    emit countChanged(_count);
}

QString LoadingController::displayText() const
{
    // The default is built on each call, so it follows the current UI language.
    return _text.value_or(defaultText());
}

namespace {

// One operation's layer: black at 38 % over everything, taking all pointer input, with the
// 120 by 120 loading box in its centre.
class LoadingLayer : public QWidget {
public:
    LoadingLayer(QWidget *parent, const QString &text) : QWidget(parent)
    {
        setObjectName(QStringLiteral("loadingLayer"));
        auto *outer = new QVBoxLayout(this);
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("loadingBox"));
        box->setFixedSize(120, 120);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(10, 10, 10, 10);
        col->addStretch(1);
        col->addWidget(new AppProgressRing(35, 3), 0, Qt::AlignHCenter);
        col->addStretch(1);
        AppText::Options o;
        o.type = AppTextEnum::titleSmall;
        o.textAlign = Qt::AlignHCenter;
        o.maxLines = 2;
        _text = new AppText(text, o);
        col->addWidget(_text);
        col->addStretch(1);
        outer->addWidget(box, 0, Qt::AlignCenter);
        _box = box;
        // The box has no paint code of its own; this layer paints the box's rounded background by
        // filtering its paint events.
        box->installEventFilter(this);
    }
    AppText *text() const { return _text; }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // This runs before the box handles the event, and the box's children paint afterwards,
        // over this background.
        if (watched == _box && event->type() == QEvent::Paint) {
            QPainter p(_box);
            p.setRenderHint(QPainter::Antialiasing);
            QColor c = appTheme().colors().surfaceColor;
            // Alpha 150 of 255 leaves the surface colour about 59 % opaque.
            c.setAlpha(150);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(_box->rect(), 10, 10);
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // 97 of 255 is the 38 % black.
        p.fillRect(rect(), QColor(0, 0, 0, 97));
    }
    // Accepting presses, releases and wheel turns stops them at the layer, so the widgets beneath
    // cannot be used.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }

private:
    AppText *_text;
    QWidget *_box;
};

} // namespace

LoadingWidget::LoadingWidget(QWidget *host, LoadingController &controller)
    : QWidget(host), _controller(controller)
{
    setObjectName(QStringLiteral("loadingWidget"));
    // Starts transparent so an idle widget passes clicks through; sync switches this by count.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    host->installEventFilter(this);
    setGeometry(host->rect());
    connect(&controller, &LoadingController::countChanged, this, &LoadingWidget::sync);
    // Catches up with operations already running when the widget is created.
    sync(controller.count());
}

void LoadingWidget::sync(int count)
{
    // Layers are removed from the end of the list and added at its end. Example: a count going
    // from 3 to 1 deletes two layers, and from 0 to 2 creates two.
    while (_boxes.size() > count)
        delete _boxes.takeLast();
    while (_boxes.size() < count) {
        auto *layer = new LoadingLayer(this, _controller.displayText());
        layer->setGeometry(rect());
        layer->show();
        _boxes << layer;
    }
    // Every box shows the controller's current text.
    for (QWidget *b : _boxes)
        static_cast<LoadingLayer *>(b)->text()->setText(_controller.displayText());
    // At count 0 the widget is hidden and lets input through. Above 0 it takes input and is raised
    // over its siblings.
    setAttribute(Qt::WA_TransparentForMouseEvents, count == 0);
    setVisible(count > 0);
    if (count > 0)
        raise();
}

bool LoadingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        for (QWidget *b : _boxes)
            b->setGeometry(rect());
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !_boxes.isEmpty()) {
        raise();
    }
    return false;
}

OverlayLoadingWidget::OverlayLoadingWidget(const QString &text, std::optional<double> progress, QWidget *parent)
    : QWidget(parent), _text(text)
{
    setObjectName(QStringLiteral("overlayLoading"));
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    _ring = new AppProgressRing(48, 4);
    _ring->setTrackColor(appTheme().colors().borderColor);
    _ring->setColor(appTheme().colors().greenSwatch.main);
    _ring->setProgress(progress);
    col->addWidget(_ring, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    AppText::Options o;
    // Starts from titleMedium but forces 16 px and weight 500.
    TextStyle s = appTheme().textStyle(AppTextEnum::titleMedium);
    s.pixelSize = 16;
    s.weight = 500;
    o.style = s;
    o.textAlign = Qt::AlignHCenter;
    auto *label = new AppText(displayText(), o);
    _label = label;
    col->addWidget(label, 0, Qt::AlignHCenter);
    col->addStretch(1);
    // Without a parent there is nothing to cover or follow, and geometry is left to the caller.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

QString OverlayLoadingWidget::defaultText()
{
    return S::current().nowLoading();
}

QString OverlayLoadingWidget::displayText() const
{
    return _text.isEmpty() ? defaultText() : _text;
}

void OverlayLoadingWidget::setProgress(std::optional<double> progress)
{
    _ring->setProgress(progress);
}

void OverlayLoadingWidget::setText(const QString &text)
{
    _text = text;
    // _label is held as a QWidget but was made as an AppText in the constructor.
    static_cast<AppText *>(_label)->setText(displayText());
}

void OverlayLoadingWidget::captureBackdrop()
{
    QWidget *host = parentWidget();
    if (!host || size().isEmpty())
        return;
    // Render what lies behind (this overlay paints nothing while it is captured), then blur it.
    _capturing = true;
    // The pixmap is sized in device pixels and given the ratio, so the capture stays sharp on
    // high-density screens.
    QPixmap behind(size() * devicePixelRatioF());
    behind.setDevicePixelRatio(devicePixelRatioF());
    behind.fill(Qt::transparent);
    // The ring and text are captured too; blurred, they lie exactly under their sharp copies.
    host->render(&behind, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    _capturing = false;
    // The blur is done by rendering the pixmap through a QGraphicsBlurEffect in a temporary scene.
    // The scene owns the item and the item owns the effect.
    QGraphicsScene scene;
    auto *item = scene.addPixmap(behind);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(9); // a Gaussian of about 4.5 in both directions
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    _backdrop = QPixmap(behind.size());
    _backdrop.setDevicePixelRatio(devicePixelRatioF());
    _backdrop.fill(Qt::transparent);
    QPainter p(&_backdrop);
    // The source is the whole pixmap in device pixels and the target is the logical size, which
    // under the ratio covers the same device pixels.
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size())), QRectF(QPointF(0, 0), QSizeF(behind.size())));
}

void OverlayLoadingWidget::paintEvent(QPaintEvent *)
{
    if (_capturing)
        return;
    QPainter p(this);
    // A paint can come before any capture; then only the veil is drawn.
    if (!_backdrop.isNull())
        p.drawPixmap(0, 0, _backdrop);
    QColor veil = appTheme().colors().backgroundColor;
    // Alpha 60 of 255 washes the blurred backdrop lightly in the theme background.
    veil.setAlpha(60);
    p.fillRect(rect(), veil);
}

void OverlayLoadingWidget::showEvent(QShowEvent *)
{
    // Captured on each show, so the backdrop matches the screen at that moment.
    captureBackdrop();
}

void OverlayLoadingWidget::resizeEvent(QResizeEvent *)
{
    // A hidden overlay skips the capture; showEvent takes one when it appears.
    if (isVisible())
        captureBackdrop();
}

bool OverlayLoadingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

} // namespace korvel
