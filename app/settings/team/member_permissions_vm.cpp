/*
 * Keeps one member's permission entries as loaded from the repository plus a map of pending edits
 * keyed by entry key, and derives everything the screen shows from those two. load fetches the
 * entries, refreshing the shared member list first when it is empty. save sends the complete map,
 * loaded values overlaid with pending ones, and folds the server's reply back into the loaded
 * entries. Role rules built from the current member and the target member gate setValue, save and
 * hasChanges; every state change emits changed, and the app-wide member signals are forwarded to
 * it too.
 */
#include "settings/team/member_permissions_vm.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

#include "hollbex_payment/korvel_hollbex_payment.h"

namespace korvel {

MemberPermissionsVm::MemberPermissionsVm(std::shared_ptr<TeamRepo> repository, QString memberId, QObject *parent)
    : QObject(parent), _repository(std::move(repository)), _memberId(std::move(memberId))
{
    // Forwarded so that a change of members or of the current member re-runs the role checks on
    // the screen.
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::teamMembersChanged, this, &MemberPermissionsVm::changed);
    connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::currentMemberChanged, this, &MemberPermissionsVm::changed);
}

// Starts load without awaiting it; the guarded pointer skips the load if the object is already
// gone.
void MemberPermissionsVm::onInit()
{
    [](QPointer<MemberPermissionsVm> self) -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    }(this);
}

// Loading is set and the error cleared, with an emit, before the first await so the screen can
// show its spinner.
QCoro::Task<void> MemberPermissionsVm::load()
{
    QPointer<MemberPermissionsVm> self(this);
    _isLoading = true;
    _error.clear();
    emit changed();
    try {
        if (KorvelHollbexPayment::instance()->teamMembers().isEmpty())
            co_await _repository->refreshMembers();
        QList<MemberPermissionEntryModel> loaded = co_await _repository->getPermissions(_memberId);
        // Results are applied only while the object lives; pending edits are discarded on every
        // successful load.
        if (self) {
            _loadedEntries = loaded;
            _pendingValues.clear();
        }
    } catch (const std::exception &e) {
        // Some failures produce no message, in which case error stays empty and only loading ends.
        const std::optional<QString> shown = teamLoadFailureToShow(e, QStringLiteral("[MemberPermissionsVm] load error: "));
        if (self && shown)
            _error = *shown;
    }
    if (!self)
        co_return;
    // Reached after both success and failure, so loading never stays stuck on.
    _isLoading = false;
    emit changed();
}

QCoro::Task<bool> MemberPermissionsVm::save()
{
    // Returns false without a request when the member is read-only or a save is already running.
    if (isReadOnly() || _isSaving)
        co_return false;
    QPointer<MemberPermissionsVm> self(this);
    _isSaving = true;
    _error.clear();
    emit changed();
    // A snapshot taken before the await, so edits made during the request do not change what is
    // sent.
    const Json sent = fullPermissionMap();
    const QList<QString> pendingAtStart = _pendingValues.keys();
    try {
        const Json stored = co_await _repository->updatePermissions(_memberId, sent);
        if (!self)
            co_return true;
        // A non-null value in the reply wins, otherwise the sent value is kept: sent
        // {"a":2,"b":true} with reply {"a":3} leaves a=3 and b=true.
        for (MemberPermissionEntryModel &e : _loadedEntries) {
            const std::string key = e.key.toStdString();
            if (stored.is_object() && stored.contains(key) && !stored[key].is_null())
                e.value = stored[key];
            else if (sent.contains(key))
                e.value = sent[key];
        }
        // An edit made while the request ran stays pending.
        for (const QString &key : pendingAtStart)
            _pendingValues.remove(key);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[MemberPermissionsVm] save error: ") + QString::fromUtf8(e.what());
        if (self) {
            // _isSaving is reset here as well because the reset after the try block is not reached
            // on this path.
            _error = teamErrorText(e);
            _isSaving = false;
            emit changed();
        }
        co_return false;
    }
    _isSaving = false;
    emit changed();
    co_return true;
}

void MemberPermissionsVm::dismissError()
{
    _error.clear();
    emit changed();
}

