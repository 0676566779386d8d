#include "datastore/datastore_db.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include "database/app_database.h"
#include "database/operation_log_writer.h"
#include "datastore/datastore_exception.h"
#include "utils/background_disposal.h"

namespace korvel {

// Gives the enum's qualified name, for example "DatastoreConflict.replace".
QString datastoreConflictText(DatastoreConflict conflict)
{
    switch (conflict) {
    case DatastoreConflict::plain:
        return QStringLiteral("DatastoreConflict.plain");
    case DatastoreConflict::replace:
        return QStringLiteral("DatastoreConflict.replace");
    case DatastoreConflict::ignore:
        return QStringLiteral("DatastoreConflict.ignore");
    }
    // Reached only when the value matches none of the three named cases.
    return QString();
}

// ---- contract ----

std::unique_ptr<DatastoreWriteBatch> DatastoreDb::batch() { return std::make_unique<DatastoreWriteBatch>(*this); }

// Doubles any embedded double quote and wraps the result in quotes, so a"b becomes "a""b".
QString DatastoreDb::quote(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The column order of values sets the column list, so the bound arguments must be given in that
// same order.
QString DatastoreDb::insertSql(const QString &table, const SqlColumnValues &values, DatastoreConflict conflict)
{
    QStringList columns;
    for (const auto &[column, value] : values)
        columns << column;
    return insertSql(table, columns, conflict);
}

// Example: table t with columns a and b under replace gives INSERT OR REPLACE INTO "t" ("a", "b")
// VALUES (?, ?). Under plain the INSERT fails on a constraint clash.
QString DatastoreDb::insertSql(const QString &table, const QStringList &names, DatastoreConflict conflict)
{
    const QString verb = conflict == DatastoreConflict::replace  ? QStringLiteral("INSERT OR REPLACE")
                         : conflict == DatastoreConflict::ignore ? QStringLiteral("INSERT OR IGNORE")
                                                                 : QStringLiteral("INSERT");
    QStringList columns, marks;
    for (const QString &column : names) {
        columns << quote(column);
        marks << QStringLiteral("?");
    }
    return verb + QStringLiteral(" INTO ") + quote(table) + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The default reads every row into memory first and then visits each one; the workspace adapter
// overrides this to stream rows instead.
void DatastoreDb::rawQueryEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit)
{
    for (const SqlRow &row : rawQuery(sql, args))
        visit(SqlCursor(row));
}

// Runs the statements in order, all inside a single runInTransaction call.
void DatastoreDb::runStatements(std::vector<std::pair<QString, SqlArgs>> statements)
{
    runInTransaction([&] {
        for (const auto &[sql, args] : statements)
            rawUpdate(sql, args);
    });
}

// Statements are only queued here; nothing reaches the database until commit.
void DatastoreWriteBatch::insert(const QString &table, SqlColumnValues values, DatastoreConflict conflict)
{
    // Rows of one answer usually share their columns: the statement text is built once.
    bool same = _lastColumns.size() == values.size() && _lastTable == table && _lastConflict == conflict;
    // Columns are compared by position, so the same columns listed in another order rebuild the
    // statement text.
    for (std::size_t i = 0; same && i < values.size(); ++i)
        same = _lastColumns[i] == values[i].first;
    if (!same) {
        _lastTable = table;
        _lastConflict = conflict;
        _lastColumns.clear();
        for (const auto &[column, value] : values)
            _lastColumns.push_back(column);
        _lastInsertSql = DatastoreDb::insertSql(table, values, conflict);
    }
    SqlArgs args;
    args.reserve(values.size());
    // The values are moved out of the by-value parameter into the argument list, in the same order
    // as the columns.
    for (auto &[column, value] : values)
        args.push_back(std::move(value));
    _statements.emplace_back(_lastInsertSql, std::move(args));
}

void DatastoreWriteBatch::rawUpdate(const QString &sql, SqlArgs args) { _statements.emplace_back(sql, std::move(args)); }

// where is spliced into the statement as raw SQL, and args bind its placeholders.
void DatastoreWriteBatch::remove(const QString &table, const QString &where, SqlArgs args)
{
    _statements.emplace_back(QStringLiteral("DELETE FROM ") + DatastoreDb::quote(table) + QStringLiteral(" WHERE ") + where,
                             std::move(args));
}

// An empty queue does nothing. After a commit the queue is empty again, so the batch can be
// reused.
void DatastoreWriteBatch::commit()
{
    if (_statements.empty())
        return;
    _db.runStatements(std::move(_statements));
    // The vector was moved from, so clearing it puts it back into a known empty state.
    _statements.clear();
}

// ---- workspace adapter ----

SqlRows WorkspaceDatastoreDb::rawQuery(const QString &sql, const SqlArgs &args) { return _db->select(sql, args); }

// Streams each row to visit instead of building the whole result first.
void WorkspaceDatastoreDb::rawQueryEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit)
{
    _db->selectEach(sql, args, visit);
}

// where must be a condition, because it follows WHERE directly.
SqlRows WorkspaceDatastoreDb::query(const QString &table, const QString &where, const SqlArgs &args)
{
    return rawQuery(QStringLiteral("SELECT * FROM ") + quote(table) + QStringLiteral(" WHERE ") + where, args);
}

void WorkspaceDatastoreDb::insert(const QString &table, const SqlColumnValues &values, DatastoreConflict conflict)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const auto &[column, value] : values)
        args.push_back(value);
    rawUpdate(insertSql(table, values, conflict), args);
}

