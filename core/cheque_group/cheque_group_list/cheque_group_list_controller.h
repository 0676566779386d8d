#pragma once
// Everything the cheque group list page shows and does (GroupListState): the loaded groups in
// display order, the search texts, the grid's sort choice, the five filter ranges, the selection,
// the pinned-first order, the load and delete statuses and the report of a selection. This class
// holds the cheque list's query fields and gives the shared members their cheque names.
#include "cheque_group/cheque_group_list/cheque_group_list_repository.h"
#include "group_kind/group_list_state.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

class ChequeGroupListController final : public GroupListState<ChequeListKind> {
    Q_OBJECT
public:
    explicit ChequeGroupListController(QObject *parent = nullptr);

    ChequeGroupListRepository repository;

    // Query settings, plain fields: the views set them and then reload.
    QString searchText;          // the list search (title-bar box; chips reload with it)
    QString gridTitleSearchText; // the grid's title-column filter
    RangeModel<QDateTime> offsetDateRange;
    RangeModel<QDateTime> raasDateRange;
    RangeModel<double> priceSumRange;
    RangeModel<double> interestRange;
    RangeModel<qint64> chequeCountRange;

    // Loads the list for the first time.
    void onInit() { getAllGroups(); }

    const GroupList &chequeGroups() const { return groups(); }
    std::optional<int> chequeGroupCount() const { return groupCount(); }
    bool isSelectionMode() const { return selectionMode(); }
    bool isAscending() const { return sortAscending(); }
    void setAscending(bool ascending) { setSortAscending(ascending); }

    // Grid load with the grid title text, the given sort and all five ranges, then pinned first.
    // A failure keeps the rows and is reported through errorRaised.
    bool getChequeGroupGrid(std::optional<GridChequeGroupSortType> sortType = std::nullopt, bool ascending = true)
    {
        return loadGrid(sortType, ascending);
    }
    // Deletes the groups; a partial result is a success whose report names the groups that failed.
    bool deleteMany(const QStringList &groupIds) { return deleteGroups(groupIds); }
    void chequesReport() { fillListReport(); }
    void closeSelectionMode() { clearSelection(); }
    static QStringList pinnedIds() { return ChequeListKind::pinnedIds(); }

protected:
    const Repository &listRepository() const override { return repository; }
    Result<GroupList> queryList(const std::optional<QString> &title) const override;
    Result<GroupList> queryGrid(std::optional<GridChequeGroupSortType> sortType, bool ascending) const override;
    QString gridTitleText() const override { return gridTitleSearchText; }
};

} // namespace korvel