// Owner toggles always read as true whatever is stored; otherwise a pending edit overrides the
// loaded value, and an unknown key gives JSON null.
MemberPermissionsVm::Json MemberPermissionsVm::valueOf(const QString &key) const
{
    for (const MemberPermissionEntryModel &e : _loadedEntries) {
        if (e.key != key)
            continue;
        if (isOwner() && e.type == MemberPermissionEntryType::toggle)
            return true;
        return _pendingValues.contains(key) ? _pendingValues.value(key) : e.value;
    }
    return nullptr;
}

// Setting a value equal to the loaded one clears the pending edit, so turning a toggle on and back
// off leaves no changes and Save disabled.
void MemberPermissionsVm::setValue(const QString &key, const Json &value)
{
    if (isReadOnly())
        return;
    const auto it = std::find_if(_loadedEntries.cbegin(), _loadedEntries.cend(), [&](const auto &e) { return e.key == key; });
    if (it != _loadedEntries.cend() && it->value == value)
        _pendingValues.remove(key);
    else
        _pendingValues.insert(key, value);
    emit changed();
}

MemberRole MemberPermissionsVm::myRole() const
{
    const auto &me = KorvelHollbexPayment::instance()->currentMember();
    // With no current member the role falls back to member, which makes every target read-only.
    return me ? me->role : MemberRole::member;
}

std::optional<MemberRole> MemberPermissionsVm::targetRole() const
{
    const auto m = _repository->findMember(_memberId);
    return m ? std::optional<MemberRole>(m->role) : std::nullopt;
}

// Target unknown or owner: read-only; current user a member: read-only; admin: editable only for
// member targets; any other role: editable for any non-owner target, so an admin editing an admin
// is read-only.
bool MemberPermissionsVm::isReadOnly() const
{
    const std::optional<MemberRole> target = targetRole();
    if (!target || *target == MemberRole::owner)
        return true;
    const MemberRole mine = myRole();
    return mine == MemberRole::member || (mine == MemberRole::admin && *target != MemberRole::member);
}

QList<MemberPermissionEntryModel> MemberPermissionsVm::entries() const
{
    QList<MemberPermissionEntryModel> out;
    const bool owner = isOwner();
    for (const MemberPermissionEntryModel &e : _loadedEntries) {
        // For an owner, toggles are forced to true and pending edits are ignored.
        if (owner)
            out << (e.type == MemberPermissionEntryType::toggle ? e.copyWith(true) : e);
        else
            out << (_pendingValues.contains(e.key) ? e.copyWith(_pendingValues.value(e.key)) : e);
    }
    return out;
}

// Groups entries by categoryKey, taking the title from the last entry seen; categories are ordered
// by the smallest categorySequence among their entries, then by key, and entries by sequence, then
// key. Categories "b" (sequences 1 and 5) and "a" (sequence 3) come out b, then a.
QList<PermissionCategory> MemberPermissionsVm::categories() const
{
    QMap<QString, PermissionCategory> groups;
    QMap<QString, int> smallest;
    for (const MemberPermissionEntryModel &e : entries()) {
        PermissionCategory &g = groups[e.categoryKey];
        g.key = e.categoryKey;
        g.title = e.category;
        g.entries << e;
        smallest[e.categoryKey] = smallest.contains(e.categoryKey) ? std::min(smallest[e.categoryKey], e.categorySequence) : e.categorySequence;
    }
    QStringList keys = groups.keys();
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        if (smallest[a] != smallest[b])
            return smallest[a] < smallest[b];
        return a < b;
    });
    QList<PermissionCategory> out;
    for (const QString &k : keys) {
        PermissionCategory g = groups[k];
        std::sort(g.entries.begin(), g.entries.end(), [](const auto &a, const auto &b) {
            if (a.sequence != b.sequence)
                return a.sequence < b.sequence;
            return a.key < b.key;
        });
        out << g;
    }
    return out;
}

// Includes every loaded key, not only changed ones; keys are not in the loaded entries are never
// sent.
MemberPermissionsVm::Json MemberPermissionsVm::fullPermissionMap() const
{
    Json map = Json::object();
    for (const MemberPermissionEntryModel &e : _loadedEntries)
        map[e.key.toStdString()] = _pendingValues.contains(e.key) ? _pendingValues.value(e.key) : e.value;
    return map;
}

} // namespace korvel
