#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "sync/sync_status_service.h"

namespace korvel {

namespace {

template <typename T>
std::optional<RangeModel<T>> given(const RangeModel<T> &range)
{
    return range.isOpen() ? std::nullopt : std::optional<RangeModel<T>>(range);
}

} // namespace

ChequeGroupListController::ChequeGroupListController(QObject *parent) : GroupListState(parent)
{
    // Rows other devices sent arrive without local change notices; the list reloads on the revision.
    connect(SyncedDataRevision::instance(), &SyncedDataRevision::changed, this,
            &ChequeGroupListController::onSyncedDataRevisionChanged);
}

// The list ranges (raas, sum, count), no sort, no colours; a blank title searches nothing.
Result<ChequeGroupListController::GroupList> ChequeGroupListController::queryList(const std::optional<QString> &title) const
{
    return repository.getAllChequeGroups(isAscending(), title, std::nullopt, given(raasDateRange), given(priceSumRange),
                                         given(chequeCountRange), std::nullopt);
}

// The grid title text, the given sort and all five ranges.
Result<ChequeGroupListController::GroupList> ChequeGroupListController::queryGrid(
    std::optional<GridChequeGroupSortType> sortType, bool ascending) const
{
    const GridChequeGroupRanges ranges{offsetDateRange, raasDateRange, priceSumRange, interestRange, chequeCountRange};
    return repository.getAllGridChequeGroups(gridTitleSearchText, sortType, ascending, ranges);
}

} // namespace korvel
