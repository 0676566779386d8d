/*
 * Runs the full-screen story viewer: a dimmed backdrop, a centred stage with rounded corners that
 * hosts one page at a time, progress bars along its top, and previous, next and close buttons.
 * StoryProgress is a timer-driven clock from 0 to 1; its completed signal advances the viewer, and
 * AnimatedBar reads its value to fill the current bar. loadStory builds the page for _current,
 * then either starts the clock with the story's duration or, for a video, fetches the file and
 * starts the clock once the player reports it loaded. Stage presses are filtered: a hold pauses, a
 * tap in an outer fifth moves, and a downward drag closes. A generation counter discards video
 * callbacks that arrive after the viewer has moved on.
 */
#include "in_app_story/in_app_story_sr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QCoro/QCoroTask>

#include "_zv_shared/widgets/kit_assets.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "in_app_story/in_app_story_scope.h"
#include "in_app_story/story_media_loader.h"
#include "in_app_story/story_pages.h"
#include "in_app_story/story_video_player.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

// A round white-on-translucent icon button of the viewer.
class ViewerIconButton : public QAbstractButton {
public:
    ViewerIconButton(const QString &icon, int iconSize, QWidget *parent)
        : QAbstractButton(parent), _icon(icon), _iconSize(iconSize)
    {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        // With no focus, the keyboard stays on the viewer, so the arrow, space and Escape keys
        // keep working after a click.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A disabled button (previous at the first story, next at the last) draws at 25 % opacity.
        p.setOpacity(isEnabled() ? 1.0 : 0.25);
        QColor fill(Qt::white);
        fill.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(_icon), QSize(_iconSize, _iconSize), Qt::white,
                                                devicePixelRatioF());
        p.drawPixmap(QRect((width() - _iconSize) / 2, (height() - _iconSize) / 2, _iconSize, _iconSize), pm);
    }
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::EnabledChange)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QAbstractButton::changeEvent(e);
    }

private:
    QString _icon;
    int _iconSize;
};

// The shade along the top of the stage; it lets the pointer through.
class TopShade : public QWidget {
public:
    explicit TopShade(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        // An alpha of 0x66 is 40 % black at the top, fading to transparent at the bottom of the 90
        // px shade.
        g.setColorAt(0, QColor::fromRgba(0x66000000));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), g);
    }
};

// The row of bars takes taps so they do not reach the tap zones.
class BarRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Accepting the event stops it from propagating to the stage, whose event filter would
    // otherwise start a press, a hold or a tap.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
};

// The press length that counts as a hold, the delay before a tap acts, and the clock length for a
// failed video whose story gives no duration.
constexpr int kLongPressMs = 500;
constexpr int kTapDelayMs = 100;
constexpr int kFailedVideoFallbackMs = 8000;

} // namespace

// ---- progress ----

StoryProgress::StoryProgress(QObject *parent) : QObject(parent)
{
    // About 60 ticks a second. The value comes from the elapsed clock, so a late tick does not
    // slow the progress.
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, &StoryProgress::tick);
}

void StoryProgress::setDuration(int ms)
{
    // The value reached so far becomes the new base and the clock restarts, so the rest of the bar
    // fills at the new rate. For example, at 0.5 a switch to 10000 ms needs 5 s more.
    const double v = value();
    _durationMs = qMax(0, ms);
    _base = v;
    if (_running)
        _clock.restart();
}

double StoryProgress::value() const
{
    if (!_running)
        return _base;
    if (_durationMs <= 0)
        return 1.0;
    // For example, a base of 0.25, a duration of 4000 ms and 1000 ms elapsed give 0.5. Values past
    // 1 are capped.
    return qMin(1.0, _base + double(_clock.elapsed()) / _durationMs);
}

void StoryProgress::setValue(double v)
{
    // Clamped to 0..1. The clock restarts, so value() counts on from the new position.
    _base = qBound(0.0, v, 1.0);
    if (_running)
        _clock.restart();
    emit changed();
}

void StoryProgress::start()
{
    if (_running)
        return;
    _running = true;
    _clock.restart();
    _timer.start();
    // A run of no length ends at once (after the current event).
    if (_durationMs <= 0 || _base >= 1.0)
        QTimer::singleShot(0, this, &StoryProgress::tick);
}

void StoryProgress::stop()
{
    if (!_running)
        return;
    // Freezes the value reached, so a later start continues from it.
    _base = value();
    _running = false;
    _timer.stop();
    emit changed();
}

