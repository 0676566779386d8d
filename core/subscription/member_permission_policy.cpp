/*
 * Decides from the acting member's role and the target's role whether a status change is allowed
 * and which roles the target may be given; a missing actor role never gains rights.
 */
#include "subscription/member_permission_policy.h"

namespace korvel {

bool MemberPermissionPolicy::canChangeStatus(std::optional<MemberRole> actor, MemberRole target)
{
    if (target == MemberRole::owner || !actor)
        return false;
    if (*actor == MemberRole::owner)
        return true;
    return *actor == MemberRole::admin && target == MemberRole::member;
}

// An owner target is fixed; a missing actor is treated as member and gets only the target's role;
// an admin facing an admin gets just {admin}, so an admin can never demote an admin.
QList<MemberRole> MemberPermissionPolicy::allowedRoleTargets(std::optional<MemberRole> actor, MemberRole target)
{
    if (target == MemberRole::owner)
        return {MemberRole::owner};
    const MemberRole a = actor.value_or(MemberRole::member);
    if (a == MemberRole::owner)
        return {MemberRole::admin, MemberRole::member};
    if (a == MemberRole::admin)
        return target == MemberRole::admin ? QList<MemberRole>{MemberRole::admin}
                                           : QList<MemberRole>{MemberRole::admin, MemberRole::member};
    return {target};
}

} // namespace korvel
