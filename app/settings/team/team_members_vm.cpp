/*
 * Keeps the member list's passing state (loading and adding flags, error text, status filter) on
 * top of the team list held by the account facade's singleton. From that list it derives the
 * filtered list, the per-status counts, the seat count and the current user's role. Every local
 * change emits changed, and so do the facade's team-members and current-member signals, so views
 * redraw from the accessors alone. refresh and addMember are coroutines that guard themselves with
 * a QPointer, so they stop writing fields if the controller is destroyed while awaiting the
 * repository.
 */
#include "settings/team/team_members_vm.h"

#include <QDebug>
#include <QPointer>

#include "hollbex_payment/korvel_hollbex_payment.h"

namespace korvel {

namespace {
// Maps a filter chip to the status it selects; all yields nullopt, which every caller reads as no
// filtering.
std::optional<MemberStatus> statusOf(MemberFilter f)
{
    switch (f) {
    case MemberFilter::active: return MemberStatus::active;
    case MemberFilter::invited: return MemberStatus::invited;
    case MemberFilter::disabled: return MemberStatus::disable;
    case MemberFilter::all: break;
    }
    return std::nullopt;
}
} // namespace

TeamMembersVm::TeamMembersVm(std::shared_ptr<TeamRepo> repository, QObject *parent)
    : QObject(parent), _repository(std::move(repository))
{
    // Facade changes reach views through the same changed signal as the local state.
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::teamMembersChanged, this, &TeamMembersVm::changed);
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::currentMemberChanged, this, &TeamMembersVm::changed);
}

void TeamMembersVm::onInit()
{
    // The QPointer is a coroutine parameter, so it is copied into the coroutine's frame and
    // outlives this call; the returned task is dropped, so onInit does not wait for the refresh.
    [](QPointer<TeamMembersVm> self) -> QCoro::Task<void> {
        if (self)
            co_await self->refresh();
    }(this);
}

QCoro::Task<void> TeamMembersVm::refresh()
{
    // Taken before the first await, because after resuming this may point to a destroyed object.
    QPointer<TeamMembersVm> self(this);
    _isLoading = true;
    _error.clear();
    emit changed();
    // Stays empty unless teamLoadFailureToShow picks a text to show, so some failures end the
    // refresh without any error text.
    std::optional<QString> shown;
    try {
        co_await _repository->refreshMembers();
    } catch (const std::exception &e) {
        shown = teamLoadFailureToShow(e, QStringLiteral("[TeamMembersVm] refresh error: "));
    }
    // Destroyed during the await: return without touching fields or emitting.
    if (!self)
        co_return;
    if (shown)
        _error = *shown;
    _isLoading = false;
    emit changed();
}

QCoro::Task<bool> TeamMembersVm::addMember(std::optional<int> deviceLimit, std::optional<QString> email,
                                           std::optional<QString> fullname, std::optional<QString> mobile)
{
    // A second add while one is running returns false at once and leaves the state alone, for
    // example on a double-clicked submit.
    if (_isAdding)
        co_return false;
    QPointer<TeamMembersVm> self(this);
    _isAdding = true;
    _error.clear();
    emit changed();
    QString error;
    try {
        co_await _repository->addMember(deviceLimit, email, fullname, mobile);
        // The list is refreshed so the new member appears. A failure in either step gives the same
        // error text, so an add that succeeds followed by a refresh that throws still returns
        // false.
        co_await _repository->refreshMembers();
    } catch (const std::exception &e) {
        error = teamErrorText(e);
        qDebug().noquote() << QStringLiteral("[TeamMembersVm] addMember error: ") + QString::fromUtf8(e.what());
    }
    // The awaiting caller still gets the outcome, but no field of the destroyed object is written.
    if (!self)
        co_return error.isEmpty();
    // Assigned even when empty, so a success also clears any earlier text.
    _error = error;
    _isAdding = false;
    emit changed();
    co_return error.isEmpty();
}

void TeamMembersVm::dismissError()
{
    _error.clear();
    emit changed();
}

void TeamMembersVm::setFilter(MemberFilter filter)
{
    _filter = filter;
    emit changed();
}

// Nothing is cached here; each accessor reads the facade's current list.
const QList<LicenseMemberModel> &TeamMembersVm::members() const { return KorvelHollbexPayment::instance()->teamMembers(); }

QList<LicenseMemberModel> TeamMembersVm::visibleMembers() const
{
    const std::optional<MemberStatus> status = statusOf(_filter);
    if (!status)
        return members();
    QList<LicenseMemberModel> out;
    for (const LicenseMemberModel &m : members())
        if (m.status == *status)
            out << m;
    return out;
}

int TeamMembersVm::countFor(MemberFilter filter) const
{
    const std::optional<MemberStatus> status = statusOf(filter);
    // Example: with three active members and one invited, all gives 4 and invited gives 1.
    return status ? countForStatus(*status) : int(members().size());
}

int TeamMembersVm::countForStatus(MemberStatus status) const
{
    int n = 0;
    for (const LicenseMemberModel &m : members())
        n += m.status == status ? 1 : 0;
    return n;
}

// Disabled members take no seat: 3 active, 1 invited and 2 disabled give 4.
int TeamMembersVm::seatedCount() const { return countForStatus(MemberStatus::active) + countForStatus(MemberStatus::invited); }

MemberRole TeamMembersVm::myRole() const
{
    const auto &m = KorvelHollbexPayment::instance()->currentMember();
    // With no current member the role falls back to member, so canAddMember is false.
    return m ? m->role : MemberRole::member;
}

bool TeamMembersVm::canAddMember() const { return myRole() == MemberRole::owner || myRole() == MemberRole::admin; }

} // namespace korvel
