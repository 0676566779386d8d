#pragma once
// The one controller of the invoice group list page (GroupListState): the loaded groups in display
// order (pinned first), the grid's search, range filters and sort, the selection and its summary,
// pins, copy and delete. This class holds the invoice list's query fields and gives the shared
// members their invoice names. No widgets: the page binds these fields and signals to its controls.
#include "factor_group/factor_group_list_repository.h"
#include "group_kind/group_list_state.h"

#include <QStringList>
#include <optional>

namespace korvel {

class FactorGroupListController final : public GroupListState<FactorListKind> {
    Q_OBJECT
public:
    explicit FactorGroupListController(QObject *parent = nullptr);

    // --- state ---
    const GroupList &factorGroups() const { return groups(); }
    const ApiStatus<int> &groupsStatus() const { return listStatus(); } // success carries the count
    bool isSelectMode() const { return selectionMode(); }

    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text) { _searchText = text; }
    QString titleSearchText() const { return _titleSearchText; }
    void setTitleSearchText(const QString &text) { _titleSearchText = text; }

    bool isSortingAscending() const { return sortAscending(); }
    void setSortingAscending(bool ascending) { setSortAscending(ascending); }

    // The three filters. The raas range covers whole days: from the first instant of the first
    // day to the last instant of the last day, so a one-day range keeps that day's groups.
    RangeModel<qint64> &factorCountRange() { return _factorCountRange; }
    RangeModel<double> &priceSumRange() { return _priceSumRange; }
    const RangeModel<QDateTime> &raasDateRange() const { return _raasDateRange; }
    void setRaasDateDays(const std::optional<QDate> &first, const std::optional<QDate> &last);
    void clearRaasDateRange() { _raasDateRange = {}; }

    // --- operations ---
    // The grid query (ranges, title search, the given sort or creation date), pinned first.
    void getFactorGroupGrid(std::optional<FactorGroupGridSortType> sortType = std::nullopt, bool ascending = true)
    {
        loadGrid(sortType, ascending);
    }
    // Soft-deletes the group with its rows; on success it leaves the list and the selection.
    void deleteFactorGroupById(const QString &uuid) { deleteGroup(uuid); }
    // Soft-deletes the selected groups; those deleted leave the list, the others stay selected.
    void deleteManyFactorGroups() { deleteGroups(selectedIds()); }
    void factorsReport() { fillListReport(); }
    void closeSelectedMode() { clearSelection(); }

protected:
    const Repository &listRepository() const override { return _repository; }
    Result<GroupList> queryList(const std::optional<QString> &title) const override;
    Result<GroupList> queryGrid(std::optional<FactorGroupGridSortType> sortType, bool ascending) const override;
    QString gridTitleText() const override { return _titleSearchText; }

private:
    FactorGroupListRepository _repository;
    QString _searchText;
    QString _titleSearchText;
    RangeModel<qint64> _factorCountRange;
    RangeModel<QDateTime> _raasDateRange;
    RangeModel<double> _priceSumRange;
};

} // namespace korvel
