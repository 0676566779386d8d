/*
 * Lays a modal overlay over a top-level window. A ModalRoute widget fills the window and paints a
 * dim barrier, and a RoutePanel inside it holds the caller's content, either as a bottom sheet
 * pinned to the bottom edge or as a dialog centred in the window. open builds the route, its
 * panel, a drag handle or close button and the content, then sizes everything through relayout,
 * which runs again on window resizes and on-screen keyboard changes. Event filters on the window,
 * the sheet panel and the whole application follow resizes, measure sheet drags and pull focus
 * back from the page beneath. close hides the route, hands focus back, emits closed with the
 * result and schedules deletion; the free helpers choose the kind from the window width, and the
 * show forms await closed as coroutines.
 */
#include "_zv_shared/widgets/modal_route.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

namespace {

// Window widths below this open a sheet in openBottomSheetOrDialog and a near-full-width dialog in
// openAppDialog.
constexpr int kNarrowBelow = 768;
// Default share of the window width a dialog takes: on a 1000-pixel window, qRound(1000 * 0.35)
// gives 350.
constexpr double kDialogShare = 0.35;

// The panel of a route: the sheet or dialog surface with its rounded corners.
class RoutePanel : public QWidget {
public:
    RoutePanel(bool sheet, QWidget *parent) : QWidget(parent), _sheet(sheet)
    {
        setObjectName(sheet ? QStringLiteral("bottomSheet") : QStringLiteral("dialog"));
        setAttribute(Qt::WA_StyledBackground, false);
        setAutoFillBackground(false);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        if (_sheet) {
            // Only the top corners are rounded.
            const qreal rad = 12;
            // QRect's right and bottom are the last pixel inside, so the path runs one pixel past
            // them to fill the panel edge to edge; the two top corners are quadratic curves of
            // radius 12.
            path.moveTo(r.left(), r.bottom() + 1);
            path.lineTo(r.left(), r.top() + rad);
            path.quadTo(r.left(), r.top(), r.left() + rad, r.top());
            path.lineTo(r.right() + 1 - rad, r.top());
            path.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + rad);
            path.lineTo(r.right() + 1, r.bottom() + 1);
            path.closeSubpath();
        } else {
            path.addRoundedRect(r, AppTheme::dialogRadius, AppTheme::dialogRadius);
        }
        p.fillPath(path, appTheme().dialogBackground());
    }

private:
    bool _sheet;
};

// The sheet's drag handle: a bar 40 by 2, radius 8, in the primary text colour.
class DragHandle : public QWidget {
public:
    DragHandle()
    {
        setObjectName(QStringLiteral("dragHandle"));
        setFixedSize(40, 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appTheme().colors().textPrimaryColor);
        p.drawRoundedRect(rect(), 1, 1);
    }
};

// The top-level window of context, which parents every route and is the area it covers; a null
// context gives null.
QWidget *routeHost(const QWidget *context)
{
    return context ? const_cast<QWidget *>(context)->window() : nullptr;
}

} // namespace

// Walks from widget up through its parents to the nearest ModalRoute; if that route is closed the
// result is null, and no outer route is tried.
ModalRoute *ModalRoute::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *route = qobject_cast<ModalRoute *>(const_cast<QWidget *>(w)))
            return route->isClosed() ? nullptr : route;
    return nullptr;
}

QList<ModalRoute *> ModalRoute::openRoutes(const QWidget *widget)
{
    QList<ModalRoute *> out;
    QWidget *host = routeHost(widget);
    if (!host)
        return out;
    // Only direct children of the window count, taken in the window's child order; eventFilter
    // treats the last one as the topmost route.
    for (QObject *child : host->children())
        if (auto *route = qobject_cast<ModalRoute *>(child); route && !route->isClosed())
            out << route;
    return out;
}

bool ModalRoute::isAnyOpen(const QWidget *widget)
{
    return !openRoutes(widget).isEmpty();
}

// The focused widget is remembered so close can give focus back. The window filter sees its
// resizes, and the application-wide filter sees every FocusIn. Theme changes repaint the barrier,
// and keyboard rectangle changes rerun relayout.
ModalRoute::ModalRoute(QWidget *window, const Setup &setup)
    : QWidget(window), _setup(setup), _kind(setup.kind), _dismissible(setup.dismissible)
{
    setObjectName(QStringLiteral("modalRoute"));
    setFocusPolicy(Qt::StrongFocus);
    _previousFocus = QApplication::focusWidget();
    window->installEventFilter(this);
    qApp->installEventFilter(this);
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this,
            qOverload<>(&QWidget::update));
    if (auto *im = QGuiApplication::inputMethod())
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &ModalRoute::relayout);
}

// A route destroyed without close still emits closed once, with an invalid value, so coroutines
// awaiting it complete; _closed stops a second emission after close.
ModalRoute::~ModalRoute()
{
    if (!_closed) {
        _closed = true;
        emit closed(QVariant());
    }
}

