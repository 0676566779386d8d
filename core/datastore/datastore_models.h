#pragma once
// The records of one table-sync run: its outcome, its per-table figures, its progress events and
// the server's answer as the engine reads it.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "model/sql_value.h"

namespace korvel {

enum class SyncPhase { sendingRequest, receivingResponse, updatingTable };
QString syncPhaseName(SyncPhase phase);     // "sendingRequest", ...
QString syncPhaseText(SyncPhase phase);     // "SyncPhase." + the name

struct SyncProgress {
    SyncPhase phase = SyncPhase::sendingRequest;
    QString table; // only in updatingTable
    int tableDone = 0;
    int tableTotal = 0;
    int tableIndex = 0; // from 1
    int tableCount = 0;
    qint64 overallDone = 0;
    qint64 overallTotal = 0;
};

struct TableSyncStat {
    QString table;
    qint64 sent = 0;
    qint64 received = 0;
    qint64 resolved = 0;
    qint64 deleted = 0;
    bool checksumOk = false;
    qint64 durationMs = 0;
};

struct SyncResult {
    bool success = false;
    qint64 durationMs = 0;
    std::vector<TableSyncStat> tables;
    QStringList errors;
    bool staleCursorReset = false;
    bool skipped = false;

    qint64 totalSent() const;
    qint64 totalReceived() const;
    qint64 totalResolved() const;
    qint64 totalDeleted() const;

    // A run that was not started: "A sync is already in progress." unless another text is given.
    static SyncResult skippedResult(const QString &error = QString());
};

// The elements of one row array of the answer ("new_to_client", "new_to_server", "deleted"), read
// straight into the values a statement binds: each object's members in its own key order, its
// column names held once per distinct key sequence (its shape).
struct SyncRowSet {
    struct Row {
        int shape = -1;               // -1: the element is not an object
        std::vector<SqlValue> values; // in the order of the shape's columns
        std::optional<QString> uuid;  // the "uuid" member when it is text
    };
    std::vector<QStringList> shapes;
    std::vector<Row> rows;

    std::size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    // The member of an object row, or nullptr when it has none.
    const SqlValue *value(const Row &row, const QString &column) const;
};

// One table of the server's answer.
struct SyncTableResponse {
    int status = 0;
    std::optional<QString> error;
    QString name;
    qint64 syncServerDate = 0;
    qint64 syncClientDate = 0;
    SyncRowSet newToClient;
    SyncRowSet newToServer;
    SyncRowSet deleted;
    QStringList warnings;
    QString checksum;
};

struct SyncResponse {
    int status = -1;
    std::vector<SyncTableResponse> tables;
    std::optional<QString> error;
    std::optional<QString> errorLocalized;
    qint64 durationMs = 0;
    qint64 serverTime = 0;

    // Reads the answer in one pass, the row arrays of each table straight into their row sets.
    // Throws std::runtime_error for text that is not JSON or names what is missing or mistyped.
    static SyncResponse parse(const char *begin, const char *end);
    // A large answer's rows are read in pieces on worker threads alongside, with the same result.
    struct ParseOptions {
        qsizetype piecesFrom = 4 * 1024 * 1024; // answers from this size on
        int threads = 0;                        // the pieces (and threads); 0: as many as the machine runs at once, at most 8
    };
    static SyncResponse parse(const char *begin, const char *end, const ParseOptions &options);
    // null stays null; text trimmed (empty: null); an empty object or array null, else its
    // compact JSON; anything else its text form.
    static std::optional<QString> normalizeError(const nlohmann::ordered_json &value);
};

// The user-facing texts of sync failures.
class DatastoreSyncError {
public:
    enum class ExceptionKind { timeout, connection, other };
    static QString messageForException(ExceptionKind kind);
    static QString messageForHttp(int statusCode);
    static QString messageFor(const std::optional<QString> &error, const std::optional<QString> &errorLocalized,
                              int status);
};

} // namespace korvel
