/*
 * Builds the security settings page, the set-up screens for the password and for the four-digit
 * PIN, and a widget that asks for the current secret before a change. The main page reads
 * AppLockSecrets::hasPassword and hasPin to pick its rows, and rebuilds them whenever KorvelGlobal
 * reports that either secret changed. A delete row opens a dialog holding a CurrentSecretCheck,
 * and the secret is removed only after a right entry. Each set-up screen shows that check first
 * when a secret of its kind exists, then asks for the new secret twice, saves it and pops the
 * page. Page content goes into the body made by pageWithBar, which later code finds again as
 * layout()->itemAt(1).
 */
#include "settings/lock/security_settings_screens.h"

#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "_zv_shared/widgets/layout_clearing.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/lock/lock_forms.h"
#include "settings/lock/screen_lock.h"
#include "settings/common/settings_menu_item.h"

namespace korvel {

namespace {

// Foreground colour shared by both delete rows.
const QColor deleteRed{0xF9, 0x21, 0x2E};

// The outer column holds the app bar first and the padded body second, and the body takes all
// spare height. Screens reach the body later through layout()->itemAt(1), so this order has to
// stay as it is. The returned layout belongs to the body.
QVBoxLayout *pageWithBar(QWidget *page, const QString &title)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = title;
    outer->addWidget(new CustomAppBar(bar, page));
    auto *body = new QWidget(page);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(0);
    outer->addWidget(body, 1);
    return v;
}

// The pop is queued for the next event-loop turn, so the save callback that asks for it returns
// before its page leaves the stack. Nothing happens if there is no root navigator.
void popPage()
{
    QTimer::singleShot(0, [] {
        if (auto *nav = AppNavigator::root())
            nav->pop();
    });
}

} // namespace

// ---- current secret ----

CurrentSecretCheck::CurrentSecretCheck(LockSecretKind kind, std::function<void()> onVerified, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("currentSecretCheck"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    const S &s = S::current();
    // The password kind gets a text form that this widget checks itself. Any other kind gets the
    // stored-PIN keypad from makeStoredPinLock, which runs its own check and reports a right entry
    // through onAccepted.
    if (kind == LockSecretKind::password) {
        PasswordLockFormOptions o;
        o.heading = s.enterCurrentPinCode();
        o.buttonText = s.next();
        o.fieldWidth = 420;
        // The QPointer lets both the submit callback and the verify callback find out that this
        // widget was destroyed while a check was pending, and then return without touching it.
        QPointer<CurrentSecretCheck> self = this;
        o.onSubmit = [self, onVerified](const QString &entry) {
            if (!self)
                return;
            // Busy goes on before the asynchronous verify and comes off in its callback, whatever
            // the outcome.
            self->_form->setBusy(true);
            QCoro::connect(AppLockSecrets::verify(LockSecretKind::password, entry), self.data(),
                           [self, onVerified](LockCheckResult r) {
                               if (!self)
                                   return;
                               self->_form->setBusy(false);
                               // A right entry runs only onVerified and leaves the message line as
                               // it was.
                               if (r.accepted()) {
                                   onVerified();
                                   return;
                               }
                               // A positive waitMs shows the wait text, and anything else clears
                               // an earlier message. Only a refused outcome also shows the error
                               // toast, so other rejected outcomes get just the message line.
                               self->_form->setMessage(r.waitMs > 0 ? lockWaitText(r.waitMs) : QString());
                               if (r.outcome == LockCheckResult::Outcome::refused)
                                   KorvelToast::showErrorToast(self, S::current().incorrectPinCode());
                           });
        };
        // _form is assigned before any submit can fire, so the callbacks above find it set.
        _form = new PasswordLockForm(o, this);
        v->addWidget(_form);
        // Focus given to this widget is passed on to the form.
        setFocusProxy(_form);
    } else {
        _input = new InputController(this);
        PinLockOptions o;
        o.title = lockHeader(QStringLiteral("LockPassword"), s.enterCurrentFourDigitPin());
        o.input = _input;
        o.digitSize = 60;
        o.actionSize = 70;
        // Queued so that onVerified, which may hide, close or delete this widget, runs after the
        // keypad has returned from its own acceptance handling.
        o.onAccepted = [onVerified] { QTimer::singleShot(0, onVerified); };
        _keypad = makeStoredPinLock(o, this);
        v->addWidget(_keypad);
    }
}

// ---- security page ----

SecurityMainSettingsScreen::SecurityMainSettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("securityMainSettingsScreen"));
    QVBoxLayout *v = pageWithBar(this, S::current().securitySettings());
    // Only menu rows live in _rowsBox, so rebuildRows can clear and refill it without touching the
    // app bar or the stretch.
    _rowsBox = new QWidget(this);
    new QVBoxLayout(_rowsBox);
    _rowsBox->layout()->setContentsMargins(0, 0, 0, 0);
    _rowsBox->layout()->setSpacing(0);
    v->addWidget(_rowsBox);
    v->addStretch(1);
    auto *g = KorvelGlobal::instance();
    // Either signal rebuilds the rows, for example after askToDelete removes a secret or a set-up
    // screen saves one.
    connect(g, &KorvelGlobal::pinCodeChanged, this, &SecurityMainSettingsScreen::rebuildRows);
    connect(g, &KorvelGlobal::fourDigitPasswordChanged, this, &SecurityMainSettingsScreen::rebuildRows);
    rebuildRows();
}

