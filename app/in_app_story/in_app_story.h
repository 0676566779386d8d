#pragma once
// The story ring of the side bar: the feed's avatar in a circle, a border in the accent colour
// while some story is unseen, a turning gradient ring when pressed, and the full-screen viewer
// on a tap (or the empty-feed action when there is no story). A long press reloads the feed
// first.
#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>

#include "in_app_story/in_app_story_vm.h"

namespace korvel {

class InAppStorySr;
class StoryNetworkImage;

// Paints the turning ring over an area w wide at progress p (0 to 1) with `segments` arcs.
struct StoryRingPainter {
    double progress = 0;
    int segments = 5;
    void paint(QPainter &painter, double width) const;
    // Arc k: its start angle (radians, clockwise from the positive x axis) and its sweep.
    std::pair<double, double> arc(int k) const;
};

class StoryCircle : public QAbstractButton {
    Q_OBJECT
public:
    StoryCircle(QColor fill, QColor edge, std::function<void()> onTap, std::function<QCoro::Task<void>()> onLongPress,
                QWidget *avatar, bool isEmpty, QString fallbackAsset, QWidget *parent = nullptr);

    bool isAnimating() const { return _animating; }
    double animationValue() const { return _controller.currentValue().toDouble(); }
    // One turn of the ring; 3000 ms unless tests shorten it.
    static int turnMs();
    static void setTurnMs(int ms);

    // The press actions, as a tap and a long press run them.
    QCoro::Task<void> tap();
    QCoro::Task<void> longPress();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QCoro::Task<void> animate(int count);

    QColor _fill, _edge;
    std::function<void()> _onTap;
    std::function<QCoro::Task<void>()> _onLongPress;
    QWidget *_avatar;
    bool _isEmpty;
    QString _fallbackAsset;
    QVariantAnimation _controller;
    bool _animating = false;
    QTimer *_pressTimer = nullptr;
    bool _longPressed = false;
};

class InAppStory : public QWidget {
    Q_OBJECT
public:
    using EmptyAction = std::function<void(QWidget *context)>;
    InAppStory(InAppStoryVM *service, int size, QString svgAsset, EmptyAction onEmpty, QWidget *parent = nullptr);

    StoryCircle *circle() const { return _circle; }
    bool showsUnseenBorder() const;

    // Opens the viewer over the window of context, inside a scope holding the service; completes
    // when the viewer has closed, after the service's state was set from its list.
    static QCoro::Task<void> open(QWidget *context, InAppStoryVM *service);
    // The viewer opened last, while it is open.
    static InAppStorySr *openViewer();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void tapAction();
    QCoro::Task<void> longPressAction();

    QPointer<InAppStoryVM> _service;
    int _size;
    QString _svgAsset;
    EmptyAction _onEmpty;
    StoryCircle *_circle = nullptr;
};

} // namespace korvel
