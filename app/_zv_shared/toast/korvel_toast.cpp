/*
 * Shows short notices over a window and logs each one before it appears. The public show functions
 * log the kind word and message, then show() picks a window, builds a ToastWidget as its child and
 * hands it to that window's single ToastHost, which stacks the toasts from the top and re-stacks
 * them on each window resize and each closed signal. Each ToastWidget fades in, runs a countdown
 * that drives its bottom bar and ends in dismiss, which fades out, emits closed and deletes the
 * widget.
 */
#include "_zv_shared/toast/korvel_toast.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "_zv_shared/widgets/kit_assets.h"
#include "global/korvel_global.h"
#include "preferences/korveltems.h"
#include "logger/zv_logger.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

const QColor kWarning(0xF1, 0xCF, 0x30);
const QColor kWhite(Qt::white);

// True for the dark look: mode 2 is dark, mode 0 follows the platform brightness, and any other
// value gives the light look.
bool resolvedDark()
{
    const int mode = KorvelGlobal::instance()->themeMode();
    return mode == 2 || (mode == 0 && !Korveltems::platformBrightnessIsLight());
}

// What the round icon holds: "!" for errors and warnings, "i" for information, a check mark for
// success, so a done action never looks like a problem.
enum class ToastGlyph { exclamation, info, check };

struct ToastLook {
    QColor background, text, icon, progress, track, closeText;
    ToastGlyph glyph = ToastGlyph::exclamation;
};

// contrast is the text colour over the strong error, success and info fills, dark in the dark look
// and white in the light one; warning instead uses its yellow on a 30% yellow fill. Both the
// constructor and every paint call this, so they always agree.
ToastLook lookOf(ToastKind kind, bool dark)
{
    const QColor contrast = dark ? QColor(0x1E, 0x22, 0x27) : kWhite;
    QColor lightGrey = dark ? QColor(0x32, 0x37, 0x41) : QColor(0xF2, 0xF4, 0xF7);
    lightGrey.setAlphaF(0.5);
    QColor defaultTrack = contrast;
    defaultTrack.setAlphaF(0.3);
    switch (kind) {
    case ToastKind::error:
        return {QColor(0xF9, 0x21, 0x2E), contrast, contrast, contrast, defaultTrack, kWhite};
    case ToastKind::success:
        return {QColor(0x3B, 0xC2, 0x8F), contrast, contrast, contrast, lightGrey, kWhite, ToastGlyph::check};
    case ToastKind::warning: {
        QColor bg = kWarning;
        bg.setAlphaF(0.3);
        QColor track = kWarning;
        track.setAlphaF(0.3);
        return {bg, kWarning, contrast, kWarning, track, kWarning};
    }
    case ToastKind::info:
        return {QColor(0x47, 0x54, 0x67), contrast, kWhite, contrast, lightGrey, kWhite, ToastGlyph::info};
    }
    return {};
}

QString kindWord(ToastKind kind)
{
    switch (kind) {
    case ToastKind::error:
        return QStringLiteral("error");
    case ToastKind::success:
        return QStringLiteral("success");
    case ToastKind::warning:
        return QStringLiteral("warning");
    case ToastKind::info:
        return QStringLiteral("info");
    }
    return {};
}

// Keeps at most max lines: a 12-line text with max 10 gives its first 10 joined by newlines, while
// 10 or fewer come back unchanged. A trailing newline counts as one more, empty, line.
QString firstLines(const QString &text, int max)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    return lines.size() <= max ? text : lines.mid(0, max).join(QLatin1Char('\n'));
}

// Keeps the toasts of one window stacked at its top centre.
class ToastHost : public QObject {
public:
    // Parented to the window, so it is deleted with it; the object name is how of() finds it
    // again, and the event filter lets it follow the window's resizes.
    explicit ToastHost(QWidget *window) : QObject(window), _window(window)
    {
        setObjectName(QStringLiteral("korvelToastHost"));
        window->installEventFilter(this);
    }

    // One host per window: a direct child with the host's object name is reused, otherwise one is
    // created.
    static ToastHost *of(QWidget *window)
    {
        if (auto *host = window->findChild<QObject *>(QStringLiteral("korvelToastHost"), Qt::FindDirectChildrenOnly))
            return static_cast<ToastHost *>(host);
        return new ToastHost(window);
    }

    // The new toast goes last, so it sits below the others; when it emits closed it leaves the
    // list and the rest move up.
    void add(ToastWidget *toast)
    {
        _toasts << toast;
        QObject::connect(toast, &ToastWidget::closed, this, [this, toast] {
            _toasts.removeAll(toast);
            relayout();
        });
        relayout();
    }

    // Skips entries whose widget is already deleted, since the list holds QPointers; the order is
    // the order of add, oldest first.
    QList<ToastWidget *> toasts() const
    {
        QList<ToastWidget *> out;
        for (const auto &t : _toasts)
            if (t)
                out << t;
        return out;
    }