// The set/edit row of one kind appears only while the other kind is absent, and a delete row only
// while its own kind exists. With neither set, both set rows show. With only a password, the edit
// row for "/setPinCode" and the password delete row show. With only a PIN, the edit row for
// "/setFourDigitPin" and the PIN delete row show.
void SecurityMainSettingsScreen::rebuildRows()
{
    QLayout *l = _rowsBox->layout();
    clearLayout(l);
    const S &s = S::current();
    const bool password = AppLockSecrets::hasPassword();
    const bool pin = AppLockSecrets::hasPin();
    // Each row gets its own callback that pushes its route on the root navigator at click time.
    auto push = [](const QString &route) {
        return [route] {
            if (auto *nav = AppNavigator::root())
                nav->pushNamed(route);
        };
    };
    SettingsMenuItemOptions red;
    red.foreGroundColor = deleteRed;
    if (!pin)
        l->addWidget(new SettingsMenuItem(QStringLiteral("LockPassword"), password ? s.editPinCode() : s.setPinCodeN(),
                                          push(QStringLiteral("/setPinCode"))));
    if (password)
        l->addWidget(new SettingsMenuItem(QStringLiteral("Trash"), s.deletePinCode(),
                                          [this] { askToDelete(LockSecretKind::password); }, red));
    if (!password)
        l->addWidget(new SettingsMenuItem(QStringLiteral("LockKeyhole"),
                                          pin ? s.editFourDigitCode() : s.setFourDigitCode(),
                                          push(QStringLiteral("/setFourDigitPin"))));
    if (pin)
        l->addWidget(new SettingsMenuItem(QStringLiteral("Trash"), s.deleteFourDigitPin(),
                                          [this] { askToDelete(LockSecretKind::pin); }, red));
}

// Layout items that are not SettingsMenuItem widgets, such as spacers with a null widget, fail the
// qobject_cast and are skipped.
QList<SettingsMenuItem *> SecurityMainSettingsScreen::rows() const
{
    QList<SettingsMenuItem *> out;
    QLayout *l = _rowsBox->layout();
    for (int i = 0; i < l->count(); ++i)
        if (auto *r = qobject_cast<SettingsMenuItem *>(l->itemAt(i)->widget()))
            out << r;
    return out;
}

// Returns the first row whose title() equals title, or nullptr if no row matches.
SettingsMenuItem *SecurityMainSettingsScreen::row(const QString &title) const
{
    for (SettingsMenuItem *r : rows())
        if (r->title() == title)
            return r;
    return nullptr;
}

// The verify callback is created before the dialog exists. The shared QPointer lets it close the
// dialog opened afterwards, and it reads as null if the dialog is already gone.
void SecurityMainSettingsScreen::askToDelete(LockSecretKind kind)
{
    auto route = std::make_shared<QPointer<ModalRoute>>();
    QPointer<SecurityMainSettingsScreen> self = this;
    // After a right entry, the dialog closes first, then the secret is removed. The toast shows
    // only if the page still exists.
    auto *check = new CurrentSecretCheck(kind, [route, self, kind] {
        if (*route)
            (*route)->close();
        AppLockSecrets::remove(kind);
        if (self)
            KorvelToast::showSuccessToast(self, S::current().deletedSuccessfully());
    });
    // The keypad for the PIN kind needs more height than the password form.
    check->setMinimumHeight(kind == LockSecretKind::pin ? 520 : 320);
    *route = openAppDialog(check, this, true, 480);
}

QWidget *SecurityMainSettingsScreen::buildPage()
{
    return new AppScaffold(new SecurityMainSettingsScreen());
}

// ---- password set-up ----

SetPinCodeScreen::SetPinCodeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("setPinCodeScreen"));
    QVBoxLayout *v = pageWithBar(this, QString());
    // With a stored password, the entry form is held back until the current password is verified.
    // The check's callback then calls showEntry.
    if (AppLockSecrets::hasPassword()) {
        _checking = new CurrentSecretCheck(LockSecretKind::password, [this] { showEntry(); }, this);
        v->addWidget(_checking);
        return;
    }
    showEntry();
}

