/*
 * Maps the backend's numeric statuses to MigrationErrorCode values and to user messages. table is
 * the single list: status and fromStatus scan it linearly, one way each. toString instead indexes
 * a name array by the enum value, so that array must stay in enum order. MigrationApiException
 * keeps the raw status and derives code from it on each call, so a status missing from the table
 * gives no code. localizedMessage then falls back to the server's own text.
 */
#include "migration/api/migration_api_exception.h"

#include "generated/l10n.h"

namespace korvel {

const std::vector<std::pair<MigrationErrorCode, int>> &MigrationErrorCodes::table()
{
    using C = MigrationErrorCode;
    // Every status is distinct and each enum value appears once, so fromStatus(status(c)) gives
    // back c; the table is built on first use.
    static const std::vector<std::pair<C, int>> t = {
        {C::migrationInProgress, -415}, {C::expiredAuthToken, -136},      {C::invalidAuthToken, -313},
        {C::mobileTokenMismatch, -417}, {C::invalidMobile, -416},         {C::alreadyMigrated, -424},
        {C::dbFileInvalid, -425},       {C::dbSchemaMismatch, -426},      {C::dbTooLarge, -427},
        {C::datastoreCreateFailed, -429}, {C::dataTransferFailed, -430},  {C::rollbackFailed, -431},
        {C::rateLimitExceeded, -432},   {C::notConfigured, -433},         {C::datastoreNotActive, -434},
        {C::mediaNotAvailable, -435},   {C::prefsInvalid, -436},          {C::invalidApiKey, -1},
        {C::inputValidation, -2},       {C::networkError, -999},
    };
    return t;
}

int MigrationErrorCodes::status(MigrationErrorCode code)
{
    for (const auto &[c, s] : table())
        if (c == code)
            return s;
    // Reached only for a value absent from the table.
    return 0;
}

std::optional<MigrationErrorCode> MigrationErrorCodes::fromStatus(int status)
{
    for (const auto &[c, s] : table())
        if (s == status)
            return c;
    // An unlisted status, such as -428, gives none.
    return std::nullopt;
}

QString MigrationErrorCodes::toString(MigrationErrorCode code)
{
    static const char *names[] = {"migrationInProgress", "expiredAuthToken", "invalidAuthToken", "mobileTokenMismatch",
                                  "invalidMobile", "alreadyMigrated", "dbFileInvalid", "dbSchemaMismatch", "dbTooLarge",
                                  "datastoreCreateFailed", "dataTransferFailed", "rollbackFailed", "rateLimitExceeded",
                                  "notConfigured", "datastoreNotActive", "mediaNotAvailable", "prefsInvalid",
                                  "invalidApiKey", "inputValidation", "networkError"};
    // Indexes by the enum's integer value: dbTooLarge (8) gives "MigrationErrorCode.dbTooLarge".
    return QStringLiteral("MigrationErrorCode.") + QLatin1String(names[int(code)]);
}

// what() carries the same text as toString, e.g. "MigrationApiException(-424, <error>)".
MigrationApiException::MigrationApiException(int status, QString error, QString errorLocalized, QVariantMap args)
    : std::runtime_error(QStringLiteral("MigrationApiException(%1, %2)").arg(status).arg(error).toStdString()),
      _status(status), _error(std::move(error)), _errorLocalized(std::move(errorLocalized)), _args(std::move(args))
{
}

QString MigrationApiException::toString() const
{
    return QStringLiteral("MigrationApiException(") + QString::number(_status) + QStringLiteral(", ") + _error +
           QLatin1Char(')');
}

QString MigrationApiException::localizedMessage(const S &s) const
{
    using C = MigrationErrorCode;
    const auto c = code();
    // An unknown status or inputValidation uses the server's localized text when present, else the
    // generic message.
    if (!c || *c == C::inputValidation)
        return _errorLocalized.isEmpty() ? s.unknownErrorOccurred() : _errorLocalized;
    switch (*c) {
    case C::migrationInProgress: return s.oldAppDataMigrationErrorInProgress();
    case C::expiredAuthToken: return s.oldAppDataMigrationErrorVerificationExpired();
    case C::invalidAuthToken: return s.oldAppDataMigrationErrorVerificationFailed();
    case C::mobileTokenMismatch: return s.oldAppDataMigrationErrorMobileMismatch();
    case C::invalidMobile: return s.oldAppDataMigrationErrorInvalidMobile();
    case C::alreadyMigrated: return s.oldAppDataMigrationErrorAlreadyMigrated();
    case C::dbFileInvalid: return s.oldAppDataMigrationErrorInvalidBackupFile();
    case C::dbSchemaMismatch: return s.oldAppDataMigrationErrorUnsupportedBackupVersion();
    case C::dbTooLarge: return s.oldAppDataMigrationFileTooLarge();
    // These five codes share the one "server not ready" message.
    case C::datastoreCreateFailed:
    case C::dataTransferFailed:
    case C::notConfigured:
    case C::datastoreNotActive:
    case C::mediaNotAvailable: return s.oldAppDataMigrationErrorServerNotReady();
    case C::rollbackFailed: return s.oldAppDataMigrationErrorRollbackFailed();
    case C::rateLimitExceeded: return s.oldAppDataMigrationErrorRateLimited();
    case C::prefsInvalid: return s.oldAppDataMigrationErrorInvalidSettingsFile();
    // The server's text is ignored for this code.
    case C::invalidApiKey: return s.unknownErrorOccurred();
    case C::networkError: return s.oldAppDataMigrationErrorNetwork();
    case C::inputValidation: break;
    }
    // Reached only through the inputValidation break, which the early return already covers, so it
    // repeats the same fallback.
    return _errorLocalized.isEmpty() ? s.unknownErrorOccurred() : _errorLocalized;
}

} // namespace korvel
