/*
 * Builds the password and four-digit PIN screens shown at start. Each constructor calls
 * showing(true) and each destructor calls showing(false), which keeps PinAuthController and
 * KorvelGlobal's isPinActive in step. Both screens sit in lockFrame with the sidebar, search,
 * footer and Escape handling off. A right entry queues a replacement of the route with "/home".
 */
#include "settings/lock/startup_lock_screens.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/app_lock_secrets.h"
#include "settings/lock/lock_forms.h"
#include "settings/lock/pin_auth_manager.h"

namespace korvel {

namespace {

// When turned on, isPinActive is forced to true. When turned off, it becomes whether a PIN is
// stored, so closing the password screen with no PIN stored sets false.
void showing(bool on)
{
    PinAuthController::setStartupScreenShowing(on);
    KorvelGlobal::instance()->setIsPinActive(on ? true : AppLockSecrets::hasPin());
}

// The desktop frame of the lock screens: window buttons only, nothing that leads elsewhere.
QWidget *lockFrame(QWidget *body)
{
    AppScaffoldOptions o;
    o.showSideBar = false;
    o.showTitleBarTools = false;
    o.showSearch = false;
    o.showFooter = false;
    o.checkLastBackup = false;
    o.handleEscape = false;
    return new AppScaffold(body, o);
}

// Queued: the screen asking for it is still on the stack while its check finishes.
void goHome()
{
    QTimer::singleShot(0, [] {
        if (auto *nav = AppNavigator::root())
            nav->replaceNamed(QStringLiteral("/home"));
    });
}

} // namespace

PinCodeScreen::PinCodeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pinCodeScreen"));
    showing(true);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    PasswordLockFormOptions o;
    o.heading = S::current().enterPinCode();
    o.buttonText = S::current().goToApp();
    o.buttonArrow = true;
    o.onSubmit = [this](const QString &entry) { _onValidate(entry); };
    _form = new PasswordLockForm(o, this);
    v->addWidget(_form);
    setFocusProxy(_form);
    // Focus is requested once the event loop runs, and the QPointer skips it if the form is
    // already gone.
    QTimer::singleShot(0, _form, [f = QPointer<PasswordLockForm>(_form)] {
        if (f)
            f->focusField();
    });
}

PinCodeScreen::~PinCodeScreen()
{
    showing(false);
}

void PinCodeScreen::_onValidate(const QString &entry)
{
    // Busy is cleared in the callback whatever the outcome.
    _form->setBusy(true);
    QPointer<PinCodeScreen> self = this;
    QCoro::connect(AppLockSecrets::verify(LockSecretKind::password, entry), this, [self](LockCheckResult r) {
        if (!self)
            return;
        self->_form->setBusy(false);
        if (r.accepted()) {
            goHome();
            return;
        }
        // A positive waitMs shows the wait text and anything else clears the message. Only a
        // refused outcome adds the toast.
        self->_form->setMessage(r.waitMs > 0 ? lockWaitText(r.waitMs) : QString());
        if (r.outcome == LockCheckResult::Outcome::refused)
            KorvelToast::showErrorToast(self, S::current().incorrectPinCode());
    });
}

QWidget *PinCodeScreen::buildPage()
{
    return lockFrame(new PinCodeScreen());
}

FourDigitPinScreen::FourDigitPinScreen(QWidget *parent) : QWidget(parent), _input(new InputController(this))
{
    setObjectName(QStringLiteral("fourDigitPinScreen"));
    showing(true);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    PinLockOptions o;
    o.title = lockHeader(QString(), S::current().chequeHeader(), S::current().enterFourDigitPin(), true);
    o.input = _input;
    // An empty widget fills the keypad's cancel slot.
    o.cancelButton = new QWidget;
    o.digitSize = 60;
    o.actionSize = 70;
    // The stored-PIN keypad does the check itself and calls this only after a right entry.
    o.onAccepted = [] { goHome(); };
    _lock = makeStoredPinLock(o, this);
    v->addWidget(_lock);
}

FourDigitPinScreen::~FourDigitPinScreen()
{
    showing(false);
}

QWidget *FourDigitPinScreen::buildPage()
{
    return lockFrame(new FourDigitPinScreen());
}

} // namespace korvel
