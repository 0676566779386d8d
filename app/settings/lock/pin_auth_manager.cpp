/*
 * Drives the application lock: a process-wide controller runs the inactivity countdown and decides
 * when to lock, and a widget shows the matching cover while locked. The application-wide event
 * filter sees pointer presses, releases and button-held moves, and these restart the countdown.
 * When it runs out, checkInactivity calls _lockApp, which emits lockedChanged, and rebuild lays
 * the cover over the window and disables the pages. A right entry calls _unlock, either through
 * AppLockSecrets::verify for the password or through the keypad's onAccepted for the PIN; its
 * lockedChanged makes rebuild take the cover down and re-enable the pages. A process-wide count of
 * start-up screens blocks locking while it is above zero.
 */
#include "settings/lock/pin_auth_manager.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/app_lock_secrets.h"
#include "settings/lock/input_controller.h"
#include "settings/lock/lock_forms.h"
#include "settings/lock/screen_lock.h"

namespace korvel {

namespace {
// A count rather than a flag, so every overlapping start-up screen must report hidden before
// locking resumes.
int s_startupScreens = 0;
}

PinAuthController &PinAuthController::instance()
{
    // Made on first use and never deleted, so the manager's destructor can still reach the
    // controller and its timer.
    static PinAuthController *controller = new PinAuthController();
    return *controller;
}

// The keypad input belongs to the controller rather than to a cover, so typed digits are cleared
// explicitly on acceptance (see _fourDigitPin).
PinAuthController::PinAuthController() : _keypadInput(new InputController(this))
{
    // Single-shot: each start arms one full period, and checkInactivity re-arms it itself while
    // the deadline lies ahead.
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &PinAuthController::checkInactivity);
}

qint64 PinAuthController::now() const
{
    // An injected clock takes precedence over wall time, so tests can jump past the deadline.
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

void PinAuthController::_startInactivityTimer()
{
    // The expiry is judged against this deadline rather than the timer alone; e.g. at now() =
    // 1,000 the deadline is 61,000.
    _deadline = now() + inactivityMs;
    _timer.start(int(inactivityMs));
}

void PinAuthController::_cancelInactivityTimer()
{
    _timer.stop();
    // A zero deadline means no countdown, for checkInactivity and isTimerRunning.
    _deadline = 0;
}

void PinAuthController::_onUserInteraction()
{
    // In the background the countdown started by the lifecycle change runs on untouched.
    if (!_isInBackground)
        _startInactivityTimer();
}

void PinAuthController::checkInactivity()
{
    // A timeout arriving after a cancel finds the deadline cleared and does nothing.
    if (_deadline == 0)
        return;
    // Example: with a deadline of 61,000 and now() at 40,000, 21,000 ms are left and the timer is
    // re-armed for 21 s. The min keeps a clock moved backwards from arming more than one period.
    const qint64 left = _deadline - now();
    if (left > 0) {
        // The timer fired early against the injected clock, or the clock moved: wait the rest.
        _timer.start(int(std::min<qint64>(left, inactivityMs)));
        return;
    }
    // Cleared first so a later timeout cannot lock again, in addition to _lockApp's own early
    // return when already locked.
    _deadline = 0;
    _lockApp();
}

void PinAuthController::_lockApp()
{
    // The start-up screens guard the window themselves. Deliberately not the stored
    // "isPinActive", which stays true while a PIN is saved and would keep the cover off for the
    // rest of the session after a PIN is set.
    if (isStartupScreenShowing())
        return;
    // With neither PIN nor password stored nothing could be entered, so no cover shows; the
    // countdown restarts only on interaction or a lifecycle change.
    if (!AppLockSecrets::hasAny())
        return;
    if (_isLocked)
        return;
    // The global flag is set before the signal, so anything reacting to lockedChanged already sees
    // it.
    _isLocked = true;
    KorvelGlobal::instance()->setIsPinAuthManagerActive(true);
    emit lockedChanged(true);
}

void PinAuthController::_unlock()
{
    // The countdown is cancelled and the background state left even when already unlocked; a new
    // countdown starts on the next interaction or resume.
    _cancelInactivityTimer();
    _isInBackground = false;
    if (!_isLocked)
        return;
    _isLocked = false;
    KorvelGlobal::instance()->setIsPinAuthManagerActive(false);
    emit lockedChanged(false);
}

void PinAuthController::didChangeAppLifecycleState(Lifecycle state)
{
    switch (state) {
    case Lifecycle::resumed:
        // Coming back while locked starts no countdown, because the cover already shows.
        _isInBackground = false;
        if (!_isLocked)
            _startInactivityTimer();
        break;
    case Lifecycle::inactive:
    case Lifecycle::paused:
        // Leaving the application arms the countdown at once, even while locked, so the timer can
        // lock during the absence.
        _isInBackground = true;
        _startInactivityTimer();
        break;
    case Lifecycle::hidden:
    case Lifecycle::detached:
        break;
    }
}

void PinAuthController::setStartupScreenShowing(bool showing)
{
    // Example: two shows and one hide leave 1, which still blocks locking; one more hide gives 0,
    // and a hide at 0 stays 0.
    s_startupScreens = std::max(0, s_startupScreens + (showing ? 1 : -1));
}

bool PinAuthController::isStartupScreenShowing()
{
    return s_startupScreens > 0;
}

PinAuthManager::PinAuthManager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pinAuthManager"));
    hide();
    auto &c = controller();
    // rebuild reads isLocked itself, so the signal's argument is not used.
    connect(&c, &PinAuthController::lockedChanged, this, [this] { rebuild(); });
    // The cast succeeds only for a GUI application; without one no lifecycle changes arrive.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            using L = PinAuthController::Lifecycle;
            switch (state) {
            case Qt::ApplicationActive: controller().didChangeAppLifecycleState(L::resumed); break;
            case Qt::ApplicationInactive: controller().didChangeAppLifecycleState(L::inactive); break;
            // Hidden and suspended both count as paused.
            case Qt::ApplicationHidden:
            case Qt::ApplicationSuspended: controller().didChangeAppLifecycleState(L::paused); break;
            }
        });
    }
    // Installed on the whole application, so eventFilter sees pointer activity anywhere and keys
    // bound for the pages.
    qApp->installEventFilter(this);
    // The countdown starts as soon as the manager exists, not at the first interaction.
    c._startInactivityTimer();
    // The controller is process-wide and may already be locked; its cover then shows at once.
    if (c.isLocked())
        rebuild();
}

