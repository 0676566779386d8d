#pragma once
// Circular progress marks: the spinner of busy buttons and views, a determinate ring for known
// progress, and AppIndicator, the kit's small busy mark in the primary colour.
#include <QColor>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace korvel {

class AppProgressRing : public QWidget {
    Q_OBJECT
public:
    // diameter and stroke in logical pixels; an invalid colour means the theme's primary colour.
    explicit AppProgressRing(int diameter = 20, qreal stroke = 1.8, QColor color = {}, QWidget *parent = nullptr);

    // A percent from 0 to 100 draws that share of the ring; none spins endlessly.
    void setProgress(std::optional<double> percent);
    std::optional<double> progress() const { return _progress; }
    bool isSpinning() const { return !_progress.has_value(); }
    void setColor(const QColor &c) { _color = c; update(); }
    void setTrackColor(const QColor &c) { _track = c; update(); }
    QColor color() const;
    // The arc length drawn, in degrees (the whole ring is 360).
    double sweepDegrees() const;

    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int _diameter;
    qreal _stroke;
    QColor _color;
    QColor _track;
    std::optional<double> _progress;
    int _angle = 0;
    QTimer _timer;
};

// A circular progress indicator in the primary colour with 6 pixels around it.
class AppIndicator : public QWidget {
    Q_OBJECT
public:
    explicit AppIndicator(QWidget *parent = nullptr);
    AppProgressRing *ring() const { return _ring; }

private:
    AppProgressRing *_ring;
};

} // namespace korvel
