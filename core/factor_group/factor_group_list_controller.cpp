#include "factor_group/factor_group_list_controller.h"
#include "utils/background_disposal.h"
#include "sync/sync_status_service.h"

#include "global/korvel_global.h"

#include <QSet>
#include <climits>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace korvel {

FactorGroupListController::FactorGroupListController(QObject *parent) : QObject(parent)
{
    // Rows other devices sent arrive without local change notices; the list reloads on the revision.
    connect(SyncedDataRevision::instance(), &SyncedDataRevision::changed, this, &FactorGroupListController::onSyncedDataRevisionChanged);
}

FactorGroupListController::~FactorGroupListController() = default;

const FactorGroupListModel *FactorGroupListController::groupById(const QString &uuid) const
{
    const int i = indexOf(uuid);
    return i < 0 ? nullptr : &_factorGroups.at(i);
}

int FactorGroupListController::indexOf(const QString &uuid) const
{
    for (int i = 0; i < _factorGroups.size(); ++i)
        if (_factorGroups.at(i).factorGroupId == uuid)
            return i;
    return -1;
}

FactorGroupListModel *FactorGroupListController::mutableGroup(const QString &uuid)
{
    const int i = indexOf(uuid);
    return i < 0 ? nullptr : &_factorGroups[i];
}

QStringList FactorGroupListController::selectedIds() const
{
    QStringList ids;
    for (const FactorGroupListModel &g : _factorGroups)
        if (g.isSelected)
            ids << g.factorGroupId;
    return ids;
}

void FactorGroupListController::setGridSortType(std::optional<FactorGroupGridSortType> type)
{
    if (_gridSortType == type)
        return;
    _gridSortType = type;
    emit sortChanged();
}

void FactorGroupListController::setSortingAscending(bool ascending)
{
    if (_isSortingAscending == ascending)
        return;
    _isSortingAscending = ascending;
    emit sortChanged();
}

void FactorGroupListController::setRaasDateDays(const std::optional<QDate> &first, const std::optional<QDate> &last)
{
    _raasDateRange.from = first ? std::optional<QDateTime>(first->startOfDay()) : std::nullopt;
    // The last instant of the last day: the next day's start less one millisecond (a day may be
    // 23 or 25 hours long where clocks change).
    _raasDateRange.to = last ? std::optional<QDateTime>(last->addDays(1).startOfDay().addMSecs(-1)) : std::nullopt;
}

void FactorGroupListController::setLoading(bool loading)
{
    if (_isLoading == loading)
        return;
    _isLoading = loading;
    emit isLoadingChanged(loading);
}

void FactorGroupListController::setGroups(std::vector<FactorGroupListModel> groups)
{
    disposeInBackground(std::exchange(_factorGroups, QList<FactorGroupListModel>(std::make_move_iterator(groups.begin()),
                                                                                  std::make_move_iterator(groups.end()))));
    _loadRank.clear();
    _loadRank.reserve(_factorGroups.size());
    for (int i = 0; i < _factorGroups.size(); ++i)
        _loadRank.insert(_factorGroups.at(i).factorGroupId, i);
    // A reload brings fresh, unselected models; the selection mode stays as the page left it.
    recountSelection();
    shiftUpPinnedGridItems();
    const std::optional<int> count = int(_factorGroups.size());
    if (_groupCount != count) {
        _groupCount = count;
        emit groupCountChanged();
    }
}

void FactorGroupListController::getAllGroups(const std::optional<QString> &title)
{
    setLoading(true);
    _groupsStatus = ApiStatus<int>::loading();
    emit groupsStatusChanged();
    FactorGroupListFilters filters;
    filters.factorCountRange = _factorCountRange;
    filters.raasDateRange = _raasDateRange;
    filters.priceSumRange = _priceSumRange;
    auto result = _repository.getAllFactorGroups(_isSortingAscending, title, std::nullopt, filters);
    if (_closed)
        return;
    if (result.isOk())
        _loadedSearchText = title.value_or(QString()).trimmed();
    if (result.isFailure()) {
        setLoading(false);
        _groupsStatus = ApiStatus<int>::failure(result.failure());
        emit groupsStatusChanged();
        emit reloadFailed(result.failure().message());
        return;
    }
    _shownSortType.reset();
    setGroups(std::move(result).value());
    setLoading(false);
    _groupsStatus = ApiStatus<int>::success(int(_factorGroups.size()));
    emit groupsStatusChanged();
}

