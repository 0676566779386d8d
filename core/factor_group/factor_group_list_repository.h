#pragma once
// Reads and whole-group writes of the invoice group list: the list and grid queries, copying a
// group with its rows, and soft-deleting groups with their rows. Keeps no state; each call opens
// its data-access objects over the mounted workspace and never throws: every error comes back as
// a FailureModel with the error's text.
#include "database/dao/group_list_filters.h"
#include "model/factor_group_grid_sort_type.h"
#include "model/factor_group_sort_type.h"
#include "model/records/factor_group_list_model.h"
#include "shared/failure_model.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

// What a bulk delete did: the groups deleted and, for each one left alone, its uuid and why.
struct FactorGroupDeleteOutcome {
    QStringList deleted;
    QStringList failed;
    QStringList failureMessages; // parallel to failed
    bool isPartial() const { return !deleted.isEmpty() && !failed.isEmpty(); }
    bool operator==(const FactorGroupDeleteOutcome &) const = default;
};

class FactorGroupListRepository {
public:
    // The only message of the repository's own: the copy of a group that does not exist.
    static QString copyMissingMessage();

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
    Result<FactorGroupListModel> copyFactorGroup(const QString &uuid) const;

    // Soft-deletes the group and its live rows together; returns the uuid.
    Result<QString> deleteGroupById(const QString &uuid) const;

    // Soft-deletes each group with its rows in a transaction of its own, so one group that cannot
    // be deleted (already gone, a database error) leaves the others deleted and is reported.
    // Fails as a whole only when no workspace is mounted.
    Result<FactorGroupDeleteOutcome> deleteManyGroupsById(const QStringList &uuids) const;
};

} // namespace korvel
