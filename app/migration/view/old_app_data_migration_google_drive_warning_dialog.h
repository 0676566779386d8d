#pragma once
// The notice before the Google sign-in: which account to use. "Got it" goes on to the Drive
// backups; Cancel only closes the notice.
#include <QWidget>

namespace korvel {

class SubmitCancelButtons;

class OldAppDataMigrationGoogleDriveWarningDialog : public QWidget {
    Q_OBJECT
public:
    explicit OldAppDataMigrationGoogleDriveWarningDialog(QWidget *parent = nullptr);
    // Shows the notice over the context's window.
    static void open(QWidget *context);
    SubmitCancelButtons *buttons() const { return _buttons; }

private:
    SubmitCancelButtons *_buttons = nullptr;
};

} // namespace korvel