// Returns the count that _db->update reports.
qint64 WorkspaceDatastoreDb::rawUpdate(const QString &sql, const SqlArgs &args)
{
    return OperationLogWriter::instance().runUnlogged([&] { return _db->update(sql, args); });
}

void WorkspaceDatastoreDb::remove(const QString &table, const QString &where, const SqlArgs &args)
{
    rawUpdate(QStringLiteral("DELETE FROM ") + quote(table) + QStringLiteral(" WHERE ") + where, args);
}

void WorkspaceDatastoreDb::execute(const QString &sql)
{
    OperationLogWriter::instance().runUnlogged([&] { _db->customStatement(sql); });
}

void WorkspaceDatastoreDb::runInTransaction(const std::function<void()> &action)
{
    OperationLogWriter::instance().runUnlogged([&] { _db->transaction([&] { action(); }); });
}

// Example: three statements with text A, then one with text B, then one more with A, form the
// groups [A×3], [B], [A]. Only adjacent statements are merged.
void WorkspaceDatastoreDb::runStatements(std::vector<std::pair<QString, SqlArgs>> statements)
{
    // Consecutive statements of the same text share one prepared statement.
    std::vector<BatchStatement> grouped;
    for (auto &[sql, args] : statements) {
        // The statements of one text mostly share its characters: those need no compare.
        const bool same = !grouped.empty() && grouped.back().sql.size() == sql.size()
                          && (grouped.back().sql.isSharedWith(sql) || grouped.back().sql == sql);
        if (!same)
            grouped.push_back({sql, {}});
        grouped.back().argSets.push_back(std::move(args));
    }
    // All groups go to the database in one batch call.
    OperationLogWriter::instance().runUnlogged([&] { _db->batch(grouped); });
    // A first sync writes a hundred thousand rows: their values are let go of off the event loop.
    if (statements.size() >= 512) {
        releaseInBackground(std::move(grouped));
        disposeInBackground(std::move(statements));
    }
}

// ---- cursors ----

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A function-local static that setRetryPause can replace; by default it sleeps the calling thread.
std::function<void(int)> &retryPause()
{
    static std::function<void(int)> pause = [](int ms) { QThread::msleep(ms); };
    return pause;
}

// Reads an integer column. A missing column, null or text gives 0, and a double is truncated, so
// 12.9 becomes 12.
qint64 cell(const SqlRow &row, QStringView name)
{
    const SqlValue *v = row.find(name);
    if (!v)
        return 0;
    if (const auto *i = std::get_if<qint64>(v))
        return *i;
    if (const auto *d = std::get_if<double>(v))
        return qint64(*d);
    return 0;
}

