#pragma once
// The application lock over the whole window. After 60 s without a pointer press, drag or
// release while a password or a PIN is set, it lays a cover over every page: the keypad when a
// PIN is set, else the password form. The pages stay in place beneath, so a right entry finds
// them as they were. While the cover is up the pages are disabled, keys and shortcuts (hot keys
// included) never reach them, and the cover keeps the keyboard focus. Wrong entries are limited
// as AppLockSecrets describes.
//
// The root view makes one manager and hands it to MyApp::setLockLayer; it stays hidden and lets
// every event through while the application is unlocked.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace korvel {

class InputController;
class PasswordLockForm;
class ScreenLock;

class PinAuthController : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // epoch ms

    static constexpr qint64 inactivityMs = 60'000;

    // The one controller of the process.
    static PinAuthController &instance();

    // Tests replace the clock; the real timer still arms, and checkInactivity() can be called
    // after moving the clock on.
    void setClock(Clock clock) { _clock = std::move(clock); }
    qint64 now() const;

    InputController *keypadInput() const { return _keypadInput; }
    bool isLocked() const { return _isLocked; }
    bool isTimerRunning() const { return _deadline > 0; }
    bool isInBackground() const { return _isInBackground; }

    void _startInactivityTimer();
    void _cancelInactivityTimer();
    void _onUserInteraction();
    // Locks when the inactivity time has passed, a secret is set and no start-up lock screen
    // shows. Called by the timer; tests call it after moving the injected clock.
    void checkInactivity();
    void _lockApp();
    void _unlock();

    enum class Lifecycle { resumed, inactive, paused, hidden, detached };
    void didChangeAppLifecycleState(Lifecycle state);

    // The start-up lock screens report that they show; the cover never engages meanwhile.
    static void setStartupScreenShowing(bool showing);
    static bool isStartupScreenShowing();

signals:
    void lockedChanged(bool locked);

private:
    PinAuthController();
    Clock _clock;
    InputController *_keypadInput;
    QTimer _timer;
    qint64 _deadline = 0;
    bool _isLocked = false;
    bool _isInBackground = false;
};

class PinAuthManager : public QWidget {
    Q_OBJECT
public:
    explicit PinAuthManager(QWidget *parent = nullptr);
    ~PinAuthManager() override;

    PinAuthController &controller() const { return PinAuthController::instance(); }
    // The cover now shown (a ScreenLock or a PasswordLockForm), none while unlocked.
    QWidget *cover() const { return _cover; }
    ScreenLock *keypadCover() const;
    PasswordLockForm *passwordCover() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    QWidget *_buildAuth();
    QWidget *_pinCode();
    QWidget *_fourDigitPin();
    void _validatePinCode(const QString &entry);
    bool isInsideCover(QObject *object) const;
    void setPagesEnabled(bool enabled);

    QPointer<QWidget> _cover;
    QPointer<QWidget> _home; // the root view's lock layer slot
    QList<QPointer<QWidget>> _disabled;
};

} // namespace korvel
