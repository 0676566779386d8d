#pragma once
// The signed-in team member as the rest of the application reads it: who it is, its role in the
// team and the permission map the team's owner or an admin gave it.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvel {

enum class MemberRole { owner, admin, member };

// "owner"/"admin"/"member" to the role; any other text gives member.
inline MemberRole memberRoleFromText(const QString &text)
{
    if (text == QLatin1String("owner"))
        return MemberRole::owner;
    if (text == QLatin1String("admin"))
        return MemberRole::admin;
    return MemberRole::member;
}

inline QString memberRoleName(MemberRole role)
{
    switch (role) {
    case MemberRole::owner: return QStringLiteral("owner");
    case MemberRole::admin: return QStringLiteral("admin");
    case MemberRole::member: break;
    }
    return QStringLiteral("member");
}

struct CurrentMemberModel {
    QString userId;
    MemberRole role = MemberRole::member;
    // Key → value as the backend sent it; null when it sent none.
    nlohmann::ordered_json permissions = nullptr;
    std::optional<QString> mobile;
    std::optional<QString> email;
    std::optional<QString> fullname;

    // Only the boolean true grants a key: a missing key, false, null, the text "true", a number or
    // a list do not.
    bool hasPermission(const QString &key) const;
};

} // namespace korvel
