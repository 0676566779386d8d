/*
 * Builds the column descriptors for changed_at, is_deleted, sync_ver and uuid as tuples that a
 * table's columns() joins with its own columns. The lead part and the uuid part are separate, so a
 * table can place a column of its own between them.
 */
#pragma once
// The four columns every table starts with (PrintConfig puts its config column before uuid).
#include "database/table/table_ops.h"

#include <tuple>

namespace korvel {

template <typename Rec, typename Comp>
auto syncableLeadColumns()
{
    return std::make_tuple(
        column("changed_at", "changedAt", ColumnKind::Integer, &Rec::changedAt, &Comp::changedAt, qint64(0)),
        column("is_deleted", "isDeleted", ColumnKind::Boolean, &Rec::isDeleted, &Comp::isDeleted, false),
        column("sync_ver", "syncVer", ColumnKind::Integer, &Rec::syncVer, &Comp::syncVer, qint64(0)));
}

template <typename Rec, typename Comp>
auto syncableUuidColumn()
{
    return std::make_tuple(column("uuid", "uuid", ColumnKind::Text, &Rec::uuid, &Comp::uuid, QString()));
}

template <typename Rec, typename Comp>
auto syncableColumns()
{
    // This gives the lead columns and then uuid, which is the order those four take in the DDL,
    // the JSON and the given-slot masks.
    return std::tuple_cat(syncableLeadColumns<Rec, Comp>(), syncableUuidColumn<Rec, Comp>());
}

} // namespace korvel
