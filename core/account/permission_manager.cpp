#include "account/permission_manager.h"

namespace korvel {

namespace {
PermissionManager::CurrentMemberSource &memberSource()
{
    static PermissionManager::CurrentMemberSource source;
    return source;
}
} // namespace

bool CurrentMemberModel::hasPermission(const QString &key) const
{
    if (!permissions.is_object())
        return false;
    const auto it = permissions.find(key.toStdString());
    return it != permissions.end() && it->is_boolean() && it->get<bool>();
}

bool PermissionManager::can(const QString &key)
{
    const std::optional<CurrentMemberModel> member = currentMember();
    if (!member)
        return true;
    if (member->role == MemberRole::owner)
        return true;
    return member->hasPermission(key);
}

void PermissionManager::setCurrentMemberSource(CurrentMemberSource source) { memberSource() = std::move(source); }

std::optional<CurrentMemberModel> PermissionManager::currentMember()
{
    const CurrentMemberSource &source = memberSource();
    return source ? source() : std::nullopt;
}

} // namespace korvel
