#pragma once
// The main window. It hosts the app module's root view, turns a close request into an orderly
// shutdown (the app module's shutdown handler, then exit code 0) and reports its state changes
// to the window-management channel.
#include <QMainWindow>

namespace korvel::runner {

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // The title the window is created with.
    static constexpr const char *kTitle = "korvel";

    explicit HostWindow(QWidget *parent = nullptr);

    // With prevent-close on, a close request is reported through closeBlocked() and ignored.
    void setPreventClose(bool prevent) { _preventClose = prevent; }
    bool preventClose() const { return _preventClose; }

    // Ends the program in order whatever prevent-close says (termination signals use it).
    void requestShutdown();
    bool isShuttingDown() const { return _shuttingDown; }

    // Another start asked for this window: out of minimised (back to maximised when it was),
    // shown, raised and activated, without moving or resizing it.
    void bringToFront();

signals:
    void closeBlocked();
    void shutdownRequested();
    void windowStatesChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void activeChanged(bool active);
    void moved();
    void resized();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool _preventClose = false;
    bool _shuttingDown = false;
};

} // namespace korvel::runner
