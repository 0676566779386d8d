#pragma once
// Animated changes of the main window's look. DesktopTransition: when the page stack shows
// another page, the page that goes is drawn over the new one and fades out. ThemeChangeAnimation:
// when the appearance mode changes, the window as it looked before is drawn over it and fades
// out over 200 ms, so the new look blends in instead of flipping.
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QStackedWidget;
class QVariantAnimation;
class QWidget;

namespace korvel {

// A snapshot laid over a widget that fades out and then removes itself.
class FadingSnapshot : public QObject {
    Q_OBJECT
public:
    static FadingSnapshot *start(QWidget *over, const QPixmap &snapshot, int durationMs);
    QWidget *overlay() const { return _overlay; }
    bool isRunning() const;

private:
    QPointer<QWidget> _overlay;
    QVariantAnimation *_animation = nullptr;
};

class DesktopTransition : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 180;
    // Animates the page changes of that stack for as long as it lives.
    static DesktopTransition *attach(QStackedWidget *stack);
    // The fade now running, none when idle.
    FadingSnapshot *current() const { return _current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DesktopTransition(QStackedWidget *stack);
    QStackedWidget *_stack;
    QPointer<FadingSnapshot> _current;
};

class ThemeChangeAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 200;
    static ThemeChangeAnimation *attach(QWidget *root);
    FadingSnapshot *current() const { return _current; }

private:
    explicit ThemeChangeAnimation(QWidget *root);
    QWidget *_root;
    QPixmap _before;
    QPointer<FadingSnapshot> _current;
};

} // namespace korvel
