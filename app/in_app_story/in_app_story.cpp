/*
 * Builds the story ring widget. InAppStory owns one StoryCircle, rebuilt whenever the service's
 * avatar URL changes, and paints an accent border while the service reports unseen stories.
 * StoryCircle tells a short press from a long one with a 500 ms single-shot timer, then runs a
 * turning gradient ring (StoryRingPainter driven by a QVariantAnimation) alongside the tap or
 * long-press callback. A tap opens the viewer through the static open, which places an
 * InAppStoryScope over the window and waits for the viewer's closed signal. A long press forces a
 * reload of the feed before the tap action.
 */
#include "in_app_story/in_app_story.h"

#include <QConicalGradient>
#include <QCoro/QCoroSignal>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/widgets/kit_assets.h"
#include "in_app_story/in_app_story_scope.h"
#include "in_app_story/in_app_story_sr.h"
#include "in_app_story/story_network_image.h"

namespace korvel {

namespace {

// Shared by every StoryCircle. animate reads it before each turn, so setTurnMs affects any turn
// that starts afterwards.
int &turnDuration()
{
    static int ms = 3000;
    return ms;
}

// A QPointer, so openViewer returns null once the viewer recorded here has been deleted.
QPointer<InAppStorySr> &lastViewer()
{
    static QPointer<InAppStorySr> v;
    return v;
}

void paintFallback(QPainter &p, const QRect &area, const QString &asset, qreal dpr)
{
    // The fallback SVG sits 12 px in from each edge; on the 60 px circle that is a 36 px square.
    const QRect inset = area.adjusted(12, 12, -12, -12);
    const QPixmap pm = KitAssets::renderSvg(KitAssets::path(asset), inset.size(), QColor(), dpr);
    p.drawPixmap(inset, pm);
}

} // namespace

// ---- painter ----

std::pair<double, double> StoryRingPainter::arc(int k) const
{
    const double turn = 2 * M_PI;
    // The arcs are spread evenly, starting at the top (−π/2), and the whole set rotates one full
    // turn as progress runs from 0 to 1.
    const double start = progress * turn - M_PI / 2 + k * turn / segments;
    // The sweep breathes with sin(2π·progress). With 5 segments a slot is 72°: at progress 0 the
    // factor is 0.85 (61.2°), at 0.25 it is 1.0 (72°), and at 0.75 it is 0.7 (50.4°).
    const double sweep = turn / segments * (0.7 + 0.3 * (0.5 + 0.5 * std::sin(turn * progress)));
    return {start, sweep};
}

void StoryRingPainter::paint(QPainter &p, double w) const
{
    const QPointF centre(w / 2, w / 2);
    // The radius leaves 2 px inside the edge, so half of the 3 px pen (1.5 px) stays within w.
    const double r = w / 2 - 2;
    // Qt's conical gradient turns counter-clockwise from its angle; the colours follow the
    // clockwise sweep of the ring, rotated by the progress.
    QConicalGradient g(centre, -progress * 360.0);
    const QColor colors[] = {QColor::fromRgba(0xFFFF9800), QColor::fromRgba(0xFFE91E63), QColor::fromRgba(0xFF9C27B0),
                             QColor::fromRgba(0xFF673AB7), QColor::fromRgba(0xFFFF9800)};
    // Stops at 1, 0.75, 0.5, 0.25 and 0. The first and last colours are equal, so the gradient has
    // no seam where it wraps.
    for (int i = 0; i < 5; ++i)
        g.setColorAt(1.0 - i / 4.0, colors[i]);
    QPen pen(QBrush(g), 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    for (int k = 0; k < segments; ++k) {
        const auto [start, sweep] = arc(k);
        // Qt angles: sixteenths of a degree, counter-clockwise.
        p.drawArc(box, int(-start * 180 / M_PI * 16), int(-sweep * 180 / M_PI * 16));
    }
}

// ---- circle ----

int StoryCircle::turnMs() { return turnDuration(); }
void StoryCircle::setTurnMs(int ms) { turnDuration() = ms; }

StoryCircle::StoryCircle(QColor fill, QColor edge, std::function<void()> onTap,
                         std::function<QCoro::Task<void>()> onLongPress, QWidget *avatar, bool isEmpty,
                         QString fallbackAsset, QWidget *parent)
    : QAbstractButton(parent), _fill(fill), _edge(edge), _onTap(std::move(onTap)), _onLongPress(std::move(onLongPress)),
      _avatar(avatar), _isEmpty(isEmpty), _fallbackAsset(std::move(fallbackAsset))
{
    setObjectName(QStringLiteral("storyCircle"));
    setFixedSize(60, 60);
    setCursor(Qt::PointingHandCursor);
    _controller.setStartValue(0.0);
    _controller.setEndValue(1.0);
    // Each animation step repaints, so paintEvent reads the new animationValue.
    connect(&_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    if (_avatar) {
        // Reparenting deletes the avatar with the circle. Letting mouse events pass through lets
        // presses reach the button.
        _avatar->setParent(this);
        _avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // 1.08 times the size, centred, clipped to the inner circle.
        const int s = qRound(60 * 1.08);
        // s is qRound(64.8) = 65, and (60 − 65)/2 truncates to −2, so the image sits 2 px above
        // and to the left of the button's corner.
        _avatar->setGeometry((60 - s) / 2, (60 - s) / 2, s, s);
        QPainterPath circle;
        // The mask is in the avatar's own coordinates: the 48 px ellipse starts at 6 − (60 −
        // 65)/2.0 = 8.5.
        circle.addEllipse(QRectF(6 - (60 - s) / 2.0, 6 - (60 - s) / 2.0, 48, 48));
        _avatar->setMask(QRegion(circle.toFillPolygon().toPolygon()));
    }
    _pressTimer = new QTimer(this);
    _pressTimer->setSingleShot(true);
    _pressTimer->setInterval(500);
    // Fires only if the press lasts 500 ms. Setting _longPressed makes the later release skip the
    // tap, and the long-press task runs detached, tied to the circle's lifetime.
    connect(_pressTimer, &QTimer::timeout, this, [this] {
        _longPressed = true;
        QCoro::connect(longPress(), this, [] {});
    });
}

QCoro::Task<void> StoryCircle::animate(int count)
{
    QPointer<StoryCircle> self(this);
    // _animating stays true across all turns, so the ring keeps painting between them.
    _animating = true;
    update();
    // The QPointer stops the loop, and skips the final reset, if the circle is deleted during a
    // wait.
    for (int i = 0; i < count && self; ++i) {
        _controller.stop();
        _controller.setDuration(turnDuration());
        _controller.start();
        co_await qCoro(&_controller, &QVariantAnimation::finished);
    }
    if (self) {
        _animating = false;
        update();
    }
}

QCoro::Task<void> StoryCircle::tap()
{
    QPointer<StoryCircle> self(this);
    // The ring turns once before the tap callback runs, so a tap acts about turnMs later (3000 ms
    // by default).
    co_await animate(1);
    if (self && _onTap)
        _onTap();
}

QCoro::Task<void> StoryCircle::longPress()
{
    // The action and two turns of the ring run together; the press is over when both have ended.
    std::optional<QCoro::Task<void>> action;
    // The callback starts before the animation, so a reload overlaps the two turns. With no
    // callback, only the ring runs.
    if (_onLongPress)
        action.emplace(_onLongPress());
    co_await animate(2);
    if (action)
        co_await std::move(*action);
}

void StoryCircle::mousePressEvent(QMouseEvent *e)
{
    // Each press starts fresh, since the previous long press may have left the flag set.
    _longPressed = false;
    _pressTimer->start();
    QAbstractButton::mousePressEvent(e);
}

void StoryCircle::mouseReleaseEvent(QMouseEvent *e)
{
    const bool wasLong = _longPressed;
    _pressTimer->stop();
    QAbstractButton::mouseReleaseEvent(e);
    // A short press counts as a tap only when it is released inside the button, so dragging out
    // cancels it.
    if (!wasLong && rect().contains(e->position().toPoint()))
        QCoro::connect(tap(), this, [] {});
}

void StoryCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF inner(6, 6, 48, 48);
    p.setPen(QPen(_edge, 0.5));
    p.setBrush(_fill);
    p.drawEllipse(inner);
    // The fallback SVG shows, clipped to the 48 px inner circle, when there is no avatar widget or
    // no URL.
    if (_isEmpty || !_avatar) {
        QPainterPath clip;
        clip.addEllipse(inner);
        p.save();
        p.setClipPath(clip);
        paintFallback(p, rect(), _fallbackAsset, devicePixelRatioF());
        p.restore();
    }
    // Five segments, with the controller's 0 to 1 value as progress, drawn across the full widget
    // width.
    if (_animating)
        StoryRingPainter{animationValue(), 5}.paint(p, width());
}

// ---- ring ----

InAppStory::InAppStory(InAppStoryVM *service, int size, QString svgAsset, EmptyAction onEmpty, QWidget *parent)
    : QWidget(parent), _service(service), _size(size), _svgAsset(std::move(svgAsset)), _onEmpty(std::move(onEmpty))
{
    setObjectName(QStringLiteral("inAppStory"));
    // The widget is 8 px larger than size with 4 px margins, which leaves room for the 3 px border
    // drawn in paintEvent.
    setFixedSize(size + 8, size + 8);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    rebuild();
    if (_service) {
        connect(_service, &InAppStoryVM::stateChanged, this, [this] { update(); });
        // A new avatar URL replaces the whole circle, because the circle takes its image only at
        // construction.
        connect(_service, &InAppStoryVM::avatarUrlChanged, this, [this] { rebuild(); });
        // A load that is not forced: skipped while the feed is fresh, shared while one runs.
        QCoro::connect(_service->getDataFromServer(false), this, [] {});
    }
}

bool InAppStory::showsUnseenBorder() const { return _service && _service->state() == StoryState::hasUnseenStories; }

void InAppStory::rebuild()
{
    if (_circle) {
        // Hidden at once and deleted later, so the old circle leaves the screen before the event
        // loop frees it.
        _circle->hide();
        _circle->deleteLater();
    }
    const InAppStoryColors colors = _service ? InAppStoryScope::colors(*_service) : InAppStoryColors::light();
    // No service and no URL both give an empty string, which selects the fallback SVG instead of a
    // network image.
    const QString avatar = _service ? _service->avatarUrl().value_or(QString()) : QString();
    const bool isEmpty = avatar.isEmpty();
    QWidget *image = nullptr;
    if (!isEmpty) {
        const QString asset = _svgAsset;
        const int s = qRound(60 * 1.08);
        // The image uses the same 65 px size as the avatar geometry in StoryCircle. Its callback
        // paints the fallback SVG into the centred 60 px area of the rect it is given.
        image = new StoryNetworkImage(avatar, _service->cacheManager(), QSize(s, s), StoryNetworkImage::Fit::cover,
                                      [asset](QPainter &p, const QRect &r) {
                                          const int s = qRound(60 * 1.08);
                                          const QRect area((r.width() - 60) / 2, (r.height() - 60) / 2, 60, 60);
                                          Q_UNUSED(s);
                                          paintFallback(p, area, asset, 1.0);
                                      });
    }
    // The callbacks capture this; the circle is a child of this widget, so it is deleted with it.
    _circle = new StoryCircle(colors.circleFill, colors.circleBorder, [this] { tapAction(); },
                              [this] { return longPressAction(); }, image, isEmpty, _svgAsset, this);
    layout()->addWidget(_circle);
}

void InAppStory::paintEvent(QPaintEvent *)
{
    if (!showsUnseenBorder())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(InAppStoryScope::colors(*_service).accent, 3));
    p.setBrush(Qt::NoBrush);
    // The 2.5 px inset centres the 3 px pen so that its outer edge stays 1 px inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
}

void InAppStory::tapAction()
{
    if (!_service)
        return;
    // With stories, the viewer opens as a detached task. With none, this widget is handed to the
    // empty-feed action if one was given.
    if (!_service->stories().isEmpty())
        QCoro::connect(open(this, _service), this, [] {});
    else if (_onEmpty)
        _onEmpty(this);
}

QCoro::Task<void> InAppStory::longPressAction()
{
    QPointer<InAppStory> self(this);
    if (!_service)
        co_return;
    // With the state set to loading, showsUnseenBorder no longer matches while the forced reload
    // runs.
    _service->setState(StoryState::loading);
    co_await _service->getDataFromServer(true);
    // The widget may be gone after the await. If it still exists, tapAction opens the reloaded
    // feed or runs the empty action.
    if (self)
        tapAction();
}

InAppStorySr *InAppStory::openViewer() { return lastViewer(); }

QCoro::Task<void> InAppStory::open(QWidget *context, InAppStoryVM *service)
{
    // window() is the top-level widget, so the scope covers the whole window wherever the ring
    // sits.
    QWidget *window = context ? context->window() : nullptr;
    if (!window || !service)
        co_return;
    QPointer<InAppStoryVM> guard(service);
    auto *scope = new InAppStoryScope(service, window);
    scope->setGeometry(window->rect());
    // The viewer is a child of the scope, so its constructor finds the service through
    // InAppStoryScope::read.
    auto *viewer = new InAppStorySr(scope);
    lastViewer() = viewer;
    // Closing the viewer deletes the scope later, and the Follow filter goes with it.
    QObject::connect(viewer, &InAppStorySr::closed, scope, [scope] { scope->deleteLater(); });
    scope->show();
    scope->raise();
    viewer->show();
    viewer->setFocus();
    // The scope follows the window's size.
    struct Follow : QObject {
        QWidget *scope;
        // Parented to the scope, so the filter disappears with the scope. It returns false, so the
        // window still handles every resize.
        Follow(QWidget *w, QWidget *s) : QObject(s), scope(s) { w->installEventFilter(this); }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                scope->setGeometry(static_cast<QWidget *>(o)->rect());
            return false;
        }
    };
    new Follow(window, scope);
    // The viewer deletes itself as it closes, so the wait is on a relay this frame owns.
    QTimer relay;
    relay.setSingleShot(true);
    // start(0) defers the timeout to the next pass of the event loop.
    QObject::connect(viewer, &InAppStorySr::closed, &relay, [&relay] { relay.start(0); });
    co_await qCoro(&relay, &QTimer::timeout);
    // The service may have been deleted while the viewer was open. If it still exists, its state
    // is recomputed from its current list.
    if (guard)
        guard->getStoriesState(guard->stories());
}

} // namespace korvel
