/*
 * Asks for the SMS code sent to the number in the route parameters and trades it with the
 * repository for an authentication token. The constructor builds the page and starts a 60-second
 * cool-down. A one-second QTimer drives _tick, which counts _remaining down and calls updateResend
 * to relabel the resend button and arm it only at zero. _verify runs when the last box is filled
 * or Confirm is pressed, and on success it opens the progress page with the token added to the
 * parameters.
 */
#include "migration/view/old_app_data_migration_otp_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "generated/l10n.h"
#include "migration/api/old_app_migration_repository.h"
#include "migration/view/migration_widgets.h"

namespace korvel {

OldAppDataMigrationOtpScreen::OldAppDataMigrationOtpScreen(MigrationRouteParameters parameters, QWidget *parent)
    : QWidget(parent), _parameters(std::move(parameters))
{
    setObjectName(QStringLiteral("oldAppDataMigrationOtpScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new MigrationPageBody(s.oldAppDataMigrationOtpScreenTitle(), this);
    outer->addWidget(body);
    auto *col = body->column();
    col->addWidget(tintedCircleIcon(QStringLiteral("sms")));
    AppTextOptions desc;
    desc.type = AppTextEnum::bodyLarge;
    desc.textAlign = Qt::AlignHCenter;
    // The number is a left-to-right run inside the sentence.
    col->addWidget(new AppText(s.oldAppDataMigrationOtpDescription(QChar(0x2066) + _parameters.phoneNumber + QChar(0x2069)),
                               desc, this));
    // Five boxes, which matches the length check in _verify.
    _code = new CodeEntryField(5, this);
    col->addWidget(_code);
    AppTextOptions err;
    err.type = AppTextEnum::bodySmall;
    err.textAlign = Qt::AlignHCenter;
    err.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(appTheme().colors().errorColor);
    // The error line starts hidden. Only _verify shows it, for a short code, and any edit hides it
    // again.
    _error = new AppText(QString(), err, this);
    _error->hide();
    col->addWidget(_error);
    // Lambdas that start coroutines hold a QPointer, so a press that arrives after the page is
    // gone does nothing.
    QPointer<OldAppDataMigrationOtpScreen> self(this);
    connect(_code, &CodeEntryField::edited, this, [this] { _error->hide(); });
    // Filling the last box verifies without a press of Confirm.
    connect(_code, &CodeEntryField::completed, this, [self] {
        if (self)
            (void)self->_verify();
    });
    // The label and action are filled in by updateResend, which _startCooldown below calls.
    _resendButton = AppButton::flat({}, QString());
    auto *resendRow = new QHBoxLayout();
    resendRow->addStretch(1);
    resendRow->addWidget(_resendButton);
    resendRow->addStretch(1);
    col->addLayout(resendRow);
    _confirm = AppButton::filled(
        [self] {
            if (self)
                (void)self->_verify();
        },
        s.oldAppDataMigrationConfirm());
    _confirm->setFixedWidth(150);
    auto *confirmRow = new QHBoxLayout();
    confirmRow->addStretch(1);
    confirmRow->addWidget(_confirm);
    confirmRow->addStretch(1);
    col->addLayout(confirmRow);
    col->addStretch(1);

    _timer = new QTimer(this);
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, &OldAppDataMigrationOtpScreen::_tick);
    _startCooldown();
    // Focus is set from the event loop after the constructor has returned, once the page is in
    // place.
    QTimer::singleShot(0, this, [self] {
        if (self && self->_code)
            self->_code->box(0)->setFocus();
    });
}

OldAppDataMigrationOtpScreen::~OldAppDataMigrationOtpScreen() { _timer->stop(); }

void OldAppDataMigrationOtpScreen::_startCooldown()
{
    // Stopping first resets the one-second phase, so the first tick comes a full second after the
    // reset.
    _timer->stop();
    _remaining = cooldownSeconds;
    updateResend();
    _timer->start();
}

// With cooldownSeconds at 60, the label counts 60 down to 1, and on the tick after 1 the timer
// stops with _remaining at 0. Resend is therefore armed 60 seconds after _startCooldown.
void OldAppDataMigrationOtpScreen::_tick()
{
    if (_remaining > 1) {
        --_remaining;
    } else {
        _timer->stop();
        _remaining = 0;
    }
    updateResend();
}

void OldAppDataMigrationOtpScreen::updateResend()
{
    const S &s = S::current();
    // This runs on every tick. While seconds remain, the action is cleared; at zero it calls
    // _resend.
    if (_remaining >= 1) {
        _resendButton->setLabel(s.oldAppDataMigrationOtpResendCooldown(_remaining));
        _resendButton->setAction({});
    } else {
        _resendButton->setLabel(s.oldAppDataMigrationOtpResend());
        QPointer<OldAppDataMigrationOtpScreen> self(this);
        _resendButton->setAction([self] {
            if (self)
                (void)self->_resend();
        });
    }
}

QCoro::Task<void> OldAppDataMigrationOtpScreen::_resend()
{
    // Repeats the button's rule, so a call during the cool-down sends nothing.
    if (_remaining >= 1)
        co_return;
    QPointer<OldAppDataMigrationOtpScreen> self(this);
    LoadingController::instance().show(S::current().nowLoading());
    const Result<void> sent = co_await OldAppMigrationRepository::generatePin(_parameters.phoneNumber);
    // The page may be gone after the await. The overlay is hidden below either way, but the
    // cool-down and the toast need the live page.
    if (self) {
        if (sent.isOk())
            _startCooldown();
        else
            KorvelToast::showErrorToast(self, sent.failure().message());
    }
    LoadingController::instance().hide();
}

QCoro::Task<void> OldAppDataMigrationOtpScreen::_verify()
{
    const QString code = _code->text().trimmed();
    // Fewer than five characters after trimming marks the field and shows the required-field line
    // without calling the backend.
    if (code.size() < 5) {
        _code->setError(true);
        _error->setText(S::current().oldAppDataMigrationFieldRequired());
        _error->show();
        co_return;
    }
    QPointer<OldAppDataMigrationOtpScreen> self(this);
    LoadingController::instance().show(S::current().nowLoading());
    const Result<QString> token = co_await OldAppMigrationRepository::verifyPin(_parameters.phoneNumber, code);
    if (self && token.isOk()) {
        // Keeps everything the earlier pages put in the parameters and adds the token.
        MigrationRouteParameters next = _parameters;
        next.authToken = token.value();
        QVariantMap map = next.toMap();
        map.remove(QStringLiteral("isFromGoogleDrive"));
        MigrationRoutes::push(MigrationRoutes::progress, map);
    } else if (self) {
        KorvelToast::showErrorToast(self, token.failure().message());
    }
    LoadingController::instance().hide();
}

QWidget *OldAppDataMigrationOtpScreen::buildPage(const QVariantMap &parameters)
{
    return new AppScaffold(new OldAppDataMigrationOtpScreen(MigrationRouteParameters::fromMap(parameters)));
}

} // namespace korvel