// The check is removed with deleteLater because this runs from inside that check's own callback
// chain. It must not be destroyed while its code is still on the stack.
void SetPinCodeScreen::showEntry()
{
    if (_checking) {
        _checking->hide();
        _checking->deleteLater();
        _checking = nullptr;
    }
    const S &s = S::current();
    _entry = new QWidget(this);
    auto *v = new QVBoxLayout(_entry);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    v->addStretch(1);
    auto *header = lockHeader(QStringLiteral("LockPassword"), s.setPinCodeN());
    v->addWidget(header);
    AppTextOptions center;
    center.textAlign = Qt::AlignHCenter;
    _subtitle = AppText::titleSmall(s.enterNewPinCode(), center);
    _subtitle->setObjectName(QStringLiteral("setPinSubtitle"));
    v->addWidget(_subtitle);

    AppTextFieldOptions fo;
    fo.hintText = s.pinCodeHint();
    fo.obscureText = true;
    fo.showCounter = false;
    fo.showClearIcon = false;
    // Only the first field gets the required rule. The validator is cleared before the second
    // field is built, and the second field is only compared for equality in submit.
    const auto rules = FormValidationUtils::required();
    fo.validator = [rules](const QString &t) { return rules.validate(t); };
    // fo is shared by both fields, so pressing Enter in either one calls submit.
    fo.onFieldSubmitted = [this](const QString &) { submit(); };
    _first = new AppTextField(fo, _entry);
    _first->setObjectName(QStringLiteral("firstEntry"));
    fo.validator = {};
    _second = new AppTextField(fo, _entry);
    _second->setObjectName(QStringLiteral("secondEntry"));
    // The second field stays hidden until the confirming phase; refresh swaps which field is
    // visible.
    _second->hide();
    for (AppTextField *f : {_first, _second}) {
        f->setMaximumWidth(600);
        f->setMinimumWidth(320);
        v->addWidget(f, 0, Qt::AlignHCenter);
    }
    _button = new AppButton([this] { submit(); }, s.next());
    _button->setObjectName(QStringLiteral("setPinSubmit"));
    _button->setMinimumWidth(320);
    _button->setMaximumWidth(600);
    v->addWidget(_button, 0, Qt::AlignHCenter);
    v->addStretch(1);
    // Puts the entry form into the page body, the second item of the layout built by pageWithBar.
    static_cast<QVBoxLayout *>(layout()->itemAt(1)->widget()->layout())->addWidget(_entry);
    if (_first->lineEdit())
        _first->lineEdit()->setFocus();
}

// Returns whichever field the current phase shows.
AppTextField *SetPinCodeScreen::field() const
{
    return _isConfirming ? _second : _first;
}

void SetPinCodeScreen::refresh()
{
    const S &s = S::current();
    _subtitle->setText(_isConfirming ? s.enterNewPinCodeAgain() : s.enterNewPinCode());
    _first->setVisible(!_isConfirming);
    _second->setVisible(_isConfirming);
    _button->setText(_isConfirming ? s.submit() : s.next());
    if (field()->lineEdit())
        field()->lineEdit()->setFocus();
}

// Works in two phases. In the first, a valid, non-empty first field switches the screen to
// confirming. In the second, a mismatch shows a toast and stays in confirming. For example, "abcd"
// then "abce" gives the toast, while "abcd" again saves. A null _entry means the current-secret
// check is still showing, and _saving blocks repeat submits during a save.
void SetPinCodeScreen::submit()
{
    if (!_entry || _saving)
        return;
    if (!_isConfirming) {
        if (!_first->validate() || _first->text().isEmpty())
            return;
        _isConfirming = true;
        refresh();
        return;
    }
    if (_second->text() != _first->text()) {
        KorvelToast::showErrorToast(this, S::current().pinCodeIsInCompatible());
        return;
    }
    _saving = true;
    QPointer<SetPinCodeScreen> self = this;
    // On failure _saving is cleared so the user can submit again. On success a toast shows and the
    // page is popped.
    QCoro::connect(AppLockSecrets::save(LockSecretKind::password, _first->text()), this, [self](bool ok) {
        if (!self)
            return;
        self->_saving = false;
        if (!ok) {
            KorvelToast::showErrorToast(self);
            return;
        }
        KorvelToast::showSuccessToast(self, S::current().pinCodeSubmitted());
        popPage();
    });
}

QWidget *SetPinCodeScreen::buildPage()
{
    return new AppScaffold(new SetPinCodeScreen());
}

// ---- PIN set-up ----

