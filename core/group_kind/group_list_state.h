#pragma once
// Everything a group list page shows and does, written once for cheque groups and invoice groups:
// the loaded groups in display order (pinned first), the load status and count, the selection,
// the pins, copy and delete of one or many groups, the report of a selection, the filter revision
// and the grid sort the list was loaded in. Groups are always addressed by id, never by a
// remembered position, so a reload between opening a sheet and pressing its button cannot hit
// another group. Failures come back as statuses and errorRaised; nothing throws to the views.
//
// The kind-specific controllers derive from GroupListState<Kind>: they hold their kind's query
// fields (search texts, ranges) and repository, answer the two queries, and give the members
// their kind's names. GroupListSignals carries the signals, as moc cannot read a template.
#include "group_kind/group_list_kind.h"
#include "group_kind/group_list_repository_base.h"
#include "model/list_report_model.h"
#include "shared/api_status.h"
#include "utils/background_disposal.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace korvel {

class GroupListSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void groupsReset();                               // the whole list changed (reload, reorder)
    void groupAppended(int index);                    // a copy was added at the end
    void groupRemoved(int index, const QString &id);  // a deleted group left the list
    void groupChanged(const QString &id);             // a flag (pin, selection) of one group changed
    void isLoadingChanged(bool loading);
    void listStatusChanged();
    void groupCountChanged();
    void selectionChanged();
    void listReportChanged();
    void filterRevisionChanged(int revision);
    void gridSortChanged();
    void deleteStatusChanged();
    void deleteManyStatusChanged();
    // A reload (or, where the kind reports it, a copy) failed; what was shown before stays.
    void errorRaised(const QString &message);
};

template <typename Kind>
class GroupListState : public GroupListSignals {
public:
    using Model = typename Kind::Model;
    using GroupList = std::vector<Model>;
    using GridSort = typename Kind::GridSort;
    using Repository = GroupListRepositoryBase<Kind>;

    explicit GroupListState(QObject *parent = nullptr) : GroupListSignals(parent) {}

    // --- state ---
    const GroupList &groups() const { return _groups; }
    int indexOf(const QString &id) const
    {
        for (std::size_t i = 0; i < _groups.size(); ++i)
            if (Kind::id(_groups[i]) == id)
                return int(i);
        return -1;
    }
    const Model *groupById(const QString &id) const
    {
        const int i = indexOf(id);
        return i < 0 ? nullptr : &_groups[std::size_t(i)];
    }
    bool isLoading() const { return _isLoading; }
    // The last list load: success carries the number of groups loaded.
    const ApiStatus<int> &listStatus() const { return _listStatus; }
    std::optional<int> groupCount() const { return _groupCount; }
    // The search text the shown list was loaded with (the list title or the grid title text);
    // blank when it was not searched. An empty list then means "nothing matches this".
    QString loadedSearchText() const { return _loadedSearchText; }
    int filterRevision() const { return _filterRevision; }
    const std::optional<ListReportModel> &listReport() const { return _listReport; }
    const ApiStatus<QString> &deleteStatus() const { return _deleteStatus; }
    const ApiStatus<GroupDeleteReport> &deleteManyStatus() const { return _deleteManyStatus; }

    std::optional<GridSort> gridSortType() const { return _gridSortType; }
    void setGridSortType(std::optional<GridSort> type)
    {
        if (_gridSortType == type)
            return;
        _gridSortType = type;
        emit gridSortChanged();
    }
    // The sort the listed groups were loaded in (none: the default order), for the grid's header.
    std::optional<GridSort> shownSortType() const { return _shownSortType; }
    bool isShownAscending() const { return _shownAscending; }

    bool selectionMode() const { return _selectionMode; }
    bool isAllSelected() const { return _isAllSelected; }
    int selectedCount() const { return _selectedCount; }
    // The ticked groups in list order.
    QStringList selectedIds() const
    {
        QStringList ids;
        for (const Model &g : _groups)
            if (g.isSelected)
                ids << Kind::id(g);
        return ids;
    }
    GroupList selectedGroups() const
    {
        GroupList out;
        for (const Model &g : _groups)
            if (g.isSelected)
                out.push_back(g);
        return out;
    }

