/*
 * Describes the InvoiceDetails table to TableOps: its names, and the four syncable columns
 * followed by eight of its own, twelve in all.
 */
#pragma once
// "InvoiceDetails": one row per invoice, linked to its group by invoice_group_id.
#include "database/table/syncable_entity.h"
#include "model/records/invoice_details_model.h"

namespace korvel {

class InvoiceDetailsEntityTable : public TableBase<InvoiceDetailsEntityTable> {
public:
    using Record = InvoiceDetailsModel;
    using Companion = InvoiceDetailsEntityCompanion;
    static constexpr const char *sqlName = "InvoiceDetails";
    static constexpr const char *recordName = "InvoiceDetailsModel";
    static constexpr const char *companionName = "InvoiceDetailsEntityCompanion";
    using TableBase::TableBase;

    // Built once on first call and returned by reference, so every TableOps call walks the same
    // tuple.
    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        // invoice_group_id is plain Text, so no foreign key is declared. Unlike CheckDetails,
        // is_active defaults to true, so replacing from a partial row that leaves it absent sets
        // it to true. The enum default of settlement_type is written in the DDL as a quoted text
        // literal.
        static const auto cols = std::tuple_cat(
            syncableColumns<R, C>(),
            std::make_tuple(
                column("invoice_group_id", "invoiceGroupId", ColumnKind::Text, &R::invoiceGroupId, &C::invoiceGroupId, QString()),
                column("price", "price", ColumnKind::Real, &R::price, &C::price, 0.0),
                column("date", "date", ColumnKind::Integer, &R::date, &C::date, qint64(0)),
                column("settlement_duration", "settlementDuration", ColumnKind::Integer, &R::settlementDuration,
                       &C::settlementDuration, qint64(0)),
                column("settlement_type", "settlementType", ColumnKind::Enum, &R::settlementType, &C::settlementType,
                       SettlementPeriodEnum::daily),
                column("is_active", "isActive", ColumnKind::Boolean, &R::isActive, &C::isActive, true),
                column("created_at", "createdAt", ColumnKind::Integer, &R::createdAt, &C::createdAt, qint64(0)),
                column("description", "description", ColumnKind::Text, &R::description, &C::description, QString())));
        return cols;
    }
};

} // namespace korvel