ModalRoute *ModalRoute::open(QWidget *context, const Setup &setup,
                             const std::function<QWidget *(QWidget *)> &builder)
{
    QWidget *host = routeHost(context);
    Q_ASSERT(host);
    auto *route = new ModalRoute(host, setup);
    const bool sheet = setup.kind == Kind::sheet;
    auto *panel = new RoutePanel(sheet, route);
    route->_panel = panel;
    auto *col = new QVBoxLayout(panel);
    col->setSpacing(0);
    col->setSizeConstraint(QLayout::SetNoConstraint);
    if (sheet) {
        // The top margin of 8 sets the gap above the drag handle; relayout later rewrites these
        // margins to add the keyboard height at the bottom.
        col->setContentsMargins(0, 8, 0, 0);
        route->_handle = new DragHandle;
        col->addWidget(route->_handle, 0, Qt::AlignHCenter);
        // The route filters the panel's mouse presses and releases to measure how far the sheet is
        // dragged.
        panel->installEventFilter(route);
    } else {
        col->setContentsMargins(0, 0, 0, 0);
        if (setup.closeIcon) {
            SvgIconButton::Options o;
            o.color = appTheme().colors().textPrimaryColor;
            o.size = 20;
            o.padding = QMargins(8, 8, 8, 8);
            auto *close = new SvgIconButton(QStringLiteral("close"), [route] { route->close(); }, o);
            close->setObjectName(QStringLiteral("routeCloseButton"));
            route->_closeButton = close;
            auto *row = new QHBoxLayout;
            // closeIconTop is the gap above the close button: 5 from openBottomSheetOrDialog, 2
            // from openAppDialog.
            row->setContentsMargins(5, setup.closeIconTop, 5, 0);
            row->addWidget(close, 0, Qt::AlignLeading | Qt::AlignTop);
            row->addStretch(1);
            col->addLayout(row);
        }
    }
    // A sheet's content is built with the caller's context, a dialog's with its own.
    route->_content = KitEnvironment::guardedBuild([&] { return builder(sheet ? context : panel); },
                                                   sheet ? QStringLiteral("a sheet") : QStringLiteral("a dialog"));
    // guardedBuild may return null; the panel then holds only the handle or close button, and
    // focus stays on the route.
    if (route->_content)
        col->addWidget(route->_content, 1);
    // Layout runs before show so the panel first appears at its final geometry; raise stacks the
    // route above its siblings, including routes opened earlier.
    route->relayout();
    route->show();
    route->raise();
    route->setFocus(Qt::OtherFocusReason);
    if (route->_content)
        route->_content->setFocus(Qt::OtherFocusReason);
    return route;
}

// Height of the panel at a given width: the layout's height-for-width when it has one, else its
// size hint height. When only the content reports height-for-width, the larger of the two is used,
// so wrapping content is not cut off.
int ModalRoute::panelHeight(int width) const
{
    QLayout *l = _panel->layout();
    // activate makes the layout take in widgets added since its last pass before it is measured.
    l->activate();
    int h = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
    if (_content && _content->sizePolicy().hasHeightForWidth() && !l->hasHeightForWidth())
        h = std::max(h, _content->heightForWidth(width));
    return h;
}

// The route always covers the whole window. A sheet spans the window width, narrowed and centred
// by maxSize, sits on the bottom edge and is at most 24 pixels short of the full height. A dialog
// is centred at the setup width, capped by the window, and is at most 48 pixels short of the
// window height. Example: a 1000 by 800 window, width 350 and content wanting 900 give h = 752 and
// geometry (325, 24, 350, 752).
void ModalRoute::relayout()
{
    QWidget *host = parentWidget();
    if (!host || !_panel)
        return;
    setGeometry(host->rect());
    const int W = host->width();
    const int H = host->height();
    if (_kind == Kind::sheet) {
        int keyboard = 0;
        if (auto *im = QGuiApplication::inputMethod(); im && im->isVisible())
            keyboard = int(im->keyboardRectangle().height());
        // The bottom margin grows by the visible keyboard height, so the content sits above the
        // keyboard.
        _panel->layout()->setContentsMargins(0, 8, 0, keyboard);
        int w = W;
        int maxH = H - 24;
        if (_setup.maxSize) {
            w = std::min(w, _setup.maxSize->width());
            maxH = std::min(maxH, _setup.maxSize->height());
        }
        const int h = std::min(panelHeight(w), maxH);
        // Example: a 400 by 700 window with no maxSize and content 300 high gives geometry (0,
        // 400, 400, 300).
        _panel->setGeometry((W - w) / 2, H - h, w, h);
    } else {
        const int w = std::min(_setup.width.value_or(W), W);
        const int h = std::min(panelHeight(w), H - 48);
        _panel->setGeometry((W - w) / 2, (H - h) / 2, w, h);
    }
}

// Calls after the first return at once, so closed fires only once. _previousFocus is a QPointer,
// so a widget deleted in the meantime is skipped. deleteLater keeps the route alive until the
// slots connected to closed have run.
void ModalRoute::close(const QVariant &result)
{
    if (_closed)
        return;
    _closed = true;
    hide();
    qApp->removeEventFilter(this);
    if (_previousFocus)
        _previousFocus->setFocus(Qt::OtherFocusReason);
    emit closed(result);
    deleteLater();
}

