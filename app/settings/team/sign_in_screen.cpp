/*
 * Builds the sign-in card: a mobile-number panel, a code panel, a signed-in panel and an error
 * line, all stacked in one layout, with refresh showing only the panel that fits the controller's
 * step and the account state. Enter in either field and both filled buttons go to submit, which
 * acts on the current step. refresh runs on the controller's changed signal, on the payment
 * singleton's token and current-member signals, and once when construction ends so the first view
 * is right. A successful verify pops the navigator when it can and shows the signed-in line as a
 * toast.
 */
#include "settings/team/sign_in_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "settings/team/account_ui.h"
#include "settings/team/add_member_screen.h"
#include "settings/team/member_common.h"
#include "settings/team/sign_in_vm.h"

namespace korvel {

SignInScreen::SignInScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signInScreen"));
    const S &s = S::current();
    const BaseTheme b = baseTheme();
    // The controller is parented to the screen, so it is destroyed with it.
    _vm = new SignInVm(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.signIn();
    outer->addWidget(new CustomAppBar(bar, this));

    auto *center = new QWidget;
    auto *cv = new QVBoxLayout(center);
    cv->setContentsMargins(24, 24, 24, 24);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("signInCard"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(12);
    v->addWidget(new SvgIcon(QStringLiteral("Profile2User"), 40, b.primaryColor), 0, Qt::AlignHCenter);
    AppTextOptions dop;
    dop.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(b.textSecondaryColor);
    dop.textAlign = Qt::AlignHCenter;
    v->addWidget(new AppText(s.signInDescription(), dop));

    // Step 1: the mobile number.
    _mobileStep = new QWidget;
    auto *mv = new QVBoxLayout(_mobileStep);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(10);
    mv->addWidget(AppText::titleSmall(s.oldAppDataMigrationPhoneDialogTitle()));
    AppTextFieldOptions mo;
    mo.hintText = s.mobileHint();
    mo.keyboardType = Qt::ImhDialableCharactersOnly;
    mo.showCounter = false;
    mo.autofocus = true;
    _mobileField = new AppTextField(mo);
    _mobileField->setObjectName(QStringLiteral("signInMobile"));
    // The validator is parented to the screen, so it lives as long as the field that uses it.
    _mobileField->lineEdit()->setValidator(mobileInputFormatter(this));
    mv->addWidget(_mobileField);
    // Both filled buttons call the same submit, which decides by step; each button is visible only
    // in its own step, so the one shown always matches the step.
    _sendButton = AppButton::filled([this] { submit(); }, s.oldAppDataMigrationSmsSubmit());
    _sendButton->setObjectName(QStringLiteral("sendCodeButton"));
    mv->addWidget(_sendButton);
    v->addWidget(_mobileStep);

    // Step 2: the SMS code.
    _codeStep = new QWidget;
    auto *kv = new QVBoxLayout(_codeStep);
    kv->setContentsMargins(0, 0, 0, 0);
    kv->setSpacing(10);
    kv->addWidget(AppText::titleSmall(s.oldAppDataMigrationOtpScreenTitle()));
    AppTextOptions cdo;
    cdo.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
    // Left empty here; refresh fills it with the number that the code was sent to.
    _codeDescription = new AppText(QString(), cdo);
    kv->addWidget(_codeDescription);
    AppTextFieldOptions co;
    co.hintText = s.verificationCodeHint();
    co.keyboardType = Qt::ImhDigitsOnly;
    co.showCounter = false;
    co.maxLength = 8;
    _codeField = new AppTextField(co);
    _codeField->setObjectName(QStringLiteral("signInCode"));
    kv->addWidget(_codeField);
    _verifyButton = AppButton::filled([this] { submit(); }, s.signIn());
    _verifyButton->setObjectName(QStringLiteral("verifyButton"));
    kv->addWidget(_verifyButton);
    auto *links = new QHBoxLayout;
    // The flat buttons hold the controller through a QPointer, so a tap after it is gone does
    // nothing; the task returned by resendCode is dropped.
    QPointer<SignInVm> vm(_vm);
    auto *resend = AppButton::flat([vm] {
        if (vm)
            vm->resendCode();
    }, s.oldAppDataMigrationOtpResend());
    resend->setObjectName(QStringLiteral("resendButton"));
    auto *change = AppButton::flat([vm] {
        if (vm)
            vm->changeNumber();
    }, s.changeMobileNumber());
    change->setObjectName(QStringLiteral("changeNumberButton"));
    links->addWidget(change);
    links->addStretch(1);
    links->addWidget(resend);
    kv->addLayout(links);
    v->addWidget(_codeStep);

    // Signed in: who, and the way out.
    _signedIn = new QWidget;
    auto *sv = new QVBoxLayout(_signedIn);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(10);
    AppTextOptions so;
    so.textAlign = Qt::AlignHCenter;
    _signedInText = AppText::titleSmall(QString(), so);
    _signedInText->setObjectName(QStringLiteral("signedInLine"));
    sv->addWidget(_signedInText);
    // The sign-out confirmation is given this screen as its parent.
    auto *signOut = AppButton::outlined([this] { confirmSignOut(this); }, s.logout());
    signOut->setObjectName(QStringLiteral("signOutButton"));
    sv->addWidget(signOut);
    v->addWidget(_signedIn);

    AppTextOptions eo;
    eo.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.errorColor);
    eo.maxLines = 4;
    _error = new AppText(QString(), eo);
    _error->setObjectName(QStringLiteral("signInError"));
    v->addWidget(_error);

    // The card is a direct item of a vertical layout, so its wrapped texts get their full height.
    cv->addWidget(new MemberCard(card, 0));
    cv->addStretch(1);
    // The centred column is held between 440 and 520 pixels wide and takes all spare height
    // through its stretch factor of 1.
    center->setMinimumWidth(440);
    center->setMaximumWidth(520);
    outer->addWidget(center, 1, Qt::AlignHCenter);

    connect(_mobileField->lineEdit(), &QLineEdit::returnPressed, this, &SignInScreen::submit);
    connect(_codeField->lineEdit(), &QLineEdit::returnPressed, this, &SignInScreen::submit);
    connect(_vm, &SignInVm::changed, this, &SignInScreen::refresh);
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::authTokenChanged, this, &SignInScreen::refresh);
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::currentMemberChanged, this, &SignInScreen::refresh);
    // Runs once so that the panels' visibility, texts and button states are right before any
    // signal arrives.
    refresh();
}

