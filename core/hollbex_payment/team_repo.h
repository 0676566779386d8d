#pragma once
// What the team screens use: the account service's member operations, each unwrapped — a failure
// is thrown as TeamRepoException — and the member list the facade publishes.
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "subscription/license_member_model.h"

namespace korvel {

struct PaymentFailure;

class TeamRepoException : public std::exception {
public:
    TeamRepoException(QString message, std::optional<int> statusCode, bool alreadySurfaced);
    static TeamRepoException fromFailure(const PaymentFailure &failure);
    const QString &message() const { return _message; }
    std::optional<int> statusCode() const { return _statusCode; }
    bool alreadySurfaced() const { return _alreadySurfaced; }
    // "TeamRepoException(<status>): <message>"
    QString toString() const;
    const char *what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::optional<int> _statusCode;
    bool _alreadySurfaced;
    std::string _what;
};

class TeamRepo {
public:
    using Json = nlohmann::ordered_json;
    // False when the request failed (never throws for a failed request).
    QCoro::Task<bool> refreshMembers();
    std::optional<LicenseMemberModel> findMember(const QString &userId) const;
    QCoro::Task<LicenseMemberModel> getMember(QString memberId);
    QCoro::Task<QList<MemberPermissionEntryModel>> getPermissions(QString memberId);
    QCoro::Task<void> addMember(std::optional<int> deviceLimit, std::optional<QString> email, std::optional<QString> fullname,
                                std::optional<QString> mobile);
    QCoro::Task<void> updateMember(QString memberId, std::optional<int> deviceLimit, std::optional<QString> fullname,
                                   std::optional<MemberRole> role, std::optional<MemberStatus> status);
    QCoro::Task<Json> updatePermissions(QString memberId, Json permissions);
};

// The text of any error as screens show it: a TeamRepoException's message, else what().
QString teamErrorText(const std::exception &e);

// A failed load of a team screen, logged under `where`: the message the screen should show, or
// none when the failure was already shown to the user or was not a request failure.
std::optional<QString> teamLoadFailureToShow(const std::exception &e, const QString &where);

} // namespace korvel
