#pragma once
// A freehand pad on which the user signs with the mouse (or a pen): strokes in a blue pen on a
// transparent picture, so the signature prints over the page. It can start from a stored
// signature, which the user then draws over or clears.
#include <QImage>
#include <QWidget>

namespace korvel {

class SignaturePad : public QWidget {
    Q_OBJECT
public:
    static constexpr int padHeight = 350;
    static constexpr qreal penWidth = 5;

    explicit SignaturePad(QWidget *parent = nullptr);

    // Starts from a stored picture (drawn centred, scaled down to fit, once the pad has its size).
    void setInitialImage(const QImage &image);
    void clear();
    bool isEmpty() const { return _empty; }
    // Whether the user drew or cleared since the pad was made or given its picture.
    bool isModified() const { return _modified; }
    // The drawing cut to its ink with a small margin, transparent around the strokes; a null
    // picture when nothing is drawn.
    QImage image() const;
    static QColor penColor() { return QColor(0x1f, 0x4f, 0xd8); }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void strokeTo(const QPointF &point);
    void ensureCanvas();
    void drawInitial();

    QImage _canvas; // device pixels, transparent
    QPointF _last;
    bool _drawing = false;
    bool _empty = true;
    bool _modified = false;
    QImage _initial; // waiting for the pad's size
};

} // namespace korvel
