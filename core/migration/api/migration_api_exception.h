#pragma once
// The one failure type of the migration's backend calls: the server's negative status (or -999 for
// a transport failure), its texts and extra values, and the message the user sees for it.
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korvel {

class S;

enum class MigrationErrorCode {
    migrationInProgress,
    expiredAuthToken,
    invalidAuthToken,
    mobileTokenMismatch,
    invalidMobile,
    alreadyMigrated,
    dbFileInvalid,
    dbSchemaMismatch,
    dbTooLarge,
    datastoreCreateFailed,
    dataTransferFailed,
    rollbackFailed,
    rateLimitExceeded,
    notConfigured,
    datastoreNotActive,
    mediaNotAvailable,
    prefsInvalid,
    invalidApiKey,
    inputValidation,
    networkError,
};

struct MigrationErrorCodes {
    // The status each value carries, in declaration order.
    static const std::vector<std::pair<MigrationErrorCode, int>> &table();
    static int status(MigrationErrorCode code);
    // The value whose status equals the number, or none.
    static std::optional<MigrationErrorCode> fromStatus(int status);
    // "MigrationErrorCode.<name>"
    static QString toString(MigrationErrorCode code);
};

class MigrationApiException : public std::runtime_error {
public:
    MigrationApiException(int status, QString error, QString errorLocalized = QString(), QVariantMap args = {});

    int status() const { return _status; }
    const QString &error() const { return _error; }
    const QString &errorLocalized() const { return _errorLocalized; }
    const QVariantMap &args() const { return _args; }
    std::optional<MigrationErrorCode> code() const { return MigrationErrorCodes::fromStatus(_status); }

    // The text to show, from the catalogue (the server's own text for input validation and
    // unknown statuses when it sent one).
    QString localizedMessage(const S &s) const;
    // "MigrationApiException(<status>, <error>)"
    QString toString() const;

private:
    int _status;
    QString _error;
    QString _errorLocalized;
    QVariantMap _args;
};

} // namespace korvel