    // --- loads ---
    // The list query (no sort, the list's ranges), pinned first. A failure keeps the loaded
    // groups, sets the status to failure and is reported through errorRaised.
    bool getAllGroups(const std::optional<QString> &title = std::nullopt)
    {
        setLoading(true);
        _listStatus = ApiStatus<int>::loading();
        emit listStatusChanged();
        Result<GroupList> result = queryList(title);
        if (_closed)
            return false;
        if (result.isFailure()) {
            setLoading(false);
            _listStatus = ApiStatus<int>::failure(result.failure());
            emit listStatusChanged();
            emit errorRaised(result.failure().message());
            return false;
        }
        _loadedSearchText = title.value_or(QString()).trimmed();
        _shownSortType.reset();
        replaceGroups(std::move(result).value());
        setLoading(false);
        _listStatus = ApiStatus<int>::success(int(_groups.size()));
        emit listStatusChanged();
        return true;
    }

    // Pinned groups first, in the reverse of their loaded order, then the others in their loaded
    // order. Ordered by the loaded position, not the current one, so running it again, pinning,
    // unpinning and reloading all give the same order for the same pins; each group's isPinned
    // follows the pinned preference. Then a rows reset.
    void shiftUpPinnedGridItems()
    {
        const QStringList pinnedList = Kind::pinnedIds();
        const QSet<QString> pinned(pinnedList.cbegin(), pinnedList.cend());
        struct Key {
            bool pinned;
            int rank;
        };
        const std::size_t n = _groups.size();
        std::vector<Key> keys(n, Key{false, 0});
        for (std::size_t i = 0; i < n; ++i) {
            Model &g = _groups[i];
            g.isPinned = !pinned.isEmpty() && pinned.contains(Kind::id(g));
            keys[i] = Key{g.isPinned, _loadRanks[i]};
        }
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
            const Key &x = keys[a];
            const Key &y = keys[b];
            if (x.pinned != y.pinned)
                return x.pinned;
            return x.pinned ? x.rank > y.rank : x.rank < y.rank;
        });
        if (!std::is_sorted(order.begin(), order.end()))
            reorder(order, std::size_t(std::count_if(keys.begin(), keys.end(), [](const Key &k) { return k.pinned; })));
        emit groupsReset();
    }

    // Adds the group to the pinned preference or takes it out, then pinned first again.
    void togglePin(const QString &id)
    {
        if (indexOf(id) < 0)
            return;
        QStringList pinned = Kind::pinnedIds();
        if (pinned.contains(id))
            pinned.removeAll(id);
        else
            pinned << id;
        Kind::setPinnedIds(pinned);
        emit groupChanged(id);
        shiftUpPinnedGridItems();
    }

    // --- writes ---
    // Copies the group with its rows and appends the copy (not pinned, not selected); false on
    // failure, when nothing changes.
    bool copyGroup(const QString &id)
    {
        Result<Model> result = listRepository().copyGroup(id);
        if (result.isFailure()) {
            if constexpr (Kind::reportsCopyFailure)
                emit errorRaised(result.failure().message());
            return false;
        }
        Model copy = std::move(result).value();
        copy.isPinned = false;
        copy.isSelected = false;
        _loadRanks.push_back(_nextRank++);
        _groups.push_back(std::move(copy));
        recountSelection(Kind::rowTapKeepsSelectionMode);
        setCount();
        emit groupAppended(int(_groups.size()) - 1);
        return true;
    }

    // Deletes the group with its rows and, on success, takes it out of the list in place.
    bool deleteGroup(const QString &id)
    {
        _deleteStatus = ApiStatus<QString>::loading();
        emit deleteStatusChanged();
        const Result<QString> result = listRepository().deleteGroupById(id);
        if (result.isFailure()) {
            _deleteStatus = ApiStatus<QString>::failure(result.failure());
            emit deleteStatusChanged();
            return false;
        }
        removeById(id);
        _deleteStatus = ApiStatus<QString>::success(id);
        emit deleteStatusChanged();
        return true;
    }

    // Deletes the groups, each with its rows; those deleted leave the list. When every one went,
    // selection mode ends; otherwise the others stay listed and ticked, and the success's report
    // names them and why. A failure means nothing was deleted.
    bool deleteGroups(const QStringList &ids)
    {
        _deleteManyStatus = ApiStatus<GroupDeleteReport>::loading();
        emit deleteManyStatusChanged();
        const Result<GroupDeleteReport> result = listRepository().deleteManyGroups(ids);
        if (result.isFailure()) {
            _deleteManyStatus = ApiStatus<GroupDeleteReport>::failure(result.failure());
            emit deleteManyStatusChanged();
            return false;
        }
        for (const QString &id : result.value().deleted)
            removeById(id);
        if (result.value().failed.isEmpty())
            clearSelection();
        _deleteManyStatus = ApiStatus<GroupDeleteReport>::success(result.value());
        emit deleteManyStatusChanged();
        return result.value().failed.isEmpty();
    }

    // The least and most amount and the earliest and latest date over the rows of the ticked
    // groups; none when they have no rows. Amounts truncated to whole numbers.
    void fillListReport()
    {
        std::optional<double> least, most;
        std::optional<qint64> earliest, latest;
        for (const Model &g : _groups) {
            if (!g.isSelected)
                continue;
            for (const auto &row : Kind::details(g)) {
                least = least ? std::min(*least, row.price) : row.price;
                most = most ? std::max(*most, row.price) : row.price;
                earliest = earliest ? std::min(*earliest, row.date) : row.date;
                latest = latest ? std::max(*latest, row.date) : row.date;
            }
        }
        if (!least) {
            _listReport.reset();
        } else {
            const auto whole = [](double v) { return QString::number(qint64(std::trunc(v))); };
            _listReport = ListReportModel{whole(*least), whole(*most), QDateTime::fromMSecsSinceEpoch(*latest),
                                          QDateTime::fromMSecsSinceEpoch(*earliest)};
        }
        emit listReportChanged();
    }

    void syncFilterState()
    {
        ++_filterRevision;
        emit filterRevisionChanged(_filterRevision);
    }

    // --- selection, by id ---
    // A row's check box: selection mode follows whether anything is ticked.
    void setSelected(const QString &id, bool selected)
    {
        Model *g = mutableGroup(id);
        if (!g || g->isSelected == selected)
            return;
        g->isSelected = selected;
        emit groupChanged(id);
        recountSelection(false);
    }
    // A row tap in selection mode.
    void toggleSelected(const QString &id)
    {
        Model *g = mutableGroup(id);
        if (!g)
            return;
        g->isSelected = !g->isSelected;
        emit groupChanged(id);
        recountSelection(Kind::rowTapKeepsSelectionMode);
    }
    // The grid's select-all box.
    void selectAll(bool selected)
    {
        for (Model &g : _groups)
            if (g.isSelected != selected) {
                g.isSelected = selected;
                emit groupChanged(Kind::id(g));
            }
        recountSelection(false);
    }
    // Leaves selection mode, clearing every tick.
    void clearSelection()
    {
        selectAll(false);
        if (_selectionMode) {
            _selectionMode = false;
            emit selectionChanged();
        }
    }

    // Ends the controller: loads that finish afterwards change nothing.
    void close() { _closed = true; }

    // The workspace's synced-data revision changed: reload the list query without a search text.
    void onSyncedDataRevisionChanged() { getAllGroups(); }

