#pragma once
// The full-screen story viewer: a phone-shaped stage in the middle of a dimmed backdrop, one
// progress bar per story along its top, previous and next buttons beside it, a close button, keys,
// tap zones, press-and-hold and a downward drag to close. It plays the feed service's live list,
// each story for its duration (a playable video for its own length), marks each story seen as it
// opens, and closes after the last one. It needs an InAppStoryScope above it.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "in_app_story/in_app_story_vm.h"
#include "in_app_story/story_video_player.h"

class QAbstractButton;

namespace korvel {

// The progress of the current story, 0 to 1 over its duration; completion moves the viewer on.
class StoryProgress : public QObject {
    Q_OBJECT
public:
    explicit StoryProgress(QObject *parent = nullptr);
    int duration() const { return _durationMs; }
    void setDuration(int ms);
    double value() const;
    void setValue(double v);
    bool isRunning() const { return _running; }
    void start();  // continues from where it stands
    void stop();   // stops where it stands
    void reset();  // back to 0, stopped
    // Ends the current run at once, as if its time had passed.
    void finish();

signals:
    void changed();
    void completed();

private:
    void tick();
    int _durationMs = 500;
    double _base = 0;
    bool _running = false;
    QElapsedTimer _clock;
    QTimer _timer;
};

class AnimatedBar : public QWidget {
    Q_OBJECT
public:
    AnimatedBar(StoryProgress *progress, int index, int current, QWidget *parent = nullptr);
    void setCurrent(int current);
    // The share of the bar drawn white.
    double filled() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    StoryProgress *_progress;
    int _index;
    int _current;
};

class InAppStorySr : public QWidget {
    Q_OBJECT
public:
    explicit InAppStorySr(QWidget *parent = nullptr);
    ~InAppStorySr() override;

    int currentIndex() const { return _current; }
    StoryProgress *progress() const { return _progress; }
    QWidget *stage() const { return _stage; }
    QWidget *page() const { return _page; }
    QAbstractButton *previousButton() const { return _previous; }
    QAbstractButton *nextButton() const { return _next; }
    QAbstractButton *closeButton() const { return _close; }
    QList<AnimatedBar *> bars() const { return _bars; }
    bool isOverlayVisible() const { return _overlayVisible; }
    bool isHeld() const { return _held; }
    bool isClosing() const { return _closing; }
    bool hasVideoFailed() const { return _videoFailed; }
    bool isAnswerFocused() const { return _answerFocused; }

    // The stage size for a window: height clamp(H − 48, 320, 844), width clamp(390·h/844, 0, W − 160).
    static QSize stageSizeFor(const QSize &window);

    void next() { move(true); }
    void previous() { move(false); }
    void close();
    void pause();
    void resume();
    void togglePause();
    void hold();
    void release();
    // A tap on the stage at x (from its left edge), acted on 100 ms later unless cancelled.
    void tapAt(double x);

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();
    void loadStory(bool animateToPage = true);
    void move(bool next);
    void setUpVideo(int index);
    void releaseVideo();
    void showPage();
    void relayout();
    void setOverlayVisible(bool visible);

    QPointer<InAppStoryVM> _service;
    int _current = 0;
    StoryProgress *_progress = nullptr;
    QWidget *_stage = nullptr;
    QWidget *_pageHost = nullptr;
    QPointer<QWidget> _page;
    QWidget *_shade = nullptr;
    QWidget *_barRow = nullptr;
    QList<AnimatedBar *> _bars;
    QAbstractButton *_previous = nullptr;
    QAbstractButton *_next = nullptr;
    QAbstractButton *_close = nullptr;
    // A video story's player and its picture, while that story shows.
    StoryVideoPlayer *_player = nullptr;
    QPointer<QWidget> _videoView;
    QPointer<QWidget> _playButton;
    quint64 _videoGeneration = 0;
    bool _videoReady = false;
    bool _held = false;
    bool _tapPending = false;
    bool _overlayVisible = true;
    bool _closing = false;
    bool _videoFailed = false;
    bool _answerFocused = false;
    QTimer _longPress;
    QPointF _pressPos;
    bool _pressed = false;
    bool _dragged = false;
};

} // namespace korvel
