#pragma once
// A scrolling area whose scroll bar always sits at the right edge, whatever the reading direction,
// and can begin below a fixed header (the grid puts it under its header rows). The content keeps
// the direction of the UI language.
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace korvel {

class AppScrollBar : public QWidget {
    Q_OBJECT
public:
    // Wraps content in a scroll area of its own.
    explicit AppScrollBar(QWidget *content, int topOffset = 0, QWidget *parent = nullptr);
    // Wraps a scrolling view that already exists (a table, a list): its vertical bar is replaced
    // by the kit's bar at the right edge.
    explicit AppScrollBar(QAbstractScrollArea *area, int topOffset = 0, QWidget *parent = nullptr);

    QAbstractScrollArea *area() const { return _area; }
    // The bar the user sees (the area's own when topOffset is 0, the detached strip otherwise).
    QScrollBar *bar() const;
    int topOffset() const { return _topOffset; }
    // The direction the content is laid out in (follows the application's).
    Qt::LayoutDirection contentDirection() const;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *) override;

private:
    void setUp(QAbstractScrollArea *area, int topOffset);
    void placeStrip();
    void applyDirection();

    QAbstractScrollArea *_area = nullptr;
    QWidget *_content = nullptr;
    QScrollBar *_strip = nullptr;
    int _topOffset = 0;
};

// Rebuilds its content with a hover flag and shows the pointer cursor while the mouse is over it.
class AppMouseRegin : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(bool isHovered)>;
    explicit AppMouseRegin(Builder builder, QWidget *parent = nullptr);
    bool isHovered() const { return _hovered; }
    QWidget *content() const { return _current; }

protected:
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    void rebuild();
    Builder _builder;
    QPointer<QWidget> _current;
    bool _hovered = false;
};

} // namespace korvel
