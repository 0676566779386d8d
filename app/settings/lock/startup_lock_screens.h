#pragma once
// The screens that guard the application at start: "/pinCode" asks for the password, and
// "/fourDigitPin" for the four-digit PIN. A right entry replaces the screen with "/home"; there
// is no other way on. While either shows, the inactivity cover stays off.
#include <QWidget>

namespace korvel {

class InputController;
class PasswordLockForm;
class ScreenLock;

class PinCodeScreen : public QWidget {
    Q_OBJECT
public:
    explicit PinCodeScreen(QWidget *parent = nullptr);
    ~PinCodeScreen() override;
    PasswordLockForm *form() const { return _form; }
    static QWidget *buildPage();

private:
    void _onValidate(const QString &entry);
    PasswordLockForm *_form = nullptr;
};

class FourDigitPinScreen : public QWidget {
    Q_OBJECT
public:
    explicit FourDigitPinScreen(QWidget *parent = nullptr);
    ~FourDigitPinScreen() override;
    ScreenLock *lock() const { return _lock; }
    static QWidget *buildPage();

private:
    InputController *_input;
    ScreenLock *_lock = nullptr;
};

} // namespace korvel
