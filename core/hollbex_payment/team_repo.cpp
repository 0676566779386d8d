/*
 * Turns the account service's PaymentEither results into plain values or thrown TeamRepoException
 * for the team screens. Each TeamRepo call awaits the service through
 * KorvelHollbexPayment::service() and passes the result through unwrap. A failure therefore
 * reaches the caller as an exception carrying the joined error lines, the HTTP status and whether
 * a toast already showed it. teamErrorText and teamLoadFailureToShow turn a caught exception back
 * into screen text.
 */
#include "hollbex_payment/team_repo.h"

#include <QDebug>

#include "hollbex_payment/korvel_hollbex_payment.h"

namespace korvel {

// _what is initialised from toString(), which reads _message and _statusCode, so those members
// must stay declared before _what.
TeamRepoException::TeamRepoException(QString message, std::optional<int> statusCode, bool alreadySurfaced)
    : _message(std::move(message)), _statusCode(statusCode), _alreadySurfaced(alreadySurfaced), _what(toString().toStdString())
{
}

TeamRepoException TeamRepoException::fromFailure(const PaymentFailure &failure)
{
    // Several error lines become one message separated by newlines, e.g. {"a", "b"} gives "a\nb".
    // apiStatus is not carried over.
    return TeamRepoException(failure.errors.join(QLatin1Char('\n')), failure.statusCode, failure.alreadySurfaced);
}

QString TeamRepoException::toString() const
{
    return QStringLiteral("TeamRepoException(") + (_statusCode ? QString::number(*_statusCode) : QStringLiteral("null"))
           + QStringLiteral("): ") + _message;
}

QString teamErrorText(const std::exception &e)
{
    if (const auto *t = dynamic_cast<const TeamRepoException *>(&e))
        return t->message();
    return QString::fromUtf8(e.what());
}

std::optional<QString> teamLoadFailureToShow(const std::exception &e, const QString &where)
{
    const auto *t = dynamic_cast<const TeamRepoException *>(&e);
    qDebug().noquote() << where + (t ? t->toString() : QString::fromUtf8(e.what()));
    // Anything other than a TeamRepoException is logged but yields nothing to show, and so does
    // one whose failure already surfaced.
    if (!t || t->alreadySurfaced())
        return std::nullopt;
    return t->message();
}

namespace {
template <typename T>
T unwrap(PaymentEither<T> r)
{
    if (r.isFailure())
        throw TeamRepoException::fromFailure(r.failure());
    return std::move(r.value());
}
} // namespace

QCoro::Task<bool> TeamRepo::refreshMembers() { co_return co_await KorvelHollbexPayment::service().refreshTeamMembers(); }

// Looks only at the facade's current member list and sends no request. The first member with a
// matching userId wins.
std::optional<LicenseMemberModel> TeamRepo::findMember(const QString &userId) const
{
    for (const LicenseMemberModel &m : KorvelHollbexPayment::instance()->teamMembers())
        if (m.userId == userId)
            return m;
    return std::nullopt;
}

QCoro::Task<LicenseMemberModel> TeamRepo::getMember(QString memberId)
{
    co_return unwrap(co_await KorvelHollbexPayment::service().getMember(memberId));
}

QCoro::Task<QList<MemberPermissionEntryModel>> TeamRepo::getPermissions(QString memberId)
{
    co_return unwrap(co_await KorvelHollbexPayment::service().getMemberPermissions(memberId));
}

QCoro::Task<void> TeamRepo::addMember(std::optional<int> deviceLimit, std::optional<QString> email, std::optional<QString> fullname,
                                      std::optional<QString> mobile)
{
    // The returned value is discarded; only a failure matters here, and it throws.
    unwrap(co_await KorvelHollbexPayment::service().addMember(deviceLimit, email, fullname, mobile));
}

QCoro::Task<void> TeamRepo::updateMember(QString memberId, std::optional<int> deviceLimit, std::optional<QString> fullname,
                                         std::optional<MemberRole> role, std::optional<MemberStatus> status)
{
    unwrap(co_await KorvelHollbexPayment::service().updateMember(memberId, deviceLimit, fullname, role, status));
}

QCoro::Task<TeamRepo::Json> TeamRepo::updatePermissions(QString memberId, Json permissions)
{
    Json data = unwrap(co_await KorvelHollbexPayment::service().updateMemberPermissions(memberId, std::move(permissions)));
    // The answer's data holds the stored map, directly or under "permissions".
    if (data.contains("permissions") && data["permissions"].is_object())
        co_return data["permissions"];
    co_return data;
}

} // namespace korvel