SetFourDigitPinScreen::SetFourDigitPinScreen(QWidget *parent)
    : QWidget(parent), _firstInput(new InputController(this)), _secondInput(new InputController(this))
{
    setObjectName(QStringLiteral("setFourDigitPinScreen"));
    // The returned body layout is not kept; later code reaches the body through
    // layout()->itemAt(1).
    pageWithBar(this, QString());
    // With a stored PIN, the keypad waits until the current PIN is verified.
    if (AppLockSecrets::hasPin()) {
        _checking = new CurrentSecretCheck(LockSecretKind::pin, [this] { showFirst(); }, this);
        static_cast<QVBoxLayout *>(layout()->itemAt(1)->widget()->layout())->addWidget(_checking);
        return;
    }
    showFirst();
}

void SetFourDigitPinScreen::showFirst()
{
    if (_checking) {
        _checking->hide();
        _checking->deleteLater();
        _checking = nullptr;
    }
    const S &s = S::current();
    ScreenLockOptions o;
    o.digits = 4;
    o.title = lockHeader(QStringLiteral("LockPassword"), s.setFourDigitPin(), s.enterNewFourDigitPin());
    o.inputController = _firstInput;
    o.deleteIconSize = 30;
    o.keyPadConfig.buttonConfig = {68, 36, {}, {}};
    o.keyPadConfig.actionButtonConfig = {70, 36, {}, {}};
    QPointer<SetFourDigitPinScreen> self = this;
    // Refuses entries that AppLockSecrets::isValidEntry rejects for the PIN kind. Otherwise it
    // waits 100 ms on a timer local to the coroutine, then stores the entry as the one to confirm.
    o.onValidate = [self](QString entry) -> QCoro::Task<bool> {
        if (!AppLockSecrets::isValidEntry(LockSecretKind::pin, entry))
            co_return false;
        QTimer delay;
        delay.setSingleShot(true);
        delay.start(100);
        co_await qCoro(delay).waitForTimeout();
        // The screen may have been destroyed during the wait.
        if (!self)
            co_return false;
        self->_firstEntry = entry;
        co_return true;
    };
    o.onUnlocked = [self] {
        // _isConfirming guards against building the second keypad twice.
        if (!self || self->_isConfirming)
            return;
        // Queued with self as context, so the call is dropped if the screen is destroyed first and
        // runs after the first keypad has returned.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->_secondTry();
        });
    };
    _keypad = new ScreenLock(o, this);
    _keypad->setObjectName(QStringLiteral("firstTryLock"));
    static_cast<QVBoxLayout *>(layout()->itemAt(1)->widget()->layout())->addWidget(_keypad);
}

// Switches to the confirming stage. The first keypad is cleared and removed with deleteLater,
// because the call chain that led here started in that keypad. A new keypad sized to the stored
// entry takes its place.
void SetFourDigitPinScreen::_secondTry()
{
    _isConfirming = true;
    _firstInput->clear();
    if (_keypad) {
        _keypad->hide();
        _keypad->deleteLater();
    }
    const S &s = S::current();
    ScreenLockOptions o;
    o.digits = int(_firstEntry.size());
    o.title = lockHeader(QStringLiteral("LockPassword"), s.setFourDigitPin(), s.enterFourDigitPinAgain());
    // A fresh input each time, so the keypad starts anew.
    _secondInput->deleteLater();
    _secondInput = new InputController(this);
    o.inputController = _secondInput;
    o.deleteIconSize = 50;
    o.keyPadConfig.buttonConfig = {68, 36, {}, {}};
    o.keyPadConfig.actionButtonConfig = {70, 36, {}, {}};
    QPointer<SetFourDigitPinScreen> self = this;
    // Accepts only a four-character entry equal to the stored first one, for example "1234" then
    // "1234". A mismatch such as "1235" returns false without saving. A failed save also returns
    // false. On success the stored entry is cleared, a toast shows and the page is popped.
    o.onValidate = [self](QString entry) -> QCoro::Task<bool> {
        if (!self || entry.size() != 4 || entry != self->_firstEntry)
            co_return false;
        const bool ok = co_await AppLockSecrets::save(LockSecretKind::pin, entry);
        if (!ok)
            co_return false;
        if (self) {
            self->_firstEntry.clear();
            KorvelToast::showSuccessToast(self, S::current().fourDigitPinSubmitted());
        }
        // The pop is queued and happens even if this screen is already gone.
        popPage();
        co_return true;
    };
    _keypad = new ScreenLock(o, this);
    _keypad->setObjectName(QStringLiteral("secondTryLock"));
    static_cast<QVBoxLayout *>(layout()->itemAt(1)->widget()->layout())->addWidget(_keypad);
}

QWidget *SetFourDigitPinScreen::buildPage()
{
    return new AppScaffold(new SetFourDigitPinScreen());
}

} // namespace korvel
