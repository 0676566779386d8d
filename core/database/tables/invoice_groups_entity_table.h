/*
 * Describes the invoice groups table to the generic table layer through static members: its SQL
 * name, the names of its record and companion types, and its column list. TableBase takes this
 * class as its own template parameter and reads these members from it. Each column ties an SQL
 * column name and a field name to a member of the record and to the matching member of the
 * companion.
 */
#pragma once
// "InvoiceGroups": one row per invoice group.
#include "database/table/syncable_entity.h"
#include "model/records/invoice_groups_model.h"

namespace korvel {

class InvoiceGroupsEntityTable : public TableBase<InvoiceGroupsEntityTable> {
public:
    using Record = InvoiceGroupsModel;
    using Companion = InvoiceGroupsEntityCompanion;
    static constexpr const char *sqlName = "InvoiceGroups";
    static constexpr const char *recordName = "InvoiceGroupsModel";
    static constexpr const char *companionName = "InvoiceGroupsEntityCompanion";
    using TableBase::TableBase;

    // The tuple is built once, on the first call, and returned by reference, so every caller sees
    // the same object. Its element order is the column order.
    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        // The shared syncable columns come first. Each of the table's own columns gives its SQL
        // name, field name, kind, record member, companion member and, where present, a default
        // value. media_id is the only column here given no default.
        static const auto cols = std::tuple_cat(
            syncableColumns<R, C>(),
            std::make_tuple(
                column("name", "name", ColumnKind::Text, &R::name, &C::name, QString()),
                column("payee", "payee", ColumnKind::Text, &R::payee, &C::payee, QString()),
                column("discard_weight", "discardWeight", ColumnKind::Boolean, &R::discardWeight, &C::discardWeight, false),
                column("color_id", "colorId", ColumnKind::Enum, &R::colorId, &C::colorId, ColorTagType::none),
                column("color_label", "colorLabel", ColumnKind::Text, &R::colorLabel, &C::colorLabel, QString()),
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