// Holds one row per table name. Dates of 0 mean the table has not been synced yet.
const QString kCreateCursorTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS sync_cursor (table_name TEXT PRIMARY KEY, sync_client_date INTEGER NOT NULL DEFAULT 0, "
    "sync_server_date INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)");

} // namespace

QString SyncCursorRecord::toString() const
{
    return QStringLiteral("SyncCursorRecord(table: %1, clientDate: %2, serverDate: %3)").arg(table).arg(clientDate).arg(serverDate);
}

// The pause is shared process-wide, so replacing it affects every later save retry.
void DataStoreCursorManager::setRetryPause(std::function<void(int)> pause) { retryPause() = std::move(pause); }

// Allows only ASCII letters, digits and underscores, up to 255 characters.
bool DataStoreCursorManager::isValidTableName(const QString &name)
{
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z0-9_]+$"));
    return name.size() <= 255 && rule.match(name).hasMatch();
}

// IF NOT EXISTS makes this safe to repeat, and every cursor function calls it before touching the
// table.
void DataStoreCursorManager::ensureSyncCursorTableExists(DatastoreDb &db)
{
    try {
        db.execute(kCreateCursorTable);
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to create sync_cursor table: ") + errorText(e));
    }
}

// The ignore conflict keeps an existing cursor rather than zeroing it.
void DataStoreCursorManager::insertDefaultSyncCursor(DatastoreDb &db, const QString &table)
{
    const qint64 now = nowMs();
    try {
        db.insert(QStringLiteral("sync_cursor"),
                  {{QStringLiteral("table_name"), table},
                   {QStringLiteral("sync_client_date"), qint64(0)},
                   {QStringLiteral("sync_server_date"), qint64(0)},
                   {QStringLiteral("created_at"), now},
                   {QStringLiteral("updated_at"), now}},
                  DatastoreConflict::ignore);
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to insert default sync cursor for %1: %2").arg(table, errorText(e)));
    }
}

// Adds a cursor for every user table, syncable or not, except sync_cursor itself. Any failure is
// swallowed and reported as false.
bool DataStoreCursorManager::initSyncCursorTable(DatastoreDb &db)
{
    try {
        ensureSyncCursorTableExists(db);
        QSet<QString> known;
        for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT table_name FROM sync_cursor")))
            known.insert(row.text(u"table_name"));
        QStringList missing;
        for (const QString &table : SqliteManager::getAllTableNames(db)) {
            if (table != QLatin1String("sync_cursor") && !known.contains(table))
                missing << table;
        }
        // One transaction for all of them: a new database gets its nine rows in one write.
        if (!missing.isEmpty())
            db.runInTransaction([&] {
                for (const QString &table : std::as_const(missing))
                    insertDefaultSyncCursor(db, table);
            });
        return true;
    } catch (...) {
        return false;
    }
}

// When a table has no cursor row yet, one is inserted and a zero cursor is returned.
SyncCursorRecord DataStoreCursorManager::getSyncCursorForTable(DatastoreDb &db, const QString &table)
{
    if (!isValidTableName(table))
        throw DatastoreException(QStringLiteral("Invalid table name: ") + table);
    try {
        ensureSyncCursorTableExists(db);
        const SqlRows rows = db.query(QStringLiteral("sync_cursor"), QStringLiteral("table_name = ?"), {table});
        if (rows.empty()) {
            insertDefaultSyncCursor(db, table);
            return {table, 0, 0};
        }
        return {table, cell(rows.front(), u"sync_client_date"), cell(rows.front(), u"sync_server_date")};
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to get sync cursor for table %1: %2").arg(table, errorText(e)));
    }
}

