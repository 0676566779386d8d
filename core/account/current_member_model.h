#pragma once
// The signed-in team member as the rest of the application reads it: who it is, its role in the
// team and the permission map the team's owner or an admin gave it.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvel {

enum class MemberRole { owner, admin, member };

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
