#pragma once
// A plain rounded rectangle in one fill colour, with an optional one-pixel border, behind whatever
// its layout holds: the cards, chips and icon boxes of the settings, team, sync and story pages.
#include <QColor>
#include <QFrame>

namespace korvel {

class RoundedBox : public QFrame {
public:
    explicit RoundedBox(QColor fill, QColor border = QColor(), qreal radius = 12, QWidget *parent = nullptr);

    void setFill(QColor fill);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor _fill, _border;
    qreal _radius;
};

} // namespace korvel
