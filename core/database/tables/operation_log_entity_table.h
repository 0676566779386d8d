#pragma once
// "OperationLogs": one row per recorded change of a cheque group or an invoice group. operation and
// identity_source hold enum names but are plain text: any text is read back as it is.
#include "database/table/syncable_entity.h"

#include <QString>
#include <optional>

namespace korvel {

struct OperationLogEntityCompanion;

struct OperationLogModel {
    KORVEL_SYNCABLE_FIELDS
    QString uuid;
    QString operation;
    QString tableAffected;
    QString statement;
    std::optional<QString> args;
    bool isSuccess = true;
    std::optional<QString> error;
    qint64 durationMs = 0;
    std::optional<qint64> rowsAffected;
    qint64 createdAt = 0;
    QString userId;
    QString userName;
    std::optional<QString> userMobile;
    std::optional<QString> userRole;
    QString identitySource;

    KORVEL_RECORD_METHODS(OperationLogModel, OperationLogEntityCompanion)
};

struct OperationLogEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> uuid;
    Value<QString> operation;
    Value<QString> tableAffected;
    Value<QString> statement;
    Value<std::optional<QString>> args;
    Value<bool> isSuccess;
    Value<std::optional<QString>> error;
    Value<qint64> durationMs;
    Value<std::optional<qint64>> rowsAffected;
    Value<qint64> createdAt;
    Value<QString> userId;
    Value<QString> userName;
    Value<std::optional<QString>> userMobile;
    Value<std::optional<QString>> userRole;
    Value<QString> identitySource;

    KORVEL_COMPANION_METHODS(OperationLogEntityCompanion)
    // The insert form: uuid has no default and must be given.
    static OperationLogEntityCompanion insert(const QString &uuid)
    {
        OperationLogEntityCompanion c;
        c.uuid = uuid;
        return c;
    }
};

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
