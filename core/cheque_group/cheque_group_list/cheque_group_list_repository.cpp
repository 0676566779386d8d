#include "cheque_group/cheque_group_list/cheque_group_list_repository.h"

#include "database/dao/check_group_dao.h"

#include "database/dao/check_dao.h"
#include "global/raas_settings.h"
#include "generated/l10n.h"

namespace korvel {

namespace {
// The lists sort and filter by raas with the user's rounding, as the page shows it.
CheckGroupDao listDao()
{
    CheckGroupDao dao;
    dao.raasRounding = RaasSettings::chequeRoundType();
    return dao;
}
} // namespace

Result<std::vector<ChequeGroupListModel>> ChequeGroupListRepository::getAllChequeGroups(
    bool ascending, const std::optional<QString> &title, std::optional<ChequeGroupSortType> sortType,
    const std::optional<RangeModel<QDateTime>> &raasDate, const std::optional<RangeModel<double>> &priceSum,
    const std::optional<RangeModel<qint64>> &chequeCount, const std::optional<QList<ColorTagType>> &colors) const
{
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
    return catchToResult([&] { return listDao().getGridCheckGroupsWithChecks(title, sortType, ascending, ranges); });
}

Result<ChequeGroupListModel> ChequeGroupListRepository::copy(const QString &groupId) const
{
    const Result<std::optional<QString>> copied = catchToResult([&] { return CheckGroupDao().copyWithCheques(groupId); });
    if (copied.isFailure())
        return copied.failure();
    if (!copied.value())
        return FailureModel(S::current().somethingWentWrong());
    return catchToResult([&] { return CheckGroupDao().getCheckGroupsWithChecksById(*copied.value()); });
}

Result<QString> ChequeGroupListRepository::deleteGroupById(const QString &groupId) const
{
    return catchToResult([&] {
        CheckGroupDao().deleteWithCheques({groupId});
        return groupId;
    });
}

Result<DeleteManyReport> ChequeGroupListRepository::deleteManyGroup(const QStringList &groupIds) const
{
    DeleteManyReport report;
    QStringList unique = groupIds;
    unique.removeDuplicates();
    for (const QString &id : unique) {
        const Result<qint64> one = catchToResult([&] { return CheckGroupDao().deleteWithCheques({id}); });
        if (one.isOk()) {
            report.deleted << id;
        } else {
            report.failed << id;
            report.failureMessages << one.failure().message();
        }
    }
    if (report.deleted.isEmpty() && !report.failed.isEmpty())
        return FailureModel(report.failureMessages, std::nullopt);
    return report;
}

} // namespace korvel