PinAuthManager::~PinAuthManager()
{
    // Pages this manager disabled are re-enabled on destruction; the controller itself stays
    // locked.
    controller()._cancelInactivityTimer();
    if (controller().isLocked())
        setPagesEnabled(true);
}

ScreenLock *PinAuthManager::keypadCover() const
{
    // Null while the password panel is the cover, since only the keypad cover is a ScreenLock.
    return qobject_cast<ScreenLock *>(_cover.data());
}

PasswordLockForm *PinAuthManager::passwordCover() const
{
    // The form sits inside a panel, so it is looked up among the cover's children.
    return _cover ? _cover->findChild<PasswordLockForm *>() : nullptr;
}

void PinAuthManager::rebuild()
{
    // Hidden at once but deleted later, because rebuild can run inside the cover's own call chain:
    // keypad onAccepted, then _unlock, then lockedChanged.
    if (_cover) {
        _cover->hide();
        _cover->deleteLater();
        _cover = nullptr;
    }
    if (!controller().isLocked()) {
        setPagesEnabled(true);
        hide();
        // Once unlocked, the manager returns to the slot it was first given.
        if (_home && parentWidget() != _home) {
            setParent(_home);
            setGeometry(_home->rect());
        }
        return;
    }
    // Sheets and dialogs are laid over the window above the pages: the cover goes above them too.
    if (!_home)
        _home = parentWidget();
    QWidget *top = window();
    if (top && top != this && parentWidget() != top) {
        // setParent hides the widget; the show() further down makes it visible again.
        setParent(top);
    }
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    _cover = _buildAuth();
    _cover->setParent(this);
    _cover->setGeometry(rect());
    // Done after reparenting, so setPagesEnabled walks the children of the new parent.
    setPagesEnabled(false);
    // Our filter must see keys before any other application filter (hot keys among them).
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    show();
    raise();
    _cover->show();
    // The password form puts focus in its field; the keypad cover takes the focus itself.
    if (auto *form = passwordCover())
        form->focusField();
    else
        _cover->setFocus(Qt::OtherFocusReason);
}

void PinAuthManager::setPagesEnabled(bool enabled)
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    if (!enabled) {
        // Only widgets this call turns off are recorded, so widgets already disabled for other
        // reasons stay disabled after unlock.
        _disabled.clear();
        for (QObject *o : host->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            // Separate windows, toasts and the manager itself keep working; descendants of a
            // disabled child follow through Qt's enabled inheritance.
            if (w && w != this && !w->isWindow() && w->isEnabled() && !w->inherits("korvel::ToastWidget")) {
                w->setEnabled(false);
                _disabled << w;
            }
        }
        return;
    }
    // Null QPointers skip pages deleted while locked.
    for (const QPointer<QWidget> &w : std::as_const(_disabled))
        if (w)
            w->setEnabled(true);
    _disabled.clear();
}

