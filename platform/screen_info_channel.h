#pragma once
// The displays and the mouse pointer, in logical pixels of the virtual desktop.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace korvel::platform {

struct DisplayInfo {
    QString name;
    QRect geometry;      // the whole display
    QRect visibleArea;   // without panels and docks
    double scaleFactor = 1.0;
    bool primary = false;
};

class ScreenInfoChannel {
public:
    virtual ~ScreenInfoChannel() = default;
    virtual QList<DisplayInfo> displays() const = 0;
    virtual DisplayInfo primaryDisplay() const = 0;
    virtual QPoint cursorPosition() const = 0;
};

} // namespace korvel::platform
