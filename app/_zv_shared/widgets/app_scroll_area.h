#pragma once
// The kit's scroll area, used by every page and sheet in place of a bare QScrollArea. Its vertical
// bar stays at the right edge whatever the reading direction, while the content keeps the
// direction it would have had (right to left in Persian). A press that nothing inside takes
// lets the user drag the content with the mouse, as on a touch screen.
#include <QPointer>
#include <QScrollArea>

namespace korvel {

class AppScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Frameless, resizing its widget to the viewport's width.
    explicit AppScrollArea(QWidget *parent = nullptr);

    // The direction the content is laid out in: the one the area inherits from where it sits.
    Qt::LayoutDirection contentDirection() const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void followSurroundings();
    void keepStartInView(int min, int max);

    QPointer<QWidget> _watchedParent;
    Qt::LayoutDirection _contentDirection = Qt::LeftToRight;
    bool _syncing = false;
    // Horizontal position counted from the start side, so right-to-left content opens at its start.
    bool _horizontalAtStart = true;
    // Mouse drag: where the press was, the bar values then, and whether it became a drag.
    QPoint _pressAt;
    QPoint _valuesAtPress;
    bool _pressed = false;
    bool _dragging = false;
};

} // namespace korvel
