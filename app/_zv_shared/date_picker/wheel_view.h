#pragma once
// A picker wheel: items 35 high that snap under a centre band, scrolled by dragging, moved one
// item per mouse-wheel notch or tap (150 ms, ease-out; quick notches add up), and by the arrow keys.
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvel {

class WheelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int itemHeight = 35;
    static constexpr int stepMs = 150;

    explicit WheelView(QWidget *parent = nullptr);

    void setItemCount(int count);
    int itemCount() const { return _count; }
    void setLabelProvider(std::function<QString(int)> labels);
    QString labelAt(int index) const { return _labels ? _labels(index) : QString::number(index); }

    int currentIndex() const;
    double position() const { return _position; }
    // Moves without animation; reports the new index unless silent.
    void jumpTo(int index, bool silent = false);
    // One move of `delta` items from the pending target (or the centre), animated.
    void step(int delta);
    // Items were inserted before the centre: keeps the same item under it, reporting nothing.
    void shiftForInsertedItems(int inserted);
    std::optional<int> pendingTarget() const { return _target; }

    // Called when the item under the centre changes.
    std::function<void(int index)> onIndexChanged;

    QSize sizeHint() const override { return QSize(120, itemHeight * 5); }

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setPosition(double position);
    void animateTo(double target, int ms);
    int indexAtY(int y) const;

    int _count = 0;
    double _position = 0;
    int _reported = 0;
    std::function<QString(int)> _labels;
    QVariantAnimation *_anim = nullptr;
    std::optional<int> _target;
    std::optional<QPointF> _pressPos;
    double _pressPosition = 0;
    bool _dragged = false;
};

} // namespace korvel
