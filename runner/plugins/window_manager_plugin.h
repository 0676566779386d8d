/*
 * Declares the window-management channel over the main HostWindow. Commands and queries act on the
 * window directly, and window signals become WindowEvent notifications for listeners keyed by
 * subscription id. centredRect exposes the placement arithmetic that center() uses as a pure
 * function of size and pointer.
 */
#pragma once
// Window management over the main window.
#include <QMap>
#include <QObject>
#include <QPointer>

#include "host_window.h"
#include "platform/window_manager_channel.h"

namespace korvel::runner {

class ScreenInfoPlugin;

class WindowManagerPlugin final : public QObject, public platform::WindowManagerChannel {
    Q_OBJECT
public:
    explicit WindowManagerPlugin(HostWindow *window, QObject *parent = nullptr);

    void waitUntilReadyToShow(const platform::WindowOptions &options, std::function<void()> ready) override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    void focus() override;
    bool isFocused() const override;
    void minimize() override;
    bool isMinimized() const override;
    void maximize() override;
    void unmaximize() override;
    bool isMaximized() const override;
    void restore() override;
    void setFullScreen(bool on) override;
    bool isFullScreen() const override;
    void center() override;
    void setMinimumSize(QSize size) override;
    void setTitleBarHidden(bool hidden) override;
    void setBackgroundColor(QColor color) override;
    void setSkipTaskbar(bool skip) override;
    void startDragging() override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override;
    void close() override;
    platform::SubscriptionId addListener(std::function<void(platform::WindowEvent)> listener) override;
    void removeListener(platform::SubscriptionId id) override;

    // The rectangle of `size` centred in the visible area of the display that holds `pointer`,
    // else of the primary display.
    static QRect centredRect(QSize size, QPoint pointer);

private:
    void publish(platform::WindowEvent event);
    // Shared by the flag-changing commands: it flips one flag and re-shows the window in its
    // previous state when it was visible.
    void setWindowFlag(Qt::WindowType flag, bool on);

    // Becomes null when the window is destroyed, which every command checks.
    QPointer<HostWindow> _window;
    QMap<platform::SubscriptionId, std::function<void(platform::WindowEvent)>> _listeners;
    // The next id to hand out; ids are never reused.
    platform::SubscriptionId _nextId = 1;
};

} // namespace korvel::runner