// The name and date checks throw before the try, so their messages are not wrapped. A failed write
// ends up wrapped twice, for example "Failed to save sync cursor for table t: Database locked
// after 3 retries: …".
void DataStoreCursorManager::saveSyncCursorForTable(DatastoreDb &db, const QString &table, qint64 clientDate,
                                                    qint64 serverDate)
{
    if (!isValidTableName(table))
        throw DatastoreException(QStringLiteral("Invalid table name: ") + table);
    if (clientDate < 0 || serverDate < 0)
        throw DatastoreException(QStringLiteral("Sync dates cannot be negative"));
    try {
        ensureSyncCursorTableExists(db);
        const qint64 now = nowMs();
        // OR REPLACE rewrites the whole row, so created_at also becomes now on every save.
        const QString sql = QStringLiteral("INSERT OR REPLACE INTO sync_cursor (table_name, sync_client_date, "
                                           "sync_server_date, created_at, updated_at) VALUES (?, ?, ?, ?, ?)");
        constexpr int tries = 3;
        // Any exception is retried, up to three attempts with a 100 ms pause after each of the
        // first two.
        for (int attempt = 1;; ++attempt) {
            try {
                db.rawUpdate(sql, {table, clientDate, serverDate, now, now});
                return;
            } catch (const std::exception &e) {
                if (attempt >= tries)
                    throw DatastoreException(QStringLiteral("Database locked after %1 retries: %2").arg(tries).arg(errorText(e)));
                retryPause()(100);
            }
        }
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to save sync cursor for table %1: %2").arg(table, errorText(e)));
    }
}

// A reset is a save with both dates set to 0.
void DataStoreCursorManager::resetSyncCursorForTable(DatastoreDb &db, const QString &table)
{
    if (!isValidTableName(table))
        throw DatastoreException(QStringLiteral("Invalid table name: ") + table);
    try {
        ensureSyncCursorTableExists(db);
        saveSyncCursorForTable(db, table, 0, 0);
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to reset sync cursor for table %1: %2").arg(table, errorText(e)));
    }
}

// Example: with clientDate 1000, a row changed_at 1200 counts, a row changed_at 800 with sync_ver
// 0 counts, and a row changed_at 900 with sync_ver 3 does not, giving 2. The table must have
// changed_at and sync_ver columns.
SyncCountSummary DataStoreCursorManager::getSyncCountSummary(DatastoreDb &db, const QString &table)
{
    if (!isValidTableName(table))
        throw DatastoreException(QStringLiteral("Invalid table name: ") + table);
    const SyncCursorRecord cursor = getSyncCursorForTable(db, table);
    // A WHERE clause (not a sum over every row) so the changed_at and unsynced indexes serve it.
    const SqlRows rows = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS pending FROM ") + DatastoreDb::quote(table)
                                         + QStringLiteral(" WHERE changed_at > ? OR sync_ver <= 0"),
                                     {cursor.clientDate});
    // An empty result counts as 0 pending rows.
    return {rows.empty() ? 0 : cell(rows.front(), u"pending")};
}

// ---- table discovery ----

QStringList SqliteManager::getAllTableNames(DatastoreDb &db)
{
    // Skips SQLite's internal tables and the android_metadata and room_master_table tables, and
    // sorts the names.
    try {
        QStringList names;
        for (const SqlRow &row : db.rawQuery(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name NOT IN "
                 "('android_metadata', 'room_master_table') ORDER BY name")))
            names << row.text(u"name");
        return names;
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to get table names: ") + errorText(e));
    }
}

SqlRows SqliteManager::getTableSchema(DatastoreDb &db, const QString &table)
{
    try {
        // Returns one row per column, with cid, name, type, notnull, dflt_value and pk.
        return db.rawQuery(QStringLiteral("PRAGMA table_info(") + DatastoreDb::quote(table) + QLatin1Char(')'));
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to get schema for %1: %2").arg(table, errorText(e)));
    }
}

// Keeps the same name order as the cached schemas.
QStringList SqliteManager::getSyncableTables(DatastoreDb &db)
{
    QStringList out;
    for (const auto &[table, schema] : getSyncableTablesWithSchemas(db))
        out << table;
    return out;
}