void FactorGroupListController::getFactorGroupGrid(std::optional<FactorGroupGridSortType> sortType, bool ascending)
{
    auto result = _repository.getAllGridFactorGroups(_factorCountRange, ascending, _priceSumRange, _raasDateRange,
                                                     sortType.value_or(FactorGroupGridSortType::createdDate),
                                                     _titleSearchText);
    if (_closed)
        return;
    if (result.isFailure()) {
        emit reloadFailed(result.failure().message());
        return;
    }
    // Created date is the default order, which no column shows.
    _shownSortType = sortType == FactorGroupGridSortType::createdDate ? std::nullopt : sortType;
    _shownAscending = ascending;
    _loadedSearchText = _titleSearchText.trimmed();
    setGroups(std::move(result).value());
    if (!_groupsStatus.isSuccess() || _isLoading) {
        setLoading(false);
        _groupsStatus = ApiStatus<int>::success(int(_factorGroups.size()));
        emit groupsStatusChanged();
    }
}

void FactorGroupListController::shiftUpPinnedGridItems()
{
    const QStringList pinnedList = KorvelGlobal::pinnedFactorGroups();
    const QSet<QString> pinned(pinnedList.cbegin(), pinnedList.cend());
    // Ordered by the loaded position, not the current one, so pinning, unpinning and reloading
    // all give the same order for the same pins. Each group's key is looked up once and the
    // positions are sorted, so every group moves at most once.
    struct Key {
        bool pinned;
        int rank;
    };
    const qsizetype n = _factorGroups.size();
    std::vector<Key> keys(static_cast<std::size_t>(n), Key{false, 0});
    for (qsizetype i = 0; i < n; ++i) {
        FactorGroupListModel &g = _factorGroups[i];
        g.isPinned = pinned.contains(g.factorGroupId);
        keys[std::size_t(i)] = Key{g.isPinned, _loadRank.value(g.factorGroupId, INT_MAX)};
    }
    std::vector<qsizetype> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        const Key &x = keys[std::size_t(a)];
        const Key &y = keys[std::size_t(b)];
        if (x.pinned != y.pinned)
            return x.pinned;
        return x.rank < y.rank;
    });
    if (!std::is_sorted(order.begin(), order.end())) {
        QList<FactorGroupListModel> sorted;
        sorted.reserve(n);
        for (const qsizetype i : order)
            sorted.append(std::move(_factorGroups[i]));
        _factorGroups = std::move(sorted);
    }
    emit factorGroupsChanged();
}

void FactorGroupListController::togglePin(const QString &uuid)
{
    QStringList pinned = KorvelGlobal::pinnedFactorGroups();
    if (pinned.contains(uuid))
        pinned.removeAll(uuid);
    else
        pinned << uuid;
    KorvelGlobal::setPinnedFactorGroups(pinned);
    shiftUpPinnedGridItems();
}

bool FactorGroupListController::copyGroup(const QString &uuid)
{
    auto result = _repository.copyFactorGroup(uuid);
    if (result.isFailure())
        return false;
    _loadRank.insert(result.value().factorGroupId, int(_loadRank.size()));
    _factorGroups.append(std::move(result).value());
    _groupCount = int(_factorGroups.size());
    emit groupCountChanged();
    emit factorGroupsChanged();
    recountSelection();
    return true;
}

void FactorGroupListController::removeGroups(const QStringList &uuids)
{
    const QSet<QString> gone(uuids.cbegin(), uuids.cend());
    const auto before = _factorGroups.size();
    _factorGroups.removeIf([&](const FactorGroupListModel &g) { return gone.contains(g.factorGroupId); });
    if (_factorGroups.size() == before)
        return;
    _groupCount = int(_factorGroups.size());
    emit groupCountChanged();
    recountSelection();
    emit factorGroupsChanged();
}

void FactorGroupListController::deleteFactorGroupById(const QString &uuid)
{
    _deleteStatus = ApiStatus<QString>::loading();
    emit deleteStatusChanged();
    const Result<QString> result = _repository.deleteGroupById(uuid);
    if (result.isFailure()) {
        _deleteStatus = ApiStatus<QString>::failure(result.failure());
        emit deleteStatusChanged();
        return;
    }
    removeGroups({uuid});
    _deleteStatus = ApiStatus<QString>::success(uuid);
    emit deleteStatusChanged();
}

