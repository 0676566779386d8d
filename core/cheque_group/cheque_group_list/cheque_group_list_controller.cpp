#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "utils/background_disposal.h"
#include "sync/sync_status_service.h"

#include "global/korvel_global.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

template <typename T>
std::optional<RangeModel<T>> given(const RangeModel<T> &range)
{
    return range.isOpen() ? std::nullopt : std::optional<RangeModel<T>>(range);
}

} // namespace

ChequeGroupListController::ChequeGroupListController(QObject *parent) : QObject(parent)
{
    // Rows other devices sent arrive without local change notices; the list reloads on the revision.
    connect(SyncedDataRevision::instance(), &SyncedDataRevision::changed, this, &ChequeGroupListController::onSyncedDataRevisionChanged);
}

void ChequeGroupListController::onInit() { getAllGroups(); }

void ChequeGroupListController::setGridSortType(std::optional<GridChequeGroupSortType> type)
{
    if (_gridSortType == type)
        return;
    _gridSortType = type;
    emit gridSortChanged();
}

void ChequeGroupListController::setAscending(bool ascending)
{
    if (_isAscending == ascending)
        return;
    _isAscending = ascending;
    emit gridSortChanged();
}

int ChequeGroupListController::indexOf(const QString &groupId) const
{
    for (size_t i = 0; i < _groups.size(); ++i)
        if (_groups[i].chequeGroupId == groupId)
            return int(i);
    return -1;
}

const ChequeGroupListModel *ChequeGroupListController::groupById(const QString &groupId) const
{
    const int i = indexOf(groupId);
    return i < 0 ? nullptr : &_groups[size_t(i)];
}

QStringList ChequeGroupListController::selectedIds() const
{
    QStringList ids;
    for (const auto &g : _groups)
        if (g.isSelected)
            ids << g.chequeGroupId;
    return ids;
}

std::vector<ChequeGroupListModel> ChequeGroupListController::selectedGroups() const
{
    std::vector<ChequeGroupListModel> out;
    for (const auto &g : _groups)
        if (g.isSelected)
            out.push_back(g);
    return out;
}

void ChequeGroupListController::setCount()
{
    const std::optional<int> count = int(_groups.size());
    if (_chequeGroupCount == count)
        return;
    _chequeGroupCount = count;
    emit chequeGroupCountChanged();
}

void ChequeGroupListController::replaceGroups(GroupList groups)
{
    // A reload keeps what the user ticked and what is pinned, found again by uuid.
    QSet<QString> ticked;
    for (const auto &g : _groups)
        if (g.isSelected)
            ticked.insert(g.chequeGroupId);
    const QStringList pinnedList = pinnedIds();
    const QSet<QString> pinned(pinnedList.begin(), pinnedList.end());
    for (auto &g : groups) {
        g.isSelected = ticked.contains(g.chequeGroupId);
        g.isPinned = pinned.contains(g.chequeGroupId);
    }
    disposeInBackground(std::exchange(_groups, std::move(groups)));
    recountSelection();
    setCount();
    // The views hear of it once the pinned groups are in front (shiftUpPinnedGridItems).
}

bool ChequeGroupListController::getAllGroups(const std::optional<QString> &title)
{
    _isLoading = true;
    // The last list's copy goes with the rest of it, off the window's thread when it is large.
    if (_listStatus.isSuccess() && _groups.size() >= 512)
        releaseInBackground(std::exchange(_listStatus, ApiStatus<GroupList>::loading()));
    else
        _listStatus = ApiStatus<GroupList>::loading();
    emit isLoadingChanged(true);
    emit listStatusChanged();
    auto result = repository.getAllChequeGroups(_isAscending, title, std::nullopt, given(raasDateRange),
                                                      given(priceSumRange), given(chequeCountRange), std::nullopt);
    _isLoading = false;
    if (result.isOk())
        _loadedSearchText = title.value_or(QString()).trimmed();
    if (result.isFailure()) {
        _listStatus = ApiStatus<GroupList>::failure(result.failure());
        emit isLoadingChanged(false);
        emit listStatusChanged();
        emit errorRaised(result.failure().message());
        return false;
    }
    _shownSortType.reset();
    replaceGroups(std::move(result).value());
    shiftUpPinnedGridItems();
    _listStatus = ApiStatus<GroupList>::success(_groups);
    emit isLoadingChanged(false);
    emit listStatusChanged();
    return true;
}

