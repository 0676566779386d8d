#pragma once
// "/securitySettings" and its set-up screens "/setPinCode" and "/setFourDigitPin". One kind of
// secret at a time; setting asks for the new secret twice. Changing or removing a secret first
// asks for the current one (wrong entries count toward the wait like any other).
#include <QPointer>
#include <QWidget>
#include <functional>

#include "settings/app_lock_secrets.h"

namespace korvel {

class InputController;
class PasswordLockForm;
class ScreenLock;
class SettingsMenuItem;
class AppTextField;
class AppButton;
class AppText;

// Asks for the current secret of a kind; onVerified runs after a right entry.
class CurrentSecretCheck : public QWidget {
    Q_OBJECT
public:
    CurrentSecretCheck(LockSecretKind kind, std::function<void()> onVerified, QWidget *parent = nullptr);
    PasswordLockForm *form() const { return _form; }
    ScreenLock *keypad() const { return _keypad; }

private:
    PasswordLockForm *_form = nullptr;
    ScreenLock *_keypad = nullptr;
    InputController *_input = nullptr;
};

class SecurityMainSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SecurityMainSettingsScreen(QWidget *parent = nullptr);
    // The rows now shown, by title.
    QList<SettingsMenuItem *> rows() const;
    SettingsMenuItem *row(const QString &title) const;
    // Runs a delete after the current secret was entered in the dialog this opens.
    void askToDelete(LockSecretKind kind);
    static QWidget *buildPage();

private:
    void rebuildRows();
    QWidget *_rowsBox = nullptr;
};

class SetPinCodeScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetPinCodeScreen(QWidget *parent = nullptr);
    bool isCheckingCurrent() const { return _checking != nullptr; }
    bool isConfirming() const { return _isConfirming; }
    AppTextField *field() const;
    AppButton *button() const { return _button; }
    CurrentSecretCheck *currentCheck() const { return _checking; }
    void submit();
    static QWidget *buildPage();

private:
    void showEntry();
    void refresh();
    CurrentSecretCheck *_checking = nullptr;
    QWidget *_entry = nullptr;
    AppText *_subtitle = nullptr;
    AppTextField *_first = nullptr;
    AppTextField *_second = nullptr;
    AppButton *_button = nullptr;
    bool _isConfirming = false;
    bool _saving = false;
};

class SetFourDigitPinScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetFourDigitPinScreen(QWidget *parent = nullptr);
    bool isCheckingCurrent() const { return _checking != nullptr; }
    bool isConfirming() const { return _isConfirming; }
    ScreenLock *keypad() const { return _keypad; }
    CurrentSecretCheck *currentCheck() const { return _checking; }
    static QWidget *buildPage();

private:
    void showFirst();
    void _secondTry();
    CurrentSecretCheck *_checking = nullptr;
    ScreenLock *_keypad = nullptr;
    InputController *_firstInput;
    InputController *_secondInput;
    QString _firstEntry;
    bool _isConfirming = false;
};

} // namespace korvel