void FactorGroupListController::deleteManyFactorGroups()
{
    _deleteManyStatus = ApiStatus<FactorGroupDeleteOutcome>::loading();
    emit deleteManyStatusChanged();
    const QStringList ids = selectedIds();
    const Result<FactorGroupDeleteOutcome> result = _repository.deleteManyGroupsById(ids);
    if (result.isFailure()) {
        _deleteManyStatus = ApiStatus<FactorGroupDeleteOutcome>::failure(result.failure());
        emit deleteManyStatusChanged();
        return;
    }
    const FactorGroupDeleteOutcome outcome = result.value();
    removeGroups(outcome.deleted);
    if (outcome.failed.isEmpty()) {
        closeSelectedMode();
        _deleteManyStatus = ApiStatus<FactorGroupDeleteOutcome>::success(outcome);
    } else {
        // Some groups were not deleted: say how many of how many, then why; those groups stay
        // in the list and selected so the user can see them and try again.
        QStringList messages;
        messages << QStringLiteral("%1/%2").arg(outcome.deleted.size()).arg(ids.size());
        messages << outcome.failureMessages.first();
        FailureModel failure(messages, std::nullopt);
        _deleteManyStatus = ApiStatus<FactorGroupDeleteOutcome>::failure(std::move(failure));
    }
    emit deleteManyStatusChanged();
}

void FactorGroupListController::factorsReport()
{
    QList<InvoiceDetailsModel> rows;
    for (const FactorGroupListModel &g : _factorGroups)
        if (g.isSelected)
            rows += g.invoices;
    if (rows.isEmpty()) {
        _listReport.reset();
        emit listReportChanged();
        return;
    }
    double lowest = rows.first().price;
    double highest = 0;
    qint64 earliest = rows.first().date;
    qint64 latest = 0;
    for (const InvoiceDetailsModel &r : rows) {
        highest = std::max(highest, r.price);
        lowest = std::min(lowest, r.price);
        latest = std::max(latest, r.date);
        earliest = std::min(earliest, r.date);
    }
    auto whole = [](double v) { return QString::number(qint64(std::trunc(v))); };
    _listReport = ListReportModel{whole(lowest), whole(highest), QDateTime::fromMSecsSinceEpoch(latest),
                                  QDateTime::fromMSecsSinceEpoch(earliest)};
    emit listReportChanged();
}

void FactorGroupListController::syncFilterState()
{
    ++_filterRevision;
    emit filterRevisionChanged(_filterRevision);
}

void FactorGroupListController::recountSelection()
{
    int count = 0;
    for (const FactorGroupListModel &g : _factorGroups)
        count += g.isSelected ? 1 : 0;
    const bool all = !_factorGroups.isEmpty() && count == _factorGroups.size();
    if (count == _selectedCount && all == _isAllSelected)
        return;
    _selectedCount = count;
    _isAllSelected = all;
    emit selectionChanged();
}

void FactorGroupListController::toggleSelected(const QString &uuid)
{
    // A tap in selection mode: the mode stays on even when the count falls to zero.
    FactorGroupListModel *g = mutableGroup(uuid);
    if (!g)
        return;
    g->isSelected = !g->isSelected;
    _selectedCount += g->isSelected ? 1 : -1;
    _isAllSelected = _selectedCount == _factorGroups.size();
    emit selectionChanged();
    emit factorGroupsChanged();
}

void FactorGroupListController::setSelected(const QString &uuid, bool selected)
{
    // A row's check box: the mode follows whether anything is still selected.
    FactorGroupListModel *g = mutableGroup(uuid);
    if (!g || g->isSelected == selected)
        return;
    g->isSelected = selected;
    _selectedCount += selected ? 1 : -1;
    _isSelectMode = _selectedCount >= 1;
    emit selectionChanged();
    emit factorGroupsChanged();
}

void FactorGroupListController::selectAll(bool selected)
{
    for (FactorGroupListModel &g : _factorGroups)
        g.isSelected = selected;
    _isSelectMode = selected;
    _isAllSelected = selected && !_factorGroups.isEmpty();
    _selectedCount = selected ? int(_factorGroups.size()) : 0;
    emit selectionChanged();
    emit factorGroupsChanged();
}

void FactorGroupListController::closeSelectedMode()
{
    for (FactorGroupListModel &g : _factorGroups)
        g.isSelected = false;
    _isSelectMode = false;
    _isAllSelected = false;
    _selectedCount = 0;
    emit selectionChanged();
    emit factorGroupsChanged();
}

void FactorGroupListController::onSyncedDataRevisionChanged() { getAllGroups(); }

} // namespace korvel
