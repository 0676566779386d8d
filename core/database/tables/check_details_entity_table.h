/*
 * Describes the CheckDetails table to TableOps: its SQL, record and companion names and its
 * columns, which are the four syncable columns followed by seven of its own. Inheriting
 * TableBase's constructor lets createAlias build an aliased table object.
 */
#pragma once
// "CheckDetails": one row per cheque, linked to its group by check_group_id.
#include "database/table/syncable_entity.h"
#include "model/records/check_details_model.h"

namespace korvel {

class CheckDetailsEntityTable : public TableBase<CheckDetailsEntityTable> {
public:
    using Record = CheckDetailsModel;
    using Companion = CheckDetailsEntityCompanion;
    static constexpr const char *sqlName = "CheckDetails";
    static constexpr const char *recordName = "CheckDetailsModel";
    static constexpr const char *companionName = "CheckDetailsEntityCompanion";
    using TableBase::TableBase;

    // Built once on first call and returned by reference. Eleven columns, so givenMask uses bits 0
    // to 10, with check_group_id at bit 4.
    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        // check_group_id is a plain Text column, not a Reference, so the DDL puts no foreign key
        // on it.
        static const auto cols = std::tuple_cat(
            syncableColumns<R, C>(),
            std::make_tuple(
                column("check_group_id", "checkGroupId", ColumnKind::Text, &R::checkGroupId, &C::checkGroupId, QString()),
                column("price", "price", ColumnKind::Real, &R::price, &C::price, 0.0),
                column("date", "date", ColumnKind::Integer, &R::date, &C::date, qint64(0)),
                column("offset_date", "offsetDate", ColumnKind::Integer, &R::offsetDate, &C::offsetDate, qint64(0)),
                column("is_active", "isActive", ColumnKind::Boolean, &R::isActive, &C::isActive, false),
                column("created_at", "createdAt", ColumnKind::Integer, &R::createdAt, &C::createdAt, qint64(0)),
                column("description", "description", ColumnKind::Text, &R::description, &C::description, QString())));
        return cols;
    }
};

} // namespace korvel
