/*
 * Forwards the list page's query settings to the cheque-group data access and wraps each call in
 * catchToResult, so a thrown error comes back as a failed Result instead of escaping to the
 * controller.
 */
#include "cheque_group/cheque_group_list/cheque_group_list_repository.h"

#include "database/dao/check_group_dao.h"

namespace korvel {

Result<std::vector<ChequeGroupListModel>> ChequeGroupListRepository::getAllChequeGroups(
    bool ascending, const std::optional<QString> &title, std::optional<ChequeGroupSortType> sortType,
    const std::optional<RangeModel<QDateTime>> &raasDate, const std::optional<RangeModel<double>> &priceSum,
    const std::optional<RangeModel<qint64>> &chequeCount, const std::optional<QList<ColorTagType>> &colors) const
{
    // The lambda captures by reference, which is sound because catchToResult runs it before this
    // function returns. The four optional filters travel as one ChequeGroupListFilters value.
    return catchToResult([&] {
        ChequeGroupListFilters filters;
        filters.raasDateRange = raasDate;
        filters.priceSumRange = priceSum;
        filters.chequeCountRange = chequeCount;
        filters.colors = colors;
        return listDao().getCheckGroupsWithChecks(title, sortType, ascending, filters);
    });
}

Result<std::vector<ChequeGroupListModel>> ChequeGroupListRepository::getAllGridChequeGroups(
    const QString &title, std::optional<GridChequeGroupSortType> sortType, bool ascending,
    const GridChequeGroupRanges &ranges) const
{
    // The grid passes its five ranges through as one GridChequeGroupRanges value, and its title is
    // a plain string rather than an optional one.
    return catchToResult([&] { return listDao().getGridCheckGroupsWithChecks(title, sortType, ascending, ranges); });
}

} // namespace korvel
