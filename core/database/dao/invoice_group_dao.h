#pragma once
// Queries of "InvoiceGroups" besides the generic ones: groups with their live invoice rows and
// image, searched, filtered by colour and by ranges over their raas, sorted in SQL or in memory;
// the computed report column "_raasInvoice"; the highest order; the copy and the delete of a
// group together with its rows.
#include "database/dao/invoice_dao.h"
#include "database/dao/group_dao_base.h"
#include "database/dao/group_list_filters.h"
#include "database/table/field_traits.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "model/factor_group_grid_sort_type.h"
#include "calculators/raas_options.h"
#include "model/records/factor_group_list_model.h"
#include "model/factor_group_sort_type.h"
#include "model/range_model.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace korvel {

class InvoiceGroupDao : public GroupDaoBase<InvoiceGroupsEntityTable, InvoiceDao> {
public:
    using GroupDaoBase::GroupDaoBase;

    // The raas date (epoch ms) of a loaded group, which the raas sorts and the raas range read.
    // The list layer above hands it down with the user's rounding and month length
    // (FactorListKind::raasDates); a raas sort or range without it fails.
    using RaasDateOf = std::function<qint64(const FactorGroupListModel &)>;
    RaasDateOf raasDateOf;

    // Live groups matching the search text (name, payee, description, colour label, or a live
    // row's description; ASCII case ignored, "%" and "_" as wildcards) and the colours, sorted, then filtered. A
    // stored group that cannot be read is left out and logged.
    std::vector<FactorGroupListModel> getFactorGroupsWithFactors(const std::optional<QString> &searchText,
                                                                 std::optional<FactorGroupSortType> sortType,
                                                                 bool ascending,
                                                                 const FactorGroupListFilters &filters = {});

    // Every live group as getFactorGroupsWithFactors gives them without search, sort or filter, in
    // the same order with the same rows, each handed to `take` as soon as its rows are read: the
    // caller works on the first groups while the later ones load. `take` returning false stops the
    // load.
    // For a long ledger `take` runs on a worker thread, one call at a time, while this one reads:
    // it must not touch the database nor this thread's objects.
    void eachFactorGroupWithFactors(const std::function<bool(FactorGroupListModel &&)> &take);

    // Live groups whose name, payee or colour label matches the text, sorted, then filtered.
    std::vector<FactorGroupListModel> getFactorGroupsGridWithFactors(const RangeModel<qint64> &factorCountRange,
                                                                     bool ascending,
                                                                     const RangeModel<double> &priceSumRange,
                                                                     const RangeModel<QDateTime> &raasDateRange,
                                                                     std::optional<FactorGroupGridSortType> sortType,
                                                                     const QString &searchText);

    // The live group of that uuid with its live rows; throws for a deleted, unknown or unreadable
    // group.
    FactorGroupListModel getFactorGroupsWithFactorsById(const QString &uuid);

    // Replaces each row's "_raasInvoice" (a group uuid) with the group's raas values: dayCount,
    // headDate, averageDate, priceSum; null for a null, unknown, deleted or unreadable uuid.
    // Nothing happens when there are no rows or the first has no such column; throws only when no
    // workspace is mounted. Reads through `db` when given, else the mounted database.
    static void computedComlumnRaasInvoice(std::vector<OrderedJson> &rows, const FactorRaasOptions &options,
                                           std::shared_ptr<AppDatabase> db = nullptr);



    // copyOne and the copy of its live rows, in one transaction: all or nothing.
    std::optional<QString> copyWithFactors(const QString &uuid) { return copyWithRows(uuid); }

    // Marks each group and all their live rows deleted (is_deleted and changed_at only), in one
    // transaction; throws, changing nothing, when one of them is not a live group. Returns the
    // number of rows marked.
    qint64 deleteWithFactors(const QStringList &uuids) { return deleteWithRows(uuids); }
};

} // namespace korvel