QWidget *SignInScreen::buildPage() { return new AppScaffold(new SignInScreen()); }

void SignInScreen::submit()
{
    QPointer<SignInScreen> self(this);
    // In the mobile step the returned task is dropped; success or error comes back through changed
    // and refresh.
    if (_vm->step() == SignInVm::Step::mobile) {
        _vm->sendCode(_mobileField->text());
        return;
    }
    // The code text is read now and copied into the coroutine, and the screen is held through a
    // QPointer so that nothing more runs after it is destroyed during verify.
    [](QPointer<SignInScreen> self, QString code) -> QCoro::Task<void> {
        const bool ok = co_await self->_vm->verify(code);
        if (!self || !ok)
            co_return;
        // The window is read before the pop, so the toast goes to the window this screen was in.
        QWidget *root = self->window();
        // When nothing can be popped the page stays, and refresh switches it to the signed-in
        // panel.
        if (auto *nav = AppNavigator::root(); nav && nav->canPop())
            nav->pop();
        const QString line = signedInLine();
        if (!line.isEmpty())
            KorvelToast::showSuccessToast(root, line);
    }(self, _codeField->text());
}

void SignInScreen::refresh()
{
    // isStarted is checked first, so instance() is not called before the service has started.
    const bool signedIn = KorvelHollbexPayment::isStarted() && KorvelHollbexPayment::instance()->isSignedIn();
    _signedIn->setVisible(signedIn);
    // While signed in, both step panels stay hidden whatever the step is.
    _mobileStep->setVisible(!signedIn && _vm->step() == SignInVm::Step::mobile);
    _codeStep->setVisible(!signedIn && _vm->step() == SignInVm::Step::code);
    _signedInText->setText(signedInLine());
    _codeDescription->setText(S::current().oldAppDataMigrationOtpDescription(_vm->mobile()));
    // Both buttons are disabled while busy, matching the controller's own busy check, which drops
    // repeated taps.
    _sendButton->setEnabled(!_vm->isBusy());
    _verifyButton->setEnabled(!_vm->isBusy());
    _error->setText(_vm->error());
    _error->setVisible(!_vm->error().isEmpty());
}

} // namespace korvel
