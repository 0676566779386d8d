#pragma once
// Management of the main window: its state, its frame and its events.
#include <QColor>
#include <QSize>
#include <functional>
#include <optional>

#include "platform/channel_subscription.h"

namespace korvel::platform {

struct WindowOptions {
    std::optional<bool> titleBarHidden;      // true: no native title bar, the app draws its own
    bool leaveSpecialStates = true;          // leave full screen, unmaximise, restore
    bool centerOnPointerDisplay = false;     // centre on the display under the mouse pointer
    std::optional<QSize> size;
    std::optional<QSize> minimumSize;
    std::optional<QColor> backgroundColor;
    std::optional<bool> skipTaskbar;
};

enum class WindowEvent {
    Maximize,
    Unmaximize,
    Minimize,
    Restore,
    EnterFullScreen,
    LeaveFullScreen,
    Focus,
    Blur,
    Resize,
    Move,
    // A close request while prevent-close is on: the window stays open and the app decides.
    Close,
};

class WindowManagerChannel {
public:
    virtual ~WindowManagerChannel() = default;

    // Applies the options in the order of their members once the window can be shown, then
    // calls `ready` (on a later turn of the event loop).
    virtual void waitUntilReadyToShow(const WindowOptions &options, std::function<void()> ready) = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual void focus() = 0;
    virtual bool isFocused() const = 0;
    virtual void minimize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMaximized() const = 0;
    // Out of minimised, back to maximised or normal as the window was before.
    virtual void restore() = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool isFullScreen() const = 0;
    virtual void center() = 0; // on the display under the mouse pointer, else the primary one
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setTitleBarHidden(bool hidden) = 0;
    virtual void setBackgroundColor(QColor color) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    // Starts a window move driven by the mouse (for a title bar drawn by the app); call it from
    // a mouse-press handler.
    virtual void startDragging() = 0;

    // With prevent-close on, a close request becomes a WindowEvent::Close and the window stays.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // Closes the window as the user would; with prevent-close off this ends the program after
    // the shutdown handler has run (exit code 0).
    virtual void close() = 0;

    virtual SubscriptionId addListener(std::function<void(WindowEvent)> listener) = 0;
    virtual void removeListener(SubscriptionId id) = 0;
};

} // namespace korvel::platform
