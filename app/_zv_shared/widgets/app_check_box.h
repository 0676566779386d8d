#pragma once
// The kit's check box: a rounded square, filled with the accent colour and ticked in white when
// checked, outlined in the hint colour otherwise. The grids paint the same box in their cells.
#include <QAbstractButton>
#include <QColor>
#include <QRectF>

class QPainter;

namespace korvel {

void paintAppCheckBox(QPainter *painter, const QRectF &box, bool checked, const QColor &accent, const QColor &rim);

class AppCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppCheckBox(bool checked = false, int size = 20, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _size;
};

// The kit's radio mark: a ring in the hint colour, or in the accent colour around a filled dot
// when on. Choice buttons carry it before their text.
class AppRadioMark : public QWidget {
    Q_OBJECT
public:
    explicit AppRadioMark(bool on = false, int size = 18, QWidget *parent = nullptr);
    bool isOn() const { return _on; }
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _on;
    int _size;
};

} // namespace korvel