protected:
    virtual const Repository &listRepository() const = 0;
    virtual Result<GroupList> queryList(const std::optional<QString> &title) const = 0;
    virtual Result<GroupList> queryGrid(std::optional<GridSort> sortType, bool ascending) const = 0;
    virtual QString gridTitleText() const = 0;

    // The grid query with the given sort (none: the kind's default order), pinned first. A
    // failure keeps the rows and is reported through errorRaised; the list status is only set
    // when no list load has succeeded yet.
    bool loadGrid(std::optional<GridSort> sortType, bool ascending)
    {
        Result<GroupList> result = queryGrid(sortType, ascending);
        if (_closed)
            return false;
        if (result.isFailure()) {
            emit errorRaised(result.failure().message());
            return false;
        }
        _shownSortType = Kind::shownSort(sortType);
        _shownAscending = ascending;
        _loadedSearchText = gridTitleText().trimmed();
        replaceGroups(std::move(result).value());
        if (!_listStatus.isSuccess() || _isLoading) {
            setLoading(false);
            _listStatus = ApiStatus<int>::success(int(_groups.size()));
            emit listStatusChanged();
        }
        return true;
    }

    bool sortAscending() const { return _isAscending; }
    void setSortAscending(bool ascending)
    {
        if (_isAscending == ascending)
            return;
        _isAscending = ascending;
        emit gridSortChanged();
    }