bool ChequeGroupListController::getChequeGroupGrid(std::optional<GridChequeGroupSortType> sortType, bool ascending)
{
    GridChequeGroupRanges ranges{offsetDateRange, raasDateRange, priceSumRange, interestRange, chequeCountRange};
    auto result = repository.getAllGridChequeGroups(gridTitleSearchText, sortType, ascending, ranges);
    if (result.isFailure()) {
        // The rows stay as they were; the user is told the reload failed.
        emit errorRaised(result.failure().message());
        return false;
    }
    // The list status belongs to the list load; a grid reload leaves it as it is.
    _shownSortType = sortType;
    _shownAscending = ascending;
    _loadedSearchText = gridTitleSearchText.trimmed();
    replaceGroups(std::move(result).value());
    shiftUpPinnedGridItems();
    return true;
}

void ChequeGroupListController::shiftUpPinnedGridItems()
{
    const QStringList pinnedList = pinnedIds();
    const QSet<QString> pinned(pinnedList.begin(), pinnedList.end());
    if (!pinned.isEmpty()) {
        // Each pinned group moves to the front as it is met, so the pinned ones end up first in the
        // reverse of their loaded order, followed by the rest in their loaded order.
        // Each group is moved once, and only when some group is pinned.
        std::vector<std::size_t> front;
        std::vector<bool> isFront(_groups.size(), false);
        for (std::size_t i = 0; i < _groups.size(); ++i) {
            if (pinned.contains(_groups[i].chequeGroupId)) {
                _groups[i].isPinned = true;
                front.push_back(i);
                isFront[i] = true;
            }
        }
        if (!front.empty()) {
            GroupList ordered;
            ordered.reserve(_groups.size());
            for (auto it = front.rbegin(); it != front.rend(); ++it)
                ordered.push_back(std::move(_groups[*it]));
            for (std::size_t i = 0; i < _groups.size(); ++i) {
                if (!isFront[i])
                    ordered.push_back(std::move(_groups[i]));
            }
            _groups = std::move(ordered);
        }
    }
    emit chequeGroupsReset();
}

bool ChequeGroupListController::copyGroup(const QString &groupId)
{
    const auto result = repository.copy(groupId);
    if (result.isFailure()) {
        emit errorRaised(result.failure().message());
        return false;
    }
    ChequeGroupListModel copy = result.value();
    copy.isPinned = false;
    copy.isSelected = false;
    _groups.push_back(std::move(copy));
    recountSelection();
    setCount();
    emit groupAppended(int(_groups.size()) - 1);
    return true;
}

void ChequeGroupListController::removeAt(int index)
{
    const QString id = _groups[size_t(index)].chequeGroupId;
    _groups.erase(_groups.begin() + index);
    recountSelection();
    setCount();
    emit groupRemoved(index, id);
}

bool ChequeGroupListController::deleteGroup(const QString &groupId)
{
    _deleteStatus = ApiStatus<QString>::loading();
    emit deleteStatusChanged();
    const auto result = repository.deleteGroupById(groupId);
    if (result.isFailure()) {
        _deleteStatus = ApiStatus<QString>::failure(result.failure());
        emit deleteStatusChanged();
        return false;
    }
    const int i = indexOf(groupId);
    if (i >= 0)
        removeAt(i);
    _deleteStatus = ApiStatus<QString>::success(groupId);
    emit deleteStatusChanged();
    return true;
}

