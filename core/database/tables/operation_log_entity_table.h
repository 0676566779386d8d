/*
 * Describes the operation log table to the generic table layer: its SQL name, its record and
 * companion type names, and its column tuple. Each column binds an SQL name and a field name to a
 * record member and a companion member, with an optional default.
 */
#pragma once
// "OperationLogs": one row per recorded change of a cheque group or an invoice group. operation and
// identity_source hold enum names but are plain text: any text is read back as it is.
#include "database/table/syncable_entity.h"
#include "model/records/operation_log_model.h"

namespace korvel {

class OperationLogEntityTable : public TableBase<OperationLogEntityTable> {
public:
    using Record = OperationLogModel;
    using Companion = OperationLogEntityCompanion;
    static constexpr const char *sqlName = "OperationLogs";
    static constexpr const char *recordName = "OperationLogModel";
    static constexpr const char *companionName = "OperationLogEntityCompanion";
    using TableBase::TableBase;

    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        // Only the lead syncable columns are taken here, and uuid is listed directly after them,
        // ahead of the log's own columns. is_success defaults to true, and duration_ms and
        // created_at default to 0. rows_affected, user_mobile and user_role have no default.
        // statement, args and error carry an extra trailing true. The tuple is built once and
        // returned by reference.
        static const auto cols = std::tuple_cat(
            syncableLeadColumns<R, C>(),
            std::make_tuple(
                column("uuid", "uuid", ColumnKind::Text, &R::uuid, &C::uuid),
                column("operation", "operation", ColumnKind::Text, &R::operation, &C::operation, QString()),
                column("table_affected", "tableAffected", ColumnKind::Text, &R::tableAffected, &C::tableAffected, QString()),
                column("statement", "statement", ColumnKind::Text, &R::statement, &C::statement, QString(), true),
                column("args", "args", ColumnKind::Text, &R::args, &C::args, std::nullopt, true),
                column("is_success", "isSuccess", ColumnKind::Boolean, &R::isSuccess, &C::isSuccess, true),
                column("error", "error", ColumnKind::Text, &R::error, &C::error, std::nullopt, true),
                column("duration_ms", "durationMs", ColumnKind::Integer, &R::durationMs, &C::durationMs, qint64(0)),
                column("rows_affected", "rowsAffected", ColumnKind::Integer, &R::rowsAffected, &C::rowsAffected),
                column("created_at", "createdAt", ColumnKind::Integer, &R::createdAt, &C::createdAt, qint64(0)),
                column("user_id", "userId", ColumnKind::Text, &R::userId, &C::userId, QString()),
                column("user_name", "userName", ColumnKind::Text, &R::userName, &C::userName, QString()),
                column("user_mobile", "userMobile", ColumnKind::Text, &R::userMobile, &C::userMobile),
                column("user_role", "userRole", ColumnKind::Text, &R::userRole, &C::userRole),
                column("identity_source", "identitySource", ColumnKind::Text, &R::identitySource, &C::identitySource,
                       QString())));
        return cols;
    }
};

} // namespace korvel