DatastoreDb::TableCache SqliteManager::tables(DatastoreDb &db)
{
    try {
        // Reading every table's columns costs far more than asking whether any changed.
        const SqlRows cookie = db.rawQuery(QStringLiteral("PRAGMA schema_version"));
        const qint64 schemaVersion = cookie.empty() ? -1 : cell(cookie.front(), u"schema_version");
        if (schemaVersion >= 0 && db.tableCache.schemaVersion == schemaVersion && db.tableCache.tables)
            return db.tableCache;
        auto all = std::make_shared<std::vector<std::pair<QString, SqlRows>>>();
        // One join reads every table's columns. ORDER BY m.name keeps each table's rows next to
        // each other, which the grouping below relies on.
        for (SqlRow &row : db.rawQuery(QStringLiteral(
                 "SELECT m.name AS table_name, p.cid AS cid, p.name AS name, p.type AS type, p.\"notnull\" AS \"notnull\", "
                 "p.dflt_value AS dflt_value, p.pk AS pk FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                 "WHERE m.type='table' AND m.name NOT LIKE 'sqlite_%' AND m.name NOT IN ('android_metadata', 'room_master_table') "
                 "ORDER BY m.name, p.cid"))) {
            const QString table = row.text(u"table_name");
            // A new table name starts a new group, and the rows come in cid order within it.
            if (all->empty() || all->back().first != table)
                all->emplace_back(table, SqlRows{});
            all->back().second.push_back(std::move(row));
        }
        auto syncable = std::make_shared<std::vector<std::pair<QString, SqlRows>>>(syncableOf(*all));
        auto schemas = std::make_shared<std::vector<std::string>>();
        // schemas runs parallel to syncable, so index i describes the same table in both. Each
        // entry is compact JSON such as {"uuid":"TEXT",…} in column order, with invalid UTF-8
        // replaced.
        for (const auto &[table, columns] : *syncable) {
            nlohmann::ordered_json schema = nlohmann::ordered_json::object();
            for (const SqlRow &col : columns)
                schema[col.text(u"name").toStdString()] = col.text(u"type").toStdString();
            schemas->push_back(schema.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        }
        // Stored on db for later calls. The copy that is returned shares the same pointed-to data.
        db.tableCache = {schemaVersion, std::move(all), std::move(syncable), std::move(schemas)};
        return db.tableCache;
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to get table schemas: ") + errorText(e));
    }
}

// Returns a copy of the cached vector.
std::vector<std::pair<QString, SqlRows>> SqliteManager::getAllTablesWithSchemas(DatastoreDb &db) { return *tables(db).tables; }

// A table is syncable only if it has uuid, changed_at, sync_ver and is_deleted, matched
// case-insensitively. Input order is kept.
std::vector<std::pair<QString, SqlRows>> SqliteManager::syncableOf(const std::vector<std::pair<QString, SqlRows>> &tables)
{
    std::vector<std::pair<QString, SqlRows>> out;
    for (const auto &[table, schema] : tables) {
        QSet<QString> columns;
        for (const SqlRow &row : schema)
            columns.insert(row.text(u"name").toLower());
        if (columns.contains(QStringLiteral("uuid")) && columns.contains(QStringLiteral("changed_at"))
            && columns.contains(QStringLiteral("sync_ver")) && columns.contains(QStringLiteral("is_deleted")))
            out.emplace_back(table, schema);
    }
    return out;
}

std::vector<std::pair<QString, SqlRows>> SqliteManager::getSyncableTablesWithSchemas(DatastoreDb &db)
{
    try {
        return syncableOf(getAllTablesWithSchemas(db));
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to get syncable tables: ") + errorText(e));
    }
}

qint64 SqliteManager::getDatabaseVersion(DatastoreDb &db)
{
    try {
        const SqlRows rows = db.rawQuery(QStringLiteral("PRAGMA user_version"));
        return rows.empty() ? 0 : cell(rows.front(), u"user_version");
    } catch (const std::exception &e) {
        throw DatastoreException(QStringLiteral("Failed to get database user_version: ") + errorText(e));
    }
}

} // namespace korvel
