#pragma once
// "OperationLogs": one row per recorded change of a cheque group or an invoice group. operation and
// identity_source hold enum names but are plain text: any text is read back as it is.
#include "model/records/record_support.h"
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

} // namespace korvel
