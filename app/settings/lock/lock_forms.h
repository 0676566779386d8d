#pragma once
// The parts the lock screens share: the password form (lock icon, heading, hidden required field,
// button; Enter submits), the four-digit keypad checked against the stored PIN, and the text of
// the wait after too many wrong entries.
#include <QWidget>
#include <functional>

#include "settings/app_lock_secrets.h"
#include "settings/lock/screen_lock.h"

namespace korvel {

class AppButton;
class AppText;
class AppTextField;

// "Too many wrong entries. Try again in 25 seconds." (rounded up).
QString lockWaitText(qint64 waitMs);

struct PasswordLockFormOptions {
    QString heading;
    QString subheading;
    QString buttonText;
    bool buttonArrow = false;
    int fieldWidth = 600;
    // Runs with the entry once the form is valid (the field not empty).
    std::function<void(const QString &entry)> onSubmit;
};

class PasswordLockForm : public QWidget {
    Q_OBJECT
public:
    using Options = PasswordLockFormOptions;
    explicit PasswordLockForm(Options options, QWidget *parent = nullptr);

    AppTextField *field() const { return _field; }
    AppButton *button() const { return _button; }
    QString entry() const;
    void clearEntry();
    // Validates and, when the field is filled, hands the entry to onSubmit.
    void submit();
    // Shows the wait line under the field (empty: hides it).
    void setMessage(const QString &text);
    QString message() const;
    // The field takes the keyboard focus.
    void focusField();
    void setBusy(bool busy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Options _o;
    AppTextField *_field = nullptr;
    AppButton *_button = nullptr;
    AppText *_message = nullptr;
    bool _busy = false;
};

struct PinLockOptions {
    QWidget *title = nullptr;
    InputController *input = nullptr;
    bool useBlur = false;
    QWidget *cancelButton = nullptr;
    int digitSize = 60;
    int actionSize = 70;
    int deleteIconSize = 50;
    // Runs after the stored PIN accepted an entry (before the keypad reports it).
    std::function<void()> onAccepted;
};

// A keypad whose entries are checked against the stored PIN through AppLockSecrets::verify, with
// the wait shown under the dots.
ScreenLock *makeStoredPinLock(PinLockOptions options, QWidget *parent = nullptr);

// The heading column of the lock screens: an icon or the logo, a title and a subtitle.
QWidget *lockHeader(const QString &icon, const QString &title, const QString &subtitle = {}, bool logo = false);

} // namespace korvel
