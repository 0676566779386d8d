/*
 * Describes the CheckGroups table to TableOps: its names, and the four syncable columns followed
 * by fourteen of its own, eighteen in all. The order of columns below is the order of its DDL
 * columns, JSON keys and given-slot mask bits.
 */
#pragma once
// "CheckGroups": one row per cheque group.
#include "database/table/syncable_entity.h"
#include "model/records/check_groups_model.h"

namespace korvel {

class CheckGroupsEntityTable : public TableBase<CheckGroupsEntityTable> {
public:
    using Record = CheckGroupsModel;
    using Companion = CheckGroupsEntityCompanion;
    static constexpr const char *sqlName = "CheckGroups";
    static constexpr const char *recordName = "CheckGroupsModel";
    static constexpr const char *companionName = "CheckGroupsEntityCompanion";
    using TableBase::TableBase;

    // The function-local static is built once, on the first call, and that initialisation is
    // thread-safe.
    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        // media_id is the one Reference column, so its DDL ties it to Media (uuid) with ON DELETE
        // SET NULL. The column named order is an SQL keyword, and every statement writes column
        // names through quoteIdentifier. The enum columns color_id and imported_from get quoted
        // default literals and skip the length check. A stored enum name that names no value reads
        // back as the enum's first value in map's default mode.
        static const auto cols = std::tuple_cat(
            syncableColumns<R, C>(),
            std::make_tuple(
                column("name", "name", ColumnKind::Text, &R::name, &C::name, QString()),
                column("payee", "payee", ColumnKind::Text, &R::payee, &C::payee, QString()),
                column("color_id", "colorId", ColumnKind::Enum, &R::colorId, &C::colorId, ColorTagType::none),
                column("color_label", "colorLabel", ColumnKind::Text, &R::colorLabel, &C::colorLabel, QString()),
                column("offset_date", "offsetDate", ColumnKind::Integer, &R::offsetDate, &C::offsetDate, qint64(0)),
                column("is_advanced", "isAdvanced", ColumnKind::Boolean, &R::isAdvanced, &C::isAdvanced, false),
                column("interest_percent", "interestPercent", ColumnKind::Real, &R::interestPercent, &C::interestPercent, 0.0),
                column("media_id", "mediaId", ColumnKind::Reference, &R::mediaId, &C::mediaId),
                column("image_url", "imageUrl", ColumnKind::Text, &R::imageUrl, &C::imageUrl, QString()),
                column("description", "description", ColumnKind::Text, &R::description, &C::description, QString()),
                // The default '' names no ImportFormType value; every insert of the system gives it.
                column("imported_from", "importedFrom", ColumnKind::Enum, &R::importedFrom, &C::importedFrom,
                       SqlValue(QString())),
                column("order", "order", ColumnKind::Real, &R::order, &C::order, 0.0),
                column("created_at", "createdAt", ColumnKind::Integer, &R::createdAt, &C::createdAt, qint64(0)),
                column("created_by", "createdBy", ColumnKind::Text, &R::createdBy, &C::createdBy, QString())));
        return cols;
    }
};

} // namespace korvel
