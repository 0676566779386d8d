/*
 * Runs the two-step sign-in: sendCode checks and normalises the number, requests a PIN, and moves
 * to the code step on success; verify sends the code with the stored number. Each call refuses
 * while busy, emits changed at each change of state, and stops after an await if the object is
 * gone. Failures marked as already surfaced leave the error empty.
 */
#include "settings/team/sign_in_vm.h"

#include <QPointer>

#include "generated/l10n.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "subscription/mobile_number.h"

namespace korvel {

SignInVm::SignInVm(QObject *parent) : QObject(parent) {}

QCoro::Task<bool> SignInVm::sendCode(QString mobile)
{
    if (_busy)
        co_return false;
    // An invalid number only sets the error; no request is made and the step stays the same.
    const std::optional<QString> normalized = MobileNumber::normalize(mobile.trimmed());
    if (!normalized) {
        _error = S::current().invalidMobile();
        emit changed();
        co_return false;
    }
    QPointer<SignInVm> self(this);
    _busy = true;
    _error.clear();
    emit changed();
    const auto r = co_await KorvelHollbexPayment::service().generatePin(*normalized);
    if (!self)
        co_return false;
    _busy = false;
    if (r.isSuccess()) {
        // The normalised number is stored, and resendCode and verify use it.
        _mobile = *normalized;
        _step = Step::code;
    } else if (!r.failure().alreadySurfaced) {
        _error = r.failure().errors.join(QLatin1Char('\n'));
    }
    emit changed();
    co_return r.isSuccess();
}

QCoro::Task<bool> SignInVm::resendCode() { co_return co_await sendCode(_mobile); }

QCoro::Task<bool> SignInVm::verify(QString code)
{
    const QString digits = MobileNumber::toAsciiDigits(code).trimmed();
    if (_busy || _step != Step::code)
        co_return false;
    if (digits.isEmpty()) {
        _error = S::current().fieldIsRequired();
        emit changed();
        co_return false;
    }
    QPointer<SignInVm> self(this);
    _busy = true;
    _error.clear();
    emit changed();
    const auto r = co_await KorvelHollbexPayment::service().signInWithPin(_mobile, digits);
    if (!self)
        co_return false;
    _busy = false;
    // The step is left at code on failure, so another code can be tried at once.
    if (r.isFailure() && !r.failure().alreadySurfaced)
        _error = r.failure().errors.join(QLatin1Char('\n'));
    emit changed();
    co_return r.isSuccess();
}

void SignInVm::changeNumber()
{
    // Only the step moves back; the stored number stays until the next successful sendCode
    // replaces it.
    _step = Step::mobile;
    _error.clear();
    emit changed();
}

} // namespace korvel
