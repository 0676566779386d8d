#include "factor_group/factor_group_list_controller.h"
#include "sync/sync_status_service.h"

namespace korvel {

FactorGroupListController::FactorGroupListController(QObject *parent) : GroupListState(parent)
{
    // Rows other devices sent arrive without local change notices; the list reloads on the revision.
    connect(SyncedDataRevision::instance(), &SyncedDataRevision::changed, this,
            &FactorGroupListController::onSyncedDataRevisionChanged);
}

void FactorGroupListController::setRaasDateDays(const std::optional<QDate> &first, const std::optional<QDate> &last)
{
    _raasDateRange.from = first ? std::optional<QDateTime>(first->startOfDay()) : std::nullopt;
    // The last instant of the last day: the next day's start less one millisecond (a day may be
    // 23 or 25 hours long where clocks change).
    _raasDateRange.to = last ? std::optional<QDateTime>(last->addDays(1).startOfDay().addMSecs(-1)) : std::nullopt;
}

// The store's order, the three ranges, no colours.
Result<FactorGroupListController::GroupList> FactorGroupListController::queryList(const std::optional<QString> &title) const
{
    FactorGroupListFilters filters;
    filters.factorCountRange = _factorCountRange;
    filters.raasDateRange = _raasDateRange;
    filters.priceSumRange = _priceSumRange;
    return _repository.getAllFactorGroups(isSortingAscending(), title, std::nullopt, filters);
}

// Without a sort the grid loads by creation date.
Result<FactorGroupListController::GroupList> FactorGroupListController::queryGrid(
    std::optional<FactorGroupGridSortType> sortType, bool ascending) const
{
    return _repository.getAllGridFactorGroups(_factorCountRange, ascending, _priceSumRange, _raasDateRange,
                                              sortType.value_or(FactorGroupGridSortType::createdDate),
                                              _titleSearchText);
}

} // namespace korvel
