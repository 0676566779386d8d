#pragma once
// Data access of the cheque group list: turns the list's query settings into cheque-group and
// cheque data-access calls over the mounted workspace. Never throws; every failure comes back as a
// FailureModel with the error's text.
#include "database/dao/group_list_filters.h"
#include "group_kind/group_list_repository_base.h"
#include "model/records/cheque_group_list_model.h"
#include "model/cheque_group_sort_type.h"
#include "model/grid_cheque_group_sort_type.h"
#include "model/range_model.h"
#include "shared/failure_model.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

using DeleteManyReport = GroupDeleteReport;

class ChequeGroupListRepository : public GroupListRepositoryBase<ChequeListKind> {
public:
    Result<std::vector<ChequeGroupListModel>> getAllChequeGroups(
        bool ascending, const std::optional<QString> &title, std::optional<ChequeGroupSortType> sortType = std::nullopt,
        const std::optional<RangeModel<QDateTime>> &raasDate = std::nullopt,
        const std::optional<RangeModel<double>> &priceSum = std::nullopt,
        const std::optional<RangeModel<qint64>> &chequeCount = std::nullopt,
        const std::optional<QList<ColorTagType>> &colors = std::nullopt) const;

    Result<std::vector<ChequeGroupListModel>> getAllGridChequeGroups(const QString &title,
                                                                     std::optional<GridChequeGroupSortType> sortType,
                                                                     bool ascending,
                                                                     const GridChequeGroupRanges &ranges) const;

    // The copy of a live group with its live cheques, made in one transaction; "خطایی رخ داد" when
    // the source is not a live group.
    Result<ChequeGroupListModel> copy(const QString &groupId) const { return copyGroup(groupId); }

    // Each group goes with its cheques or not at all (see deleteManyGroups).
    Result<DeleteManyReport> deleteManyGroup(const QStringList &groupIds) const { return deleteManyGroups(groupIds); }
};

} // namespace korvel