void StoryProgress::reset()
{
    // Returns to 0 without emitting completed, so a reset never advances the viewer.
    _running = false;
    _timer.stop();
    _base = 0;
    emit changed();
}

void StoryProgress::finish()
{
    _running = false;
    _timer.stop();
    _base = 1.0;
    emit changed();
    // completed is connected to next() in the viewer, so finishing moves on from the current
    // story.
    emit completed();
}

void StoryProgress::tick()
{
    if (!_running)
        return;
    // changed is emitted before the check, so the bar repaints at every step; reaching 1 calls
    // finish.
    emit changed();
    if (value() >= 1.0)
        finish();
}

// ---- bars ----

AnimatedBar::AnimatedBar(StoryProgress *progress, int index, int current, QWidget *parent)
    : QWidget(parent), _progress(progress), _index(index), _current(current)
{
    setFixedHeight(4);
    // Only the current story's bar repaints on a tick. The other bars are full or empty and change
    // only through setCurrent.
    connect(progress, &StoryProgress::changed, this, [this] {
        if (_index == _current)
            update();
    });
}

void AnimatedBar::setCurrent(int current)
{
    _current = current;
    update();
}

double AnimatedBar::filled() const
{
    if (_index < _current)
        return 1.0;
    if (_index > _current)
        return 0.0;
    return qBound(0.0, _progress->value(), 1.0);
}

void AnimatedBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor track(Qt::white);
    track.setAlphaF(0.38);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    const double f = filled();
    if (f > 0) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 0, width() * f, height()), 2, 2);
    }
}

// ---- viewer ----

QSize InAppStorySr::stageSizeFor(const QSize &window)
{
    // The height is the window height minus 48, kept within 320..844. The width keeps the 390:844
    // ratio but leaves 160 px for the arrows. For example, an 800 px tall window gives a height of
    // 752 and a width of int(390·752/844) = 347.
    const int h = qBound(320, window.height() - 48, 844);
    const int w = qBound(0, int(390.0 * h / 844.0), qMax(0, window.width() - 160));
    return {w, h};
}

InAppStorySr::InAppStorySr(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inAppStorySr"));
    setFocusPolicy(Qt::StrongFocus);
    // The parent must sit under an InAppStoryScope, as open arranges; read asserts this. The
    // service is read once, here.
    _service = InAppStoryScope::read(this);
    _progress = new StoryProgress(this);
    connect(_progress, &StoryProgress::completed, this, [this] { next(); });

    _stage = new QWidget(this);
    _stage->setObjectName(QStringLiteral("storyStage"));
    _stage->setAttribute(Qt::WA_Hover);
    _stage->setMouseTracking(true);
    // The viewer handles the stage's hover and mouse events in eventFilter instead of subclassing
    // the stage.
    _stage->installEventFilter(this);
    _pageHost = new QWidget(_stage);
    _pageHost->setObjectName(QStringLiteral("storyPageHost"));
    _pageHost->setLayoutDirection(QApplication::layoutDirection());
    _shade = new TopShade(_stage);
    _barRow = new BarRow(_stage);

    _previous = new ViewerIconButton(QStringLiteral("chevron-left"), 32, this);
    _previous->setObjectName(QStringLiteral("storyPrevious"));
    connect(_previous, &QAbstractButton::clicked, this, [this] { previous(); });
    _next = new ViewerIconButton(QStringLiteral("chevron-right"), 32, this);
    _next->setObjectName(QStringLiteral("storyNext"));
    connect(_next, &QAbstractButton::clicked, this, [this] { next(); });
    _close = new ViewerIconButton(QStringLiteral("close"), 26, this);
    _close->setObjectName(QStringLiteral("storyClose"));
    _close->setToolTip(QStringLiteral("Esc"));
    connect(_close, &QAbstractButton::clicked, this, [this] { close(); });

    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    // A hold starts only if the press is still down and has not turned into a drag.
    connect(&_longPress, &QTimer::timeout, this, [this] {
        if (_pressed && !_dragged)
            hold();
    });

    // One bar per story, made here; later changes to the list do not add bars.
    if (_service) {
        for (int i = 0; i < _service->stories().size(); ++i) {
            auto *bar = new AnimatedBar(_progress, i, 0, _barRow);
            bar->setObjectName(QStringLiteral("storyBar"));
            _bars << bar;
        }
    }
    if (parent) {
        setGeometry(parent->rect());
        // The viewer follows its parent's size through eventFilter.
        parent->installEventFilter(this);
    }
    relayout();
    // The story is chosen after the first frame.
    QTimer::singleShot(0, this, [this] { begin(); });
}