void ModalRoute::tapBarrier()
{
    if (_dismissible)
        close();
}

// Closes when the drag is longer than a quarter of the panel height, and never for less than 60
// pixels: a 200-pixel sheet needs more than 60, a 400-pixel one more than 100. Upward drags have a
// negative dy and never close.
void ModalRoute::dragSheet(int dy)
{
    if (_kind != Kind::sheet || !_dismissible)
        return;
    if (dy > std::max(60, _panel->height() / 4))
        close();
}

void ModalRoute::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The barrier: black at alpha 138 of 255 across the whole window.
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

// Presses arrive here only where no child accepted them. Only those outside the panel count as
// barrier taps. Accepting the press stops it from reaching the page beneath.
void ModalRoute::mousePressEvent(QMouseEvent *e)
{
    if (!_panel->geometry().contains(e->position().toPoint()))
        tapBarrier();
    e->accept();
}

// Escape closes the route if the back guard allows it or, with no guard, if the route is
// dismissible. Every other key is accepted, so it stops at the route instead of travelling up to
// the window.
void ModalRoute::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && (_backGuard ? _backGuard() : _dismissible)) {
        close();
        return;
    }
    e->accept();
}

// Returns false in every branch, so filtered events still reach their targets; the filter only
// watches.
bool ModalRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (_closed)
        return false;
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        relayout();
    } else if (watched == _panel && _kind == Kind::sheet
               && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            // A press records the global y. A release after a press gives the drag distance, and
            // -1 marks that no press is pending.
            _dragStartY = int(me->globalPosition().y());
        } else if (event->type() == QEvent::MouseButtonRelease && _dragStartY >= 0) {
            const int dy = int(me->globalPosition().y()) - _dragStartY;
            _dragStartY = -1;
            dragSheet(dy);
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Keep the keyboard inside the topmost route: the page beneath is blocked.
        auto *w = qobject_cast<QWidget *>(watched);
        // When a widget elsewhere in this window gains focus while this is the topmost open route,
        // focus is sent back to the content, or to the route when it has none. This happens on the
        // next event-loop turn, so the current focus change completes first. The closure checks
        // _closed again because the route may close before it runs.
        const auto routes = openRoutes(this);
        if (w && w != this && w->window() == window() && !routes.isEmpty() && routes.last() == this
            && !isAncestorOf(w)) {
            QTimer::singleShot(0, this, [this] {
                if (!_closed)
                    (_content ? _content : static_cast<QWidget *>(this))->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return false;
}

// Example: a 600-wide window gives a sheet with no close icon, capped by boxConstraints; a
// 1200-wide one gives a dialog 420 wide whose close icon sits 5 below the top.
ModalRoute *openBottomSheetOrDialog(QWidget *context, const std::function<QWidget *(QWidget *)> &builder,
                                    const SheetOrDialogOptions &options)
{
    const int W = routeHost(context)->width();
    ModalRoute::Setup s;
    s.dismissible = options.barrierDismissible.value_or(true);
    if (W < kNarrowBelow) {
        s.kind = ModalRoute::Kind::sheet;
        s.closeIcon = false;
        s.maxSize = options.boxConstraints;
    } else {
        s.kind = ModalRoute::Kind::dialog;
        s.closeIcon = options.showCloseIcon;
        s.closeIconTop = 5;
        s.width = qRound(W * kDialogShare);
    }
    return ModalRoute::open(context, s, builder);
}

// The close icon follows isDismissible. Below 768 the width is the window width less 32 and the
// width argument is ignored, so a 700 window gives 668. From 768 on it is width, or else 35 % of
// the window, rounded. The builder ignores its context and returns the ready-made content.
ModalRoute *openAppDialog(QWidget *content, QWidget *context, bool isDismissible, std::optional<qreal> width)
{
    const int W = routeHost(context)->width();
    ModalRoute::Setup s;
    s.kind = ModalRoute::Kind::dialog;
    s.dismissible = isDismissible;
    s.closeIcon = isDismissible;
    s.closeIconTop = 2;
    s.width = W < kNarrowBelow ? W - 32 : qRound(width.value_or(W * kDialogShare));
    return ModalRoute::open(context, s, [content](QWidget *) { return content; });
}

// Awaits the route's closed signal once and completes with its value; closed comes from close or,
// if close never ran, from the destructor.
QCoro::Task<QVariant> showBottomSheetOrDialog(QWidget *context, std::function<QWidget *(QWidget *)> builder,
                                              SheetOrDialogOptions options)
{
    ModalRoute *route = openBottomSheetOrDialog(context, builder, options);
    const QVariant result = co_await qCoro(route, &ModalRoute::closed);
    co_return result;
}

QCoro::Task<QVariant> showAppDialog(QWidget *content, QWidget *context, bool isDismissible,
                                    std::optional<qreal> width)
{
    ModalRoute *route = openAppDialog(content, context, isDismissible, width);
    const QVariant result = co_await qCoro(route, &ModalRoute::closed);
    co_return result;
}

} // namespace korvel