    // Stacks the live toasts from y = 8 with 8 px gaps, each centred. Width is the window width
    // less 24, capped at 440 and at least 120: a 1000 px window gives 440 px toasts at x = 280, a
    // 100 px one gives 120 px at x = -10. adjustSize after the width is fixed lets the wrapped
    // text set the height before the next y is taken.
    void relayout()
    {
        int y = 8;
        const int width = std::min(_window->width() - 24, 440);
        for (ToastWidget *t : toasts()) {
            t->setFixedWidth(std::max(width, 120));
            t->adjustSize();
            t->move((_window->width() - t->width()) / 2, y);
            t->raise();
            y += t->height() + 8;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Resize)
            relayout();
        return false;
    }

private:
    QWidget *_window;
    QList<QPointer<ToastWidget>> _toasts;
};

} // namespace

// ---- ToastWidget ----

ToastWidget::ToastWidget(ToastKind kind, const QString &text, const std::optional<QString> &codeLine, QWidget *parent)
    : QFrame(parent), _kind(kind), _dark(resolvedDark())
{
    // _dark is read once here, so a toast keeps the look it was made with even if the mode changes
    // while it shows.
    const ToastLook look = lookOf(kind, _dark);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);

    auto *row = new QHBoxLayout(this);
    // 12 across and 16 down inside; room on the start side for the painted icon, and 2 px at the
    // bottom for the progress bar.
    // The widget takes the window's reading direction from its parent.
    if (isRightToLeft())
        row->setContentsMargins(12, 16, 12 + 24 + 10, 16 + 2);
    else
        row->setContentsMargins(12 + 24 + 10, 16, 12, 16 + 2);
    row->setSpacing(8);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);

    // Over kMaxLines lines the message is cut by firstLines, and the maximum height of kMaxLines
    // line spacings also bounds lines made by wrapping.
    _text = new QLabel(firstLines(text, kMaxLines), this);
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::PlainText);
    QFont f = _text->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Bold);
    _text->setFont(f);
    _text->setMaximumHeight(QFontMetrics(f).lineSpacing() * kMaxLines);
    QPalette p = _text->palette();
    p.setColor(QPalette::WindowText, look.text);
    _text->setPalette(p);
    column->addWidget(_text);

    if (codeLine) {
        _code = new QLabel(*codeLine, this);
        QFont cf = _code->font();
        cf.setPixelSize(12);
        _code->setFont(cf);
        _code->setPalette(p);
        column->addWidget(_code);
    }
    row->addLayout(column, 1);

    _close = new QPushButton(S::current().close(), this);
    _close->setIcon(QIcon(KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("close")), QSize(12, 12), look.closeText,
                                               devicePixelRatioF())));
    _close->setIconSize(QSize(12, 12));
    // Reversing the toast's own direction puts the icon on the trailing side in both left-to-right
    // and right-to-left windows.
    _close->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft); // icon after the text
    _close->setFlat(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 6px; }")
                              .arg(look.closeText.name(QColor::HexArgb)));
    _close->setVisible(false);
    connect(_close, &QPushButton::clicked, this, &ToastWidget::dismiss);
    row->addWidget(_close, 0, Qt::AlignTop);

    // The effect starts at 0 and the fade-in raises it to 1; dismiss later animates this same
    // effect back to 0.
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0.0);
    setGraphicsEffect(opacity);
    auto *fadeIn = new QPropertyAnimation(opacity, "opacity", this);
    fadeIn->setDuration(animationDurationMs());
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);

    // _remaining runs from 1 to 0 over displayDurationMs, repainting the bar on each step, and the
    // end calls dismiss; an info toast (6000 ms) has 0.5 left after 3 s.
    _countdown = new QVariantAnimation(this);
    _countdown->setStartValue(1.0);
    _countdown->setEndValue(0.0);
    _countdown->setDuration(displayDurationMs());
    connect(_countdown, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _remaining = v.toDouble();
        update();
    });
    connect(_countdown, &QVariantAnimation::finished, this, &ToastWidget::dismiss);
    _countdown->start();
}

int ToastWidget::displayDurationMs() const { return _kind == ToastKind::info ? 6000 : 2000; }

// Error and warning fade over 500 ms, success and info over 300 ms.
int ToastWidget::animationDurationMs() const
{
    return (_kind == ToastKind::error || _kind == ToastKind::warning) ? 500 : 300;
}

QString ToastWidget::text() const { return _text->text(); }
QString ToastWidget::codeLine() const { return _code ? _code->text() : QString(); }
bool ToastWidget::closeButtonVisible() const { return _close->isVisible(); }

