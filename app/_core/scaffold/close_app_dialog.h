#pragma once
// The question the title bar's close button asks before the application quits.
#include <QWidget>
#include <functional>

namespace korvel {

class SubmitCancelButtons;

class CloseAppDialog : public QWidget {
    Q_OBJECT
public:
    explicit CloseAppDialog(QWidget *parent = nullptr);
    SubmitCancelButtons *buttons() const { return _buttons; }

    static constexpr int closeDelayMs = 200;
    // Opens the dialog over the window of context; only its buttons close it.
    static void show(QWidget *context);
    // The submit action: allow the close, wait 200 ms, close the window. The window calls go to
    // the platform's window manager when there is one, else to the given window.
    static void closeApplication(QWidget *window);

private:
    SubmitCancelButtons *_buttons;
};

} // namespace korvel
