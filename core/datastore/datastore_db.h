#pragma once
// The database contract of the table-sync engine, and the sync cursors and table discovery built
// on it. The engine never touches the workspace database directly. Statements run synchronously
// on the event loop; a transaction never stays open across an asynchronous step.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "database/sql/sql_cursor.h"
#include "model/sql_value.h"

namespace korvel {

class AppDatabase;

// How an insert treats a stored row with the same primary key.
enum class DatastoreConflict { plain, replace, ignore };
QString datastoreConflictText(DatastoreConflict conflict); // "DatastoreConflict." + the name

class DatastoreWriteBatch;

class DatastoreDb {
public:
    virtual ~DatastoreDb() = default;
    virtual SqlRows rawQuery(const QString &sql, const SqlArgs &args = {}) = 0;
    // The same SELECT with each row handed to `visit` in place (for reads over whole tables).
    virtual void rawQueryEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit);
    virtual SqlRows query(const QString &table, const QString &where, const SqlArgs &args) = 0;
    virtual void insert(const QString &table, const SqlColumnValues &values, DatastoreConflict conflict) = 0;
    virtual qint64 rawUpdate(const QString &sql, const SqlArgs &args) = 0;
    virtual void remove(const QString &table, const QString &where, const SqlArgs &args) = 0;
    virtual void execute(const QString &sql) = 0;
    // Runs the action in one transaction: committed when it returns, rolled back when it throws.
    virtual void runInTransaction(const std::function<void()> &action) = 0;
    // Runs the statements in order in one transaction: all or nothing. The workspace adapter
    // prepares each distinct statement text once.
    virtual void runStatements(std::vector<std::pair<QString, SqlArgs>> statements);
    std::unique_ptr<DatastoreWriteBatch> batch();

    // The tables with their columns as last read, and the schema version (SQLite's count of
    // schema changes) they were read at: SqliteManager reads them again only when it moved.
    struct TableCache {
        qint64 schemaVersion = -1;
        std::shared_ptr<const std::vector<std::pair<QString, SqlRows>>> tables;   // every table
        std::shared_ptr<const std::vector<std::pair<QString, SqlRows>>> syncable; // the syncable ones
        // Each syncable one's column → type, as the compact JSON text the request carries.
        std::shared_ptr<const std::vector<std::string>> schemaTexts;
        // The sync's test of every syncable table for rows to send, written once per schema.
        QString pendingTestSql;
    };
    TableCache tableCache;

    // An identifier in double quotes, inner double quotes doubled.
    static QString quote(const QString &identifier);
    static QString insertSql(const QString &table, const SqlColumnValues &values, DatastoreConflict conflict);
    static QString insertSql(const QString &table, const QStringList &columns, DatastoreConflict conflict);
};

// Queued writes run in order in one transaction by commit().
class DatastoreWriteBatch {
public:
    explicit DatastoreWriteBatch(DatastoreDb &db) : _db(db) {}
    void insert(const QString &table, SqlColumnValues values, DatastoreConflict conflict);
    void rawUpdate(const QString &sql, SqlArgs args);
    void remove(const QString &table, const QString &where, SqlArgs args);
    std::size_t size() const { return _statements.size(); }
    void commit();

private:
    DatastoreDb &_db;
    std::vector<std::pair<QString, SqlArgs>> _statements;
    QString _lastTable, _lastInsertSql;
    std::vector<QString> _lastColumns;
    DatastoreConflict _lastConflict = DatastoreConflict::plain;
};

// The adapter over a workspace database: writes and transactions run in the operation log's
// unlogged scope, so received rows leave no log entries and raise no change notifications.
class WorkspaceDatastoreDb final : public DatastoreDb {
public:
    explicit WorkspaceDatastoreDb(std::shared_ptr<AppDatabase> db) : _db(std::move(db)) {}
    SqlRows rawQuery(const QString &sql, const SqlArgs &args = {}) override;
    void rawQueryEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit) override;
    SqlRows query(const QString &table, const QString &where, const SqlArgs &args) override;
    void insert(const QString &table, const SqlColumnValues &values, DatastoreConflict conflict) override;
    qint64 rawUpdate(const QString &sql, const SqlArgs &args) override;
    void remove(const QString &table, const QString &where, const SqlArgs &args) override;
    void execute(const QString &sql) override;
    void runInTransaction(const std::function<void()> &action) override;
    void runStatements(std::vector<std::pair<QString, SqlArgs>> statements) override;
    const std::shared_ptr<AppDatabase> &database() const { return _db; }

private:
    std::shared_ptr<AppDatabase> _db;
};

struct SyncCursorRecord {
    QString table;
    qint64 clientDate = 0;
    qint64 serverDate = 0;
    QString toString() const;
};

struct SyncCountSummary {
    qint64 pending = 0;
};

// One pair of sync cursors per table, kept in the table "sync_cursor" of the workspace database.
class DataStoreCursorManager {
public:
    static bool initSyncCursorTable(DatastoreDb &db);
    static SyncCursorRecord getSyncCursorForTable(DatastoreDb &db, const QString &table);
    static void saveSyncCursorForTable(DatastoreDb &db, const QString &table, qint64 clientDate, qint64 serverDate);
    static void resetSyncCursorForTable(DatastoreDb &db, const QString &table);
    // Rows of the table that wait to be sent, soft deletes included: a deletion alone is a change
    // the other devices must receive.
    static SyncCountSummary getSyncCountSummary(DatastoreDb &db, const QString &table);
    static bool isValidTableName(const QString &name);

    // The pause between the tries of a cursor save (100 ms), replaceable in tests.
    static void setRetryPause(std::function<void(int ms)> pause);

private:
    static void ensureSyncCursorTableExists(DatastoreDb &db);
    static void insertDefaultSyncCursor(DatastoreDb &db, const QString &table);
};

// Table discovery of the workspace database.
class SqliteManager {
public:
    static QStringList getAllTableNames(DatastoreDb &db);
    static SqlRows getTableSchema(DatastoreDb &db, const QString &table);
    // Tables whose columns include uuid, changed_at, sync_ver and is_deleted (any case).
    static QStringList getSyncableTables(DatastoreDb &db);
    // The same with each table's schema rows, read once.
    static std::vector<std::pair<QString, SqlRows>> getSyncableTablesWithSchemas(DatastoreDb &db);
    // Every table in name order with its columns as PRAGMA table_info gives them, in one read.
    static std::vector<std::pair<QString, SqlRows>> getAllTablesWithSchemas(DatastoreDb &db);
    // The same, with the syncable subset and its request schemas, as db.tableCache holds them
    // (read again only when the schema changed).
    static DatastoreDb::TableCache tables(DatastoreDb &db);
    // The syncable ones of those.
    static std::vector<std::pair<QString, SqlRows>> syncableOf(const std::vector<std::pair<QString, SqlRows>> &tables);
    static qint64 getDatabaseVersion(DatastoreDb &db);
};

} // namespace korvel