InAppStorySr::~InAppStorySr()
{
    releaseVideo();
}

void InAppStorySr::begin()
{
    if (!_service || _closing || _service->stories().isEmpty())
        return;
    setFocus();
    const QList<Story> &list = _service->stories();
    _current = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (!list[i].hasSeen) {
            // The first story with that story's id.
            _current = i;
            // When the id tests true, the earliest entry sharing that id is chosen. j reaches i at
            // the latest, so _current never moves past the unseen story.
            if (list[i].id)
                for (int j = 0; j < list.size(); ++j)
                    if (list[j].id == list[i].id) {
                        _current = j;
                        break;
                    }
            break;
        }
    }
    // Passing false skips the reset; a new viewer's clock is already at 0.
    loadStory(false);
}

void InAppStorySr::relayout()
{
    const QSize window = size();
    const QSize s = stageSizeFor(window);
    // For example, a 347 px stage gives a 475 px row, which starts at x0 = 402 in a 1280 px wide
    // window.
    const int rowWidth = 48 + 16 + s.width() + 16 + 48;
    const int x0 = (window.width() - rowWidth) / 2;
    const int y0 = (window.height() - s.height()) / 2;
    // Previous, stage, next: left to right whatever the language.
    _previous->move(x0, y0 + (s.height() - 48) / 2);
    _stage->setGeometry(x0 + 64, y0, s.width(), s.height());
    _next->move(x0 + 64 + s.width() + 16, y0 + (s.height() - 48) / 2);
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    // The close button sits 16 px from the top right, or from the top left in right-to-left
    // layouts.
    _close->move(rtl ? 16 : window.width() - 16 - 48, 16);
    // The stage's rounded corners clip every page.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(s)), 20, 20);
    _stage->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    _pageHost->setGeometry(_stage->rect());
    if (_page)
        _page->setGeometry(_pageHost->rect());
    _shade->setGeometry(0, 0, s.width(), 90);
    _barRow->setGeometry(16, 14, qMax(0, s.width() - 32), 4);
    const int n = int(_bars.size());
    if (n > 0) {
        // The bars share the row evenly with 2 px on each side. For example, 315 px and 5 stories
        // give 63 px slots and 59 px bars.
        const double slot = double(_barRow->width()) / n;
        for (int i = 0; i < n; ++i)
            _bars[i]->setGeometry(int(i * slot) + 2, 0, qMax(1, int(slot) - 4), 4);
    }
    // The shade and bars are raised over the page; showPage raises them again for each new page.
    _shade->raise();
    _barRow->raise();
}

void InAppStorySr::resizeEvent(QResizeEvent *) { relayout(); }

void InAppStorySr::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor backdrop = _service ? InAppStoryScope::colors(*_service).backdrop : QColor(Qt::black);
    // The backdrop is forced to 80 % opacity whatever colour the theme gives.
    backdrop.setAlphaF(0.8);
    p.fillRect(rect(), backdrop);
    // The stage's shadow (black at 54 %, 8 down, blurred over 32) and its white ground.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF stage(_stage->geometry());
    constexpr int steps = 16;
    // Sixteen rings, spread from 16 px down to 1 px and drawn largest first, each add black with
    // alpha int(0.54·255/16·1.6) = 13, so the shadow darkens toward the stage.
    for (int i = steps; i >= 1; --i) {
        const qreal spread = 16.0 * i / steps;
        QPainterPath ring;
        ring.addRoundedRect(stage.translated(0, 8).adjusted(-spread, -spread, spread, spread), 20 + spread, 20 + spread);
        p.fillPath(ring, QColor(0, 0, 0, int(0.54 * 255 / steps * 1.6)));
    }
    QPainterPath path;
    path.addRoundedRect(stage, 20, 20);
    p.fillPath(path, Qt::white);
}