bool ChequeGroupListController::deleteMany(const QStringList &groupIds)
{
    _deleteManyStatus = ApiStatus<DeleteManyReport>::loading();
    emit deleteManyStatusChanged();
    closeSelectionMode();
    const auto result = repository.deleteManyGroup(groupIds);
    if (result.isFailure()) {
        _deleteManyStatus = ApiStatus<DeleteManyReport>::failure(result.failure());
        emit deleteManyStatusChanged();
        return false;
    }
    for (const QString &id : result.value().deleted) {
        const int i = indexOf(id);
        if (i >= 0)
            removeAt(i);
    }
    _deleteManyStatus = ApiStatus<DeleteManyReport>::success(result.value());
    emit deleteManyStatusChanged();
    return result.value().failed.isEmpty();
}

void ChequeGroupListController::chequesReport()
{
    std::optional<double> least, most;
    std::optional<qint64> earliest, latest;
    for (const auto &g : _groups) {
        if (!g.isSelected)
            continue;
        for (const auto &c : g.cheques) {
            least = least ? std::min(*least, c.price) : c.price;
            most = most ? std::max(*most, c.price) : c.price;
            earliest = earliest ? std::min(*earliest, c.date) : c.date;
            latest = latest ? std::max(*latest, c.date) : c.date;
        }
    }
    if (!least) {
        _listReport.reset();
    } else {
        ListReportModel r;
        r.leastPrice = QString::number(qint64(std::trunc(*least)));
        r.mostPrice = QString::number(qint64(std::trunc(*most)));
        r.mostDate = QDateTime::fromMSecsSinceEpoch(*latest);
        r.leastDate = QDateTime::fromMSecsSinceEpoch(*earliest);
        _listReport = r;
    }
    emit listReportChanged();
}

void ChequeGroupListController::syncFilterState()
{
    ++_filterRevision;
    emit filterRevisionChanged(_filterRevision);
}

void ChequeGroupListController::recountSelection()
{
    int count = 0;
    for (const auto &g : _groups)
        count += g.isSelected ? 1 : 0;
    const bool all = count > 0 && count == int(_groups.size());
    const bool mode = count > 0;
    if (count == _selectedCount && all == _isAllSelected && mode == _isSelectionMode)
        return;
    _selectedCount = count;
    _isAllSelected = all;
    _isSelectionMode = mode;
    emit selectionChanged();
}

void ChequeGroupListController::setSelected(const QString &groupId, bool selected)
{
    const int i = indexOf(groupId);
    if (i < 0 || _groups[size_t(i)].isSelected == selected)
        return;
    _groups[size_t(i)].isSelected = selected;
    emit groupChanged(groupId);
    recountSelection();
}

void ChequeGroupListController::toggleSelected(const QString &groupId)
{
    if (const auto *g = groupById(groupId))
        setSelected(groupId, !g->isSelected);
}

void ChequeGroupListController::selectAll(bool selected)
{
    for (auto &g : _groups)
        if (g.isSelected != selected) {
            g.isSelected = selected;
            emit groupChanged(g.chequeGroupId);
        }
    recountSelection();
}

void ChequeGroupListController::closeSelectionMode() { selectAll(false); }

QStringList ChequeGroupListController::pinnedIds() { return KorvelGlobal::pinnedChequeGroups(); }

void ChequeGroupListController::togglePin(const QString &groupId)
{
    const int i = indexOf(groupId);
    if (i < 0)
        return;
    QStringList pinned = pinnedIds();
    auto &g = _groups[size_t(i)];
    if (pinned.contains(groupId)) {
        pinned.removeAll(groupId);
        g.isPinned = false;
    } else {
        pinned << groupId;
        g.isPinned = true;
    }
    KorvelGlobal::setPinnedChequeGroups(pinned);
    emit groupChanged(groupId);
    shiftUpPinnedGridItems();
}

void ChequeGroupListController::onSyncedDataRevisionChanged() { getAllGroups(); }

} // namespace korvel
