/*
 * Runs the invoice group list's two queries through the list data-access object, each inside
 * catchToResult, so the caller gets either the rows or a failure carrying the error's text, never
 * an exception.
 */
#include "factor_group/factor_group_list_repository.h"

#include "database/dao/invoice_group_dao.h"

namespace korvel {

Result<std::vector<FactorGroupListModel>> FactorGroupListRepository::getAllFactorGroups(
    bool ascending, const std::optional<QString> &title, std::optional<FactorGroupSortType> sortType,
    const FactorGroupListFilters &filters) const
{
    return catchToResult([&] { return listDao().getFactorGroupsWithFactors(title, sortType, ascending, filters); });
}

Result<std::vector<FactorGroupListModel>> FactorGroupListRepository::getAllGridFactorGroups(
    const RangeModel<qint64> &factorCountRange, bool ascending, const RangeModel<double> &priceSumRange,
    const RangeModel<QDateTime> &raasDateRange, std::optional<FactorGroupGridSortType> sortType,
    const QString &searchText) const
{
    // The lambda captures the ranges and search text by reference; catchToResult runs it before
    // this call returns, while those arguments are still alive.
    return catchToResult([&] {
        return listDao().getFactorGroupsGridWithFactors(factorCountRange, ascending, priceSumRange, raasDateRange,
                                                                sortType, searchText);
    });
}

} // namespace korvel