private:
    Model *mutableGroup(const QString &id)
    {
        const int i = indexOf(id);
        return i < 0 ? nullptr : &_groups[std::size_t(i)];
    }

    void setLoading(bool loading)
    {
        if (_isLoading == loading)
            return;
        _isLoading = loading;
        emit isLoadingChanged(loading);
    }

    void setCount()
    {
        const std::optional<int> count = int(_groups.size());
        if (_groupCount == count)
            return;
        _groupCount = count;
        emit groupCountChanged();
    }

    // keepMode: selection mode stays on even when nothing is ticked any more.
    void recountSelection(bool keepMode)
    {
        int count = 0;
        for (const Model &g : _groups)
            count += g.isSelected ? 1 : 0;
        const bool all = count > 0 && count == int(_groups.size());
        const bool mode = count > 0 || (keepMode && _selectionMode);
        if (count == _selectedCount && all == _isAllSelected && mode == _selectionMode)
            return;
        _selectedCount = count;
        _isAllSelected = all;
        _selectionMode = mode;
        emit selectionChanged();
    }

    // A reload keeps what the user ticked, found again by id; the pinned order is applied and
    // the views hear of it once.
    void replaceGroups(GroupList groups)
    {
        QSet<QString> ticked;
        for (const Model &g : _groups)
            if (g.isSelected)
                ticked.insert(Kind::id(g));
        if (!ticked.isEmpty())
            for (Model &g : groups)
                g.isSelected = ticked.contains(Kind::id(g));
        else
            for (Model &g : groups)
                g.isSelected = false;
        _loadRanks.resize(groups.size());
        std::iota(_loadRanks.begin(), _loadRanks.end(), 0);
        _nextRank = int(groups.size());
        // The old list goes off the window's thread when it is large.
        disposeInBackground(std::exchange(_groups, std::move(groups)));
        recountSelection(Kind::rowTapKeepsSelectionMode);
        setCount();
        shiftUpPinnedGridItems();
    }

    // Puts the groups (and their loaded places) in `order` (new position -> old position), whose
    // first `pinnedCount` entries are the pinned groups. When the others keep their order, as
    // they do unless the pins changed, only the pinned groups leave their vector and the others
    // slide back over the gaps: a list of thousands is not copied into a new one for a few pins.
    void reorder(const std::vector<std::size_t> &order, std::size_t pinnedCount)
    {
        const std::size_t n = order.size();
        if (!std::is_sorted(order.begin() + qsizetype(pinnedCount), order.end())) {
            GroupList sorted;
            std::vector<int> ranks;
            sorted.reserve(n);
            ranks.reserve(n);
            for (const std::size_t i : order) {
                sorted.push_back(std::move(_groups[i]));
                ranks.push_back(_loadRanks[i]);
            }
            _groups = std::move(sorted);
            _loadRanks = std::move(ranks);
            return;
        }
        std::vector<bool> isPinned(n, false);
        GroupList pinnedGroups;
        std::vector<int> pinnedRanks;
        pinnedGroups.reserve(pinnedCount);
        pinnedRanks.reserve(pinnedCount);
        for (std::size_t j = 0; j < pinnedCount; ++j) {
            isPinned[order[j]] = true;
            pinnedGroups.push_back(std::move(_groups[order[j]]));
            pinnedRanks.push_back(_loadRanks[order[j]]);
        }
        // From the back: the next free place is never before the group moved into it.
        std::size_t to = n;
        for (std::size_t from = n; from-- > 0;) {
            if (isPinned[from])
                continue;
            if (--to != from) {
                _groups[to] = std::move(_groups[from]);
                _loadRanks[to] = _loadRanks[from];
            }
        }
        for (std::size_t j = 0; j < pinnedCount; ++j) {
            _groups[j] = std::move(pinnedGroups[j]);
            _loadRanks[j] = pinnedRanks[j];
        }
    }

    void removeById(const QString &id)
    {
        const int index = indexOf(id);
        if (index < 0)
            return;
        _groups.erase(_groups.begin() + index);
        _loadRanks.erase(_loadRanks.begin() + index);
        recountSelection(Kind::rowTapKeepsSelectionMode);
        setCount();
        emit groupRemoved(index, id);
    }

    GroupList _groups;
    // Each listed group's position in the last load (copies after), beside it: _loadRanks[i]
    // belongs to _groups[i] through every reorder, copy and removal.
    std::vector<int> _loadRanks;
    int _nextRank = 0;
    QString _loadedSearchText;
    bool _isLoading = true;
    ApiStatus<int> _listStatus;
    std::optional<int> _groupCount;
    bool _selectionMode = false;
    bool _isAllSelected = false;
    int _selectedCount = 0;
    std::optional<ListReportModel> _listReport;
    int _filterRevision = 0;
    std::optional<GridSort> _gridSortType;
    std::optional<GridSort> _shownSortType;
    bool _shownAscending = true;
    bool _isAscending = true;
    ApiStatus<QString> _deleteStatus;
    ApiStatus<GroupDeleteReport> _deleteManyStatus;
    bool _closed = false;
};

} // namespace korvel