// The dismissing property makes this run once, since the close button and the end of the countdown
// can both call it. After the fade-out the toast hides, emits closed so its host drops it and
// re-stacks the rest, and is deleted later.
void ToastWidget::dismiss()
{
    if (property("dismissing").toBool())
        return;
    setProperty("dismissing", true);
    _countdown->stop();
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    auto *fadeOut = new QPropertyAnimation(opacity, "opacity", this);
    fadeOut->setDuration(animationDurationMs());
    fadeOut->setEndValue(0.0);
    connect(fadeOut, &QPropertyAnimation::finished, this, [this] {
        hide();
        emit closed();
        deleteLater();
    });
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

// The close button shows only while the pointer is over the toast.
void ToastWidget::enterEvent(QEnterEvent *event)
{
    _close->setVisible(true);
    QFrame::enterEvent(event);
}

void ToastWidget::leaveEvent(QEvent *event)
{
    _close->setVisible(false);
    QFrame::leaveEvent(event);
}

void ToastWidget::paintEvent(QPaintEvent *)
{
    const ToastLook look = lookOf(_kind, _dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Clipping to the 12 px rounded rectangle also rounds the ends of the progress bar at the
    // bottom.
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.setClipPath(shape);
    painter.fillPath(shape, look.background);

    // The outlined icon: a circle with its glyph.
    const QRectF icon(isRightToLeft() ? width() - 12 - 22 : 12, 16, 22, 22);
    // The 22 px icon box sits 12 px from the start edge, inside the 46 px the layout left free on
    // that side; in a 440 px right-to-left toast it starts at x = 406.
    painter.setPen(QPen(look.icon, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(icon.adjusted(1, 1, -1, -1));
    const QPointF c = icon.center();
    switch (look.glyph) {
    case ToastGlyph::info:
        painter.drawLine(QPointF(c.x(), c.y() - 1), QPointF(c.x(), c.y() + 5));
        painter.drawPoint(QPointF(c.x(), c.y() - 5));
        break;
    case ToastGlyph::exclamation:
        painter.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 1));
        painter.drawPoint(QPointF(c.x(), c.y() + 5));
        break;
    case ToastGlyph::check: {
        QPen pen(look.icon, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF mark[] = {{c.x() - 5, c.y() + 0.5}, {c.x() - 1.5, c.y() + 4}, {c.x() + 5, c.y() - 3.5}};
        painter.drawPolyline(mark, 3);
        break;
    }
    }

    // The time left, running down along the bottom edge.
    const QRectF track(0, height() - 2, width(), 2);
    painter.fillRect(track, look.track);
    // The bar is the track width times _remaining, so 440 px with 0.25 left gives 110 px;
    // right-to-left pins it to the right end.
    QRectF bar = track;
    bar.setWidth(track.width() * _remaining);
    if (layoutDirection() == Qt::RightToLeft)
        bar.moveRight(track.right());
    painter.fillRect(bar, look.progress);
}

// ---- KorvelToast ----

ToastWidget *KorvelToast::show(QWidget *context, ToastKind kind, const QString &text, const std::optional<QString> &codeLine)
{
    // The context's top-level window, else the active window, else the first visible top-level
    // widget.
    QWidget *window = context ? context->window() : QApplication::activeWindow();
    if (!window) {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops)
            if (w->isVisible()) {
                window = w;
                break;
            }
    }
    if (!window)
        return nullptr; // nothing on screen to show it over; the log line is written already
    auto *toast = new ToastWidget(kind, text, codeLine, window);
    ToastHost::of(window)->add(toast);
    toast->show();
    return toast;
}

ToastWidget *KorvelToast::showErrorToast(QWidget *context, const std::optional<QString> &message,
                                         const std::optional<QVariant> &statusCode)
{
    // A status code is turned to text with toString, so 404 gives the line "code : 404".
    const bool empty = !message || message->isEmpty();
    ZvLogger::event(kindWord(ToastKind::error), QStringLiteral("Toast"),
                    {{QStringLiteral("message"), empty ? QStringLiteral("unknown") : *message}});
    std::optional<QString> code;
    if (statusCode)
        code = QStringLiteral("code : ") + statusCode->toString();
    return show(context, ToastKind::error, empty ? S::current().unknownErrorOccurred() : *message, code);
}

ToastWidget *KorvelToast::showSuccessToast(QWidget *context, const QString &message)
{
    ZvLogger::event(kindWord(ToastKind::success), QStringLiteral("Toast"), {{QStringLiteral("message"), message}});
    return show(context, ToastKind::success, message, std::nullopt);
}

ToastWidget *KorvelToast::showWarningToast(QWidget *context, const QString &message)
{
    ZvLogger::event(kindWord(ToastKind::warning), QStringLiteral("Toast"), {{QStringLiteral("message"), message}});
    return show(context, ToastKind::warning, message, std::nullopt);
}

ToastWidget *KorvelToast::showInfoToast(QWidget *context, const QString &message)
{
    ZvLogger::event(kindWord(ToastKind::info), QStringLiteral("Toast"), {{QStringLiteral("message"), message}});
    return show(context, ToastKind::info, message, std::nullopt);
}

QList<ToastWidget *> KorvelToast::visibleToasts(QWidget *context)
{
    // Looks up the host without creating one, so a window that never showed a toast gives an empty
    // list.
    if (!context)
        return {};
    if (auto *host = context->window()->findChild<QObject *>(QStringLiteral("korvelToastHost"), Qt::FindDirectChildrenOnly))
        return static_cast<ToastHost *>(host)->toasts();
    return {};
}

} // namespace korvel
