#pragma once
// Queries of "CheckGroups" besides the generic ones: groups with their live cheques and image,
// searched, filtered by colour and by ranges over their raas, sorted in SQL or in memory; the
// computed report column "_raasCheck"; the highest order; the copy and the delete of a group
// together with its cheques.
#include "database/dao/check_dao.h"
#include "database/dao/group_dao_base.h"
#include "database/dao/group_list_filters.h"
#include "database/table/field_traits.h"
#include "database/tables/check_groups_entity_table.h"
#include "model/records/cheque_group_list_model.h"
#include "model/round_type.h"
#include "model/cheque_group_sort_type.h"
#include "model/grid_cheque_group_sort_type.h"
#include "model/range_model.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace korvel {

class CheckGroupDao : public GroupDaoBase<CheckGroupsEntityTable, CheckDao> {
public:
    using GroupDaoBase::GroupDaoBase;

    // The raas date (epoch ms) of a loaded group, which the raas sorts and the raas range read.
    // The list layer above hands it down with the user's rounding (ChequeListKind::raasDates);
    // a raas sort or range without it fails.
    using RaasDateOf = std::function<qint64(const ChequeGroupListModel &)>;
    RaasDateOf raasDateOf;

    // Live groups matching the search text (name, payee, description, colour label, or a live
    // cheque's description; ASCII case ignored, "%" and "_" as wildcards) and the colours, sorted, then filtered by
    // the ranges. A stored group that cannot be read is left out and logged; a group without a
    // raas (no cheques, or no start date while not advanced) has raas date 0.
    std::vector<ChequeGroupListModel> getCheckGroupsWithChecks(const std::optional<QString> &searchText,
                                                               std::optional<ChequeGroupSortType> sortType,
                                                               bool ascending,
                                                               const ChequeGroupListFilters &filters = {});

    // Every live group as getCheckGroupsWithChecks gives them without search, sort or filter, in
    // the same order with the same cheques, each handed to `take` as soon as its cheques are read:
    // the caller works on the first groups while the later ones load. `take` returning false
    // stops the load.
    // For a long ledger `take` runs on a worker thread, one call at a time, while this one reads:
    // it must not touch the database nor this thread's objects.
    void eachCheckGroupWithChecks(const std::function<bool(ChequeGroupListModel &&)> &take);

    // Live groups whose name, payee or colour label matches the text, sorted, then filtered.
    std::vector<ChequeGroupListModel> getGridCheckGroupsWithChecks(const QString &searchText,
                                                                   std::optional<GridChequeGroupSortType> sortType,
                                                                   bool ascending,
                                                                   const GridChequeGroupRanges &ranges = {});

    // The group of that uuid, deleted or not, with its live cheques; throws when there is no such
    // row or it cannot be read.
    ChequeGroupListModel getCheckGroupsWithChecksById(const QString &uuid);

    // Replaces each row's "_raasCheck" (a group uuid) with the group's raas values: dayCount,
    // headDate, interestPercent, totalPrice, interest, priceSum; null for a null, unknown or
    // unreadable uuid and for a group without a start date. Nothing happens when there are no rows
    // or the first has no such column; throws only when no workspace is mounted. Reads through `db`
    // when given (the report server's own connection), else the mounted database.
    static void computedColumnRaasCheck(std::vector<OrderedJson> &rows, RoundType round, bool plusInterest,
                                        std::shared_ptr<AppDatabase> db = nullptr);



    // copyOne and the copy of its live cheques, in one transaction: all or nothing.
    std::optional<QString> copyWithCheques(const QString &uuid) { return copyWithRows(uuid); }

    // Marks each group and all their live cheques deleted (is_deleted and changed_at only), in one
    // transaction; throws, changing nothing, when one of them is not a live group. Returns the
    // number of cheques marked.
    qint64 deleteWithCheques(const QStringList &uuids) { return deleteWithRows(uuids); }
};

} // namespace korvel
