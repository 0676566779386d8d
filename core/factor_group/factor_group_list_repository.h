#pragma once
// Reads and whole-group writes of the invoice group list: the list and grid queries, copying a
// group with its rows, and soft-deleting groups with their rows. Keeps no state; each call opens
// its data-access objects over the mounted workspace and never throws: every error comes back as
// a FailureModel with the error's text.
#include "database/dao/group_list_filters.h"
#include "group_kind/group_list_repository_base.h"
#include "model/factor_group_grid_sort_type.h"
#include "model/factor_group_sort_type.h"
#include "model/records/factor_group_list_model.h"
#include "shared/failure_model.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

using FactorGroupDeleteOutcome = GroupDeleteReport;

class FactorGroupListRepository : public GroupListRepositoryBase<FactorListKind> {
public:
    Result<std::vector<FactorGroupListModel>> getAllFactorGroups(bool ascending,
                                                                 const std::optional<QString> &title = std::nullopt,
                                                                 std::optional<FactorGroupSortType> sortType = std::nullopt,
                                                                 const FactorGroupListFilters &filters = {}) const;

    Result<std::vector<FactorGroupListModel>> getAllGridFactorGroups(const RangeModel<qint64> &factorCountRange,
                                                                     bool ascending,
                                                                     const RangeModel<double> &priceSumRange,
                                                                     const RangeModel<QDateTime> &raasDateRange,
                                                                     std::optional<FactorGroupGridSortType> sortType,
                                                                     const QString &searchText) const;

    // The copy of the group with its live rows, made in one transaction; the copy as the list
    // query gives it.
    Result<FactorGroupListModel> copyFactorGroup(const QString &uuid) const { return copyGroup(uuid); }

    // Soft-deletes each group with its rows in a transaction of its own (see deleteManyGroups).
    Result<FactorGroupDeleteOutcome> deleteManyGroupsById(const QStringList &uuids) const
    {
        return deleteManyGroups(uuids);
    }
};

} // namespace korvel