void InAppStorySr::setOverlayVisible(bool visible)
{
    _overlayVisible = visible;
    for (QWidget *w : {_shade, _barRow}) {
        // The opacity effect is created once per widget and reused by later fades.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(w);
            effect->setOpacity(1.0);
            w->setGraphicsEffect(effect);
        }
        // Each fade lasts 500 ms, is parented to its widget and deletes itself when stopped.
        auto *fade = new QPropertyAnimation(effect, "opacity", w);
        fade->setDuration(500);
        fade->setEndValue(visible ? 1.0 : 0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void InAppStorySr::showPage()
{
    if (_page) {
        _page->hide();
        _page->deleteLater();
    }
    if (!_service || _current < 0 || _current >= _service->stories().size())
        return;
    StoryPageContext c;
    c.service = _service;
    c.index = _current;
    c.colors = InAppStoryScope::colors(*_service);
    c.texts = InAppStoryTexts::forLocale(KorvelGlobal::instance()->appLocale());
    c.font = _service->config().theme.fontFamily;
    c.stage = _stage->size();
    const Story &s = _service->stories()[_current];
    QWidget *page = nullptr;
    switch (s.type) {
    case StoryType::image: page = new ImageStoryWidget(c, _pageHost); break;
    case StoryType::simpleText: page = new SimpleTextWidget(c, _pageHost); break;
    case StoryType::poll: page = new PollQuestionWidget(c, _pageHost); break;
    case StoryType::questionAnswer: {
        auto *q = new StoryAnswerQuestionWidget(c, [this] { next(); }, _pageHost);
        // While the answer field has focus, the story stays paused so the clock does not cut
        // typing short. The flag also keeps togglePause and hover from resuming.
        connect(q, &StoryAnswerQuestionWidget::answerFocusChanged, this, [this](bool focused) {
            _answerFocused = focused;
            if (focused)
                pause();
            else
                resume();
        });
        page = q;
        break;
    }
    case StoryType::video:
        // The video page is rebuilt up to three ways during a story: while waiting (no view), once
        // ready (the player's view and a play button), or after a failure.
        if (_videoFailed)
            page = new VideoUnavailable(s.video ? s.video->url : QString(), c.colors, c.font, c.texts, _pageHost);
        else
        {
            QWidget *controls = nullptr;
            if (_videoReady) {
                QPointer<InAppStorySr> self(this);
                // The play button asks through a QPointer whether the player is playing, so it
                // never touches a deleted viewer.
                auto *play = new StoryPlayButton([self] { return self && self->_player && self->_player->isPlaying(); });
                connect(play, &QAbstractButton::clicked, this, [this] { togglePause(); });
                _playButton = play;
                controls = play;
            }
            page = new StoryVideoWidget(c, _videoReady ? _videoView.data() : nullptr, _pageHost, controls);
        }
        break;
    }
    _page = page;
    page->setGeometry(_pageHost->rect());
    page->show();
    _shade->raise();
    _barRow->raise();
}

void InAppStorySr::loadStory(bool animateToPage)
{
    if (!_service || _current < 0 || _current >= _service->stories().size())
        return;
    // Moving between stories resets the clock; the first load from begin does not.
    if (animateToPage)
        _progress->reset();
    // Cleared before showPage, so an earlier video's failure does not show on this page.
    _videoFailed = false;
    for (AnimatedBar *bar : _bars)
        bar->setCurrent(_current);
    // Previous is disabled at the first story and next at the last.
    _previous->setEnabled(_current > 0);
    _next->setEnabled(_current < _service->stories().size() - 1);
    const Story &s = _service->stories()[_current];
    showPage();
    if (s.type == StoryType::video) {
        _progress->reset();
        setUpVideo(_current);
    } else {
        // Durations are in seconds, so 5 becomes 5000 ms. A duration of 0 or less ends the run at
        // once, which advances the viewer.
        _progress->setDuration(s.duration * 1000);
        _progress->start();
    }
    if (!s.hasSeen)
        _service->markSeen(_current); // saves the list and sets the state
}

void InAppStorySr::releaseVideo()
{
    // Bumping the generation makes every pending fetch and player callback of the old video return
    // early.
    ++_videoGeneration;
    _videoReady = false;
    if (_player) {
        _player->dispose();
        _player = nullptr;
    }
    // The view is deleted later, since it may still be on screen inside the page.
    if (_videoView) {
        _videoView->hide();
        _videoView->deleteLater();
        _videoView = nullptr;
    }
}

void InAppStorySr::move(bool forward)
{
    if (!_service || _closing)
        return;
    // Going back at the first story does nothing.
    if (!forward && _current == 0)
        return;
    // The clock stops and the video is released before _current changes, so callbacks of the old
    // story see a stale generation.
    _progress->stop();
    releaseVideo();
    // Going forward at the last story closes the viewer.
    if (forward && _current >= _service->stories().size() - 1) {
        _current = 0;
        close();
        return;
    }
    _current += forward ? 1 : -1;
    // Text entry ends; the viewer keeps the keys.
    setFocus();
    _answerFocused = false;
    loadStory(true);
}

void InAppStorySr::setUpVideo(int index)
{
    const Story &s = _service->stories()[index];
    const QString raw = s.video ? s.video->url : QString();
    if (raw.isEmpty()) {
        // Nothing to play: straight on (after the current event, so loading finishes first).
        QTimer::singleShot(0, this, [this, index] {
            // The skip is dropped if the viewer has moved to another story in the meantime.
            if (_current == index)
                next();
        });
        return;
    }
    // This generation identifies every callback of this video; any later release or setup makes
    // them stale.
    const quint64 generation = ++_videoGeneration;
    // Characters a URI may not hold are percent-encoded.
    const QUrl url = QUrl::fromEncoded(QUrl(raw, QUrl::TolerantMode).toEncoded());
    const int storyDuration = s.duration;
    QPointer<InAppStorySr> self(this);
    // Shows the unavailable page and runs the clock for the story's duration, or 8 s when it gives
    // none, so the viewer still moves on.
    auto failed = [self, generation, index, storyDuration] {
        if (!self || self->_videoGeneration != generation || self->_current != index)
            return;
        self->_videoFailed = true;
        self->_videoReady = false;
        self->showPage();
        self->_progress->setDuration(storyDuration > 0 ? storyDuration * 1000 : kFailedVideoFallbackMs);
        self->_progress->reset();
        self->_progress->start();
    };
    // Fetches through the service's cache manager, limited to maxVideoBytes, and delivers a Result
    // holding a local file path.
    QCoro::connect(StoryMediaLoader::fetch(_service->cacheManager(), url, StoryMediaLoader::maxVideoBytes, 120000), this,
                   [self, generation, index, failed](const Result<QString> &file) {
                       // Each callback repeats the checks: the viewer is alive, the generation is
                       // the same and the story is the same.
                       if (!self || self->_videoGeneration != generation || self->_current != index)
                           return;
                       if (file.isFailure()) {
                           failed();
                           return;
                       }
                       StoryVideoPlayer::Events events;
                       events.failed = failed;
                       events.statusChanged = [self, generation, failed](StoryVideoPlayer::MediaStatus status) {
                           if (!self || self->_videoGeneration != generation || !self->_player)
                               return;
                           StoryVideoPlayer *player = self->_player;
                           if (status == StoryVideoPlayer::MediaStatus::Invalid) {
                               failed();
                           } else if (status == StoryVideoPlayer::MediaStatus::Loaded && !self->_videoReady) {
                               self->_videoReady = true;
                               self->showPage();
                               player->play();
                               self->_progress->setDuration(int(player->duration()));
                               self->_progress->reset();
                               self->_progress->start();
                           } else if (status == StoryVideoPlayer::MediaStatus::Ended) {
                               // The clip is rewound before the viewer advances.
                               player->setPosition(0);
                               self->next();
                           }
                       };
                       events.positionChanged = [self, generation, index](qint64 pos) {
                           if (!self || self->_videoGeneration != generation || self->_current != index || !self->_player)
                               return;
                           StoryVideoPlayer *player = self->_player;
                           // While playing, the video's position drives the bar. For example, 6000
                           // of 12000 ms sets 0.5.
                           if (player->duration() > 0 && player->isPlaying())
                               self->_progress->setValue(double(pos) / double(player->duration()));
                       };
                       events.playingChanged = [self] {
                           // Repaints the play button, so it reflects the playing state it
                           // queries.
                           if (self && self->_playButton)
                               self->_playButton->update();
                       };
                       QString error;
                       StoryVideoPlayer *player = StoryVideoPlayer::create(self, std::move(events), &error);
                       // On failure, create returns null and fills in error.
                       if (!player) {
                           // The video's page says it cannot play, as for a clip that fails.
                           ZvLogger::warning(error, QStringLiteral("InAppStory"));
                           failed();
                           return;
                       }
                       self->_player = player;
                       self->_videoView = player->view();
                       // The player plays the cached local file, not the remote URL.
                       player->setSource(QUrl::fromLocalFile(file.value()));
                   });
}

void InAppStorySr::close()
{
    // A second close, from a key, a drag or the backdrop, does nothing.
    if (_closing)
        return;
    _closing = true;
    _progress->stop();
    releaseVideo();
    // closed is what InAppStory::open waits for before it updates the service's state.
    emit closed();
    hide();
    deleteLater();
}

void InAppStorySr::pause()
{
    // The player is paused only if it is playing; the clock always freezes.
    if (_player && _player->isPlaying())
        _player->pause();
    _progress->stop();
}

void InAppStorySr::resume()
{
    // The player restarts only once it is ready, while the clock always starts.
    if (_player && _videoReady && !_player->isPlaying())
        _player->play();
    _progress->start();
}

void InAppStorySr::togglePause()
{
    // Ignored while an answer field has focus, since its focus changes already control pausing.
    if (_answerFocused)
        return;
    if (_progress->isRunning())
        pause();
    else
        resume();
}

void InAppStorySr::hold()
{
    setOverlayVisible(false);
    _held = true;
    // Cancels any pending tap, so a long press never also moves.
    _tapPending = false;
    pause();
}

void InAppStorySr::release()
{
    setOverlayVisible(true);
    _held = false;
    _tapPending = false;
    resume();
}

void InAppStorySr::tapAt(double x)
{
    if (_held)
        return;
    // The tap acts after 100 ms, and only if no hold has cleared _tapPending by then.
    _tapPending = true;
    QPointer<InAppStorySr> self(this);
    QTimer::singleShot(kTapDelayMs, this, [self, x] {
        if (!self || !self->_tapPending || self->_closing)
            return;
        self->_tapPending = false;
        // The viewer's width is used when the stage has none.
        const double w = self->_stage->width() > 0 ? self->_stage->width() : self->width();
        const bool isVideo = self->_service && self->_current < self->_service->stories().size() &&
                             self->_service->stories()[self->_current].type == StoryType::video;
        // The left 20 % goes back (except on a video story), the right 20 % goes forward, and the
        // middle does nothing. For example, on a 347 px stage, x < 69.4 goes back and x > 277.6
        // goes forward.
        if (x < 0.2 * w) {
            if (self->_current > 0 && !isVideo)
                self->previous();
        } else if (x > 0.8 * w) {
            self->next();
        }
    });
}

void InAppStorySr::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Right: next(); break;
    case Qt::Key_Left: previous(); break;
    case Qt::Key_Space: togglePause(); break;
    // Other keys go to QWidget and are not accepted here.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void InAppStorySr::mousePressEvent(QMouseEvent *e)
{
    // Anywhere outside the stage and the buttons: the backdrop. A disabled button passes its
    // press on; it is still a button, not the backdrop.
    e->accept();
    const QPoint at = e->position().toPoint();
    // Stage presses are consumed in eventFilter, so any press that reaches this handler outside
    // the three buttons closes the viewer.
    if (_previous->geometry().contains(at) || _next->geometry().contains(at) || _close->geometry().contains(at))
        return;
    close();
}

bool InAppStorySr::eventFilter(QObject *watched, QEvent *event)
{
    // The viewer covers its parent's rect after every resize; returning false lets the parent
    // handle the event too.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        return false;
    }
    if (watched != _stage)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Hovering the stage pauses the story and leaving it resumes, except while an answer has
        // focus or, for leaving, while a hold is on.
        if (!_answerFocused)
            pause();
        break;
    case QEvent::Leave:
        if (!_answerFocused && !_held)
            resume();
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        _pressed = true;
        _dragged = false;
        _pressPos = me->position();
        // A press starts the 500 ms hold timer; returning true consumes it.
        _longPress.start();
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A downward drag of more than 20 px closes the viewer; upward and sideways moves do not.
        // Moves are consumed only while a press is down.
        if (_pressed && me->position().y() - _pressPos.y() > 20) {
            _dragged = true;
            _longPress.stop();
            close();
        }
        return _pressed;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!_pressed)
            return false;
        _pressed = false;
        _longPress.stop();
        // A release ends a hold. Otherwise, if there was no drag, it counts as a tap at its x
        // position.
        if (_held)
            release();
        else if (!_dragged)
            tapAt(me->position().x());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
