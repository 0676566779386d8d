#pragma once
// Which role may change whose status and role in a team. The owner is never changed; an admin
// may raise a member to admin but never lower an admin; a plain member changes nobody.
#include <QList>
#include <optional>

#include "account/current_member_model.h"

namespace korvel {

class MemberPermissionPolicy {
public:
    static bool canChangeStatus(std::optional<MemberRole> actor, MemberRole target);
    // Always holds the target's current role; admin listed before member. One choice means the
    // role cannot be changed.
    static QList<MemberRole> allowedRoleTargets(std::optional<MemberRole> actor, MemberRole target);
};

} // namespace korvel