QWidget *PinAuthManager::_buildAuth()
{
    // A stored PIN takes precedence; the password form shows only when no PIN is set.
    return AppLockSecrets::hasPin() ? _fourDigitPin() : _pinCode();
}

QWidget *PinAuthManager::_pinCode()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("passwordCover"));
    // The panel fills itself with the theme background.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, appTheme().colors().backgroundColor);
    panel->setPalette(p);
    auto *v = new QVBoxLayout(panel);
    PasswordLockFormOptions o;
    o.heading = S::current().enterPinCode();
    o.buttonText = S::current().goToApp();
    // Captures the manager rather than the form, and _validatePinCode finds the form again through
    // passwordCover.
    o.onSubmit = [this](const QString &entry) { _validatePinCode(entry); };
    auto *form = new PasswordLockForm(o, panel);
    v->addWidget(form);
    // Focus given to the panel passes on to the form.
    panel->setFocusProxy(form);
    return panel;
}

void PinAuthManager::_validatePinCode(const QString &entry)
{
    PasswordLockForm *form = passwordCover();
    if (!form)
        return;
    form->setBusy(true);
    // The guard catches a form deleted by a rebuild before the asynchronous result arrives; the
    // callback then does nothing.
    QPointer<PasswordLockForm> guard = form;
    QCoro::connect(AppLockSecrets::verify(LockSecretKind::password, entry), this, [this, guard](LockCheckResult r) {
        if (!guard)
            return;
        guard->setBusy(false);
        if (r.accepted()) {
            // The form is used before _unlock, whose rebuild schedules its deletion.
            guard->clearEntry();
            controller()._unlock();
            return;
        }
        // A positive wait shows its text, otherwise the line clears. Only a refused outcome adds
        // the error toast.
        guard->setMessage(r.waitMs > 0 ? lockWaitText(r.waitMs) : QString());
        if (r.outcome == LockCheckResult::Outcome::refused)
            KorvelToast::showErrorToast(this, S::current().incorrectPinCode());
        guard->focusField();
    });
}

QWidget *PinAuthManager::_fourDigitPin()
{
    PinLockOptions o;
    o.title = lockHeader(QString(), S::current().enterFourDigitPin(), {}, true);
    o.input = controller().keypadInput();
    o.useBlur = true;
    o.digitSize = 60;
    o.actionSize = 70;
    // Clears the shared digits before unlocking, so the next lock starts with empty dots.
    o.onAccepted = [] {
        PinAuthController::instance().keypadInput()->clear();
        PinAuthController::instance()._unlock();
    };
    auto *lock = makeStoredPinLock(o);
    lock->setObjectName(QStringLiteral("keypadCover"));
    // StrongFocus lets the keypad cover hold the focus that rebuild and the filter give it.
    lock->setFocusPolicy(Qt::StrongFocus);
    return lock;
}

bool PinAuthManager::isInsideCover(QObject *object) const
{
    auto *w = qobject_cast<QWidget *>(object);
    // True for the cover and anything inside it; false while no cover exists.
    return w && _cover && (w == _cover || _cover->isAncestorOf(w));
}

bool PinAuthManager::eventFilter(QObject *watched, QEvent *event)
{
    // Activity tracking runs whether locked or not, and counts only events delivered to widgets.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        if (watched->isWidgetType())
            controller()._onUserInteraction();
        break;
    case QEvent::MouseMove:
        // A move counts only with a button held (a drag); hovering leaves the countdown running.
        if (watched->isWidgetType() && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            controller()._onUserInteraction();
        break;
    default:
        break;
    }
    // While unlocked every event passes on unchanged.
    if (!controller().isLocked() || !_cover)
        return false;
    // The manager follows the size of its parent window.
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        // No hot key or shortcut acts on the pages beneath the cover.
        if (!isInsideCover(watched)) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys aimed outside the cover are dropped; those inside reach the keypad or form.
        if (!isInsideCover(watched))
            return true;
        return false;
    case QEvent::FocusIn:
        // Focus landing on a page of this window is taken back on the next event-loop pass, after
        // Qt has finished its focus change. Other windows keep their focus.
        if (watched->isWidgetType() && !isInsideCover(watched)) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->window() == window()) {
                QTimer::singleShot(0, this, [this] {
                    if (auto *form = passwordCover())
                        form->focusField();
                    else if (_cover)
                        _cover->setFocus(Qt::OtherFocusReason);
                });
            }
        }
        return false;
    default:
        return false;
    }
}

void PinAuthManager::resizeEvent(QResizeEvent *)
{
    if (_cover)
        _cover->setGeometry(rect());
}

void PinAuthManager::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The manager paints the theme background beneath whichever cover is shown.
    p.fillRect(rect(), appTheme().colors().backgroundColor);
}

} // namespace korvel
