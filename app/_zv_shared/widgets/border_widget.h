#pragma once
// A section box: 16 pixels of padding inside a rounded (12) border of the divider's thickness.
#include <QWidget>

namespace korvel {

class BorderWidget : public QWidget {
    Q_OBJECT
public:
    explicit BorderWidget(QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return _child; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *_child;
};

} // namespace korvel
