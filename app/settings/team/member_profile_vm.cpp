/*
 * Keeps one member's profile: which member it is (the given id, else the signed-in member), the
 * record merged from the team list and the last fetch, and the role checks that gate viewing and
 * editing. load and updateMember are coroutines that set a busy flag, clear the error and emit
 * changed before their first await and again at the end. Each holds a QPointer and touches no
 * member once the object has been destroyed during an await. The payment singleton's team and
 * current-member signals also re-emit changed, because member() and every permission are read from
 * that live state.
 */
#include "settings/team/member_profile_vm.h"

#include <QDebug>
#include <QPointer>

#include "hollbex_payment/korvel_hollbex_payment.h"
#include "subscription/member_permission_policy.h"

namespace korvel {

MemberProfileVm::MemberProfileVm(std::shared_ptr<TeamRepo> repository, std::optional<QString> givenMemberId, QObject *parent)
    : QObject(parent), _repository(std::move(repository)), _givenMemberId(std::move(givenMemberId))
{
    // An empty given id counts as no id, so memberId() falls back to the signed-in member.
    if (_givenMemberId && _givenMemberId->isEmpty())
        _givenMemberId.reset();
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::teamMembersChanged, this, &MemberProfileVm::changed);
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::currentMemberChanged, this, &MemberProfileVm::changed);
}

void MemberProfileVm::onInit()
{
    // The coroutine gets a QPointer rather than this, so a destroyed object is never resumed into;
    // the returned task is dropped, and results arrive only through changed.
    [](QPointer<MemberProfileVm> self) -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    }(this);
}

QCoro::Task<void> MemberProfileVm::load()
{
    QPointer<MemberProfileVm> self(this);
    _isLoading = true;
    _error.clear();
    emit changed();
    try {
        // The list is refreshed only when it is empty. canView below reads the target's role from
        // the list, and with no entry targetRole() falls back to member.
        if (KorvelHollbexPayment::instance()->teamMembers().isEmpty())
            co_await _repository->refreshMembers();
        if (self && memberId() && canView()) {
            LicenseMemberModel fetched = co_await _repository->getMember(*memberId());
            if (self)
                _fetchedMember = fetched;
        }
    } catch (const std::exception &e) {
        // When teamLoadFailureToShow gives no text, the failure leaves _error empty and only ends
        // the loading state.
        const std::optional<QString> shown = teamLoadFailureToShow(e, QStringLiteral("[MemberProfileVm] load error: "));
        if (self && shown)
            _error = *shown;
    }
    if (!self)
        co_return;
    _isLoading = false;
    emit changed();
}

QCoro::Task<bool> MemberProfileVm::updateMember(std::optional<int> deviceLimit, std::optional<QString> fullname,
                                                std::optional<MemberRole> role, std::optional<MemberStatus> status)
{
    const std::optional<QString> id = memberId();
    // A second save while one runs is refused without touching any state.
    if (!id || _isSaving)
        co_return false;
    QPointer<MemberProfileVm> self(this);
    _isSaving = true;
    _error.clear();
    emit changed();
    QString error;
    try {
        co_await _repository->updateMember(*id, deviceLimit, fullname, role, status);
        co_await _repository->refreshMembers();
        // The member as fetched before the change is stale: the refreshed list decides whether it
        // may still be viewed (a member just made admin is out of an admin's sight).
        if (self)
            _fetchedMember.reset();
        // canView is checked again against the refreshed list, so a target whose new role hides it
        // from the signed-in member is not fetched again.
        if (self && canView()) {
            LicenseMemberModel fetched = co_await _repository->getMember(*id);
            if (self)
                _fetchedMember = fetched;
        }
    } catch (const std::exception &e) {
        // The text is kept in a local and applied only if the object still exists.
        error = teamErrorText(e);
        qDebug().noquote() << QStringLiteral("[MemberProfileVm] updateMember error: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return error.isEmpty();
    _error = error;
    _isSaving = false;
    emit changed();
    co_return error.isEmpty();
}

void MemberProfileVm::dismissError()
{
    _error.clear();
    emit changed();
}

std::optional<QString> MemberProfileVm::memberId() const
{
    if (_givenMemberId)
        return _givenMemberId;
    const auto &me = KorvelHollbexPayment::instance()->currentMember();
    return me ? std::optional<QString>(me->userId) : std::nullopt;
}

std::optional<LicenseMemberModel> MemberProfileVm::member() const
{
    const std::optional<QString> id = memberId();
    if (!id)
        return std::nullopt;
    const std::optional<LicenseMemberModel> listed = _repository->findMember(*id);
    // Until a fetch succeeds the list entry alone is the member; a fetched member with no list
    // entry is used as it is.
    if (!_fetchedMember)
        return listed;
    if (!listed)
        return _fetchedMember;
    // The list entry's mobile, email, full name and picture are laid over the fetched record,
    // which supplies every other field.
    return _fetchedMember->copyWith(listed->mobile, listed->email, listed->fullname, listed->picture);
}

MemberRole MemberProfileVm::myRole() const
{
    const auto &me = KorvelHollbexPayment::instance()->currentMember();
    return me ? me->role : MemberRole::member;
}

MemberRole MemberProfileVm::targetRole() const
{
    const auto m = member();
    return m ? m->role : MemberRole::member;
}

bool MemberProfileVm::isSelf() const
{
    const auto &me = KorvelHollbexPayment::instance()->currentMember();
    const auto id = memberId();
    return id && me && me->userId == *id;
}

bool MemberProfileVm::canView() const
{
    if (isSelf())
        return true;
    const MemberRole mine = myRole(), target = targetRole();
    // Worked cases: anyone looking at an owner other than themselves gets false, and so does a
    // member looking at anyone else. An owner looking at an admin passes here and at the next
    // line; an admin looking at another admin fails at the next line; an admin looking at a member
    // passes.
    if (target == MemberRole::owner || mine == MemberRole::member)
        return false;
    return !(mine == MemberRole::admin && target != MemberRole::member);
}

bool MemberProfileVm::canEdit() const
{
    const MemberRole mine = myRole();
    if (mine != MemberRole::owner && mine != MemberRole::admin)
        return false;
    // Owners may edit everyone, admins everyone but owners, and members no one.
    return !(targetRole() == MemberRole::owner && mine != MemberRole::owner);
}

bool MemberProfileVm::canChangeStatus() const { return MemberPermissionPolicy::canChangeStatus(myRole(), targetRole()); }

QList<MemberRole> MemberProfileVm::allowedRoles() const { return MemberPermissionPolicy::allowedRoleTargets(myRole(), targetRole()); }

bool MemberProfileVm::canEditPermissions() const
{
    const MemberRole mine = myRole();
    if (mine == MemberRole::member)
        return false;
    // The same table as canView without its owner and self exceptions, so an owner passes for
    // every target, itself included.
    return !(mine == MemberRole::admin && targetRole() != MemberRole::member);
}

} // namespace korvel
