#include "database/sql/sqlite_executor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace korvel {

namespace {

void bindAll(SQLite::Statement &stmt, const SqlArgs &args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const int index = int(i) + 1;
        const SqlValue &v = args[i];
        if (const auto *n = std::get_if<qint64>(&v))
            stmt.bind(index, int64_t(*n));
        else if (const auto *d = std::get_if<double>(&v))
            stmt.bind(index, *d);
        else if (const auto *s = std::get_if<QString>(&v))
            stmt.bind(index, s->toStdString());
        else if (const auto *b = std::get_if<QByteArray>(&v))
            stmt.bind(index, static_cast<const void *>(b->constData()), int(b->size()));
        else
            stmt.bind(index);
    }
}

void bindAllRaw(sqlite3 *h, sqlite3_stmt *stmt, const SqlArgs &args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const int index = int(i) + 1;
        const SqlValue &v = args[i];
        int rc = SQLITE_OK;
        if (const auto *n = std::get_if<qint64>(&v)) {
            rc = sqlite3_bind_int64(stmt, index, sqlite3_int64(*n));
        } else if (const auto *d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, index, *d);
        } else if (const auto *s = std::get_if<QString>(&v); s && s->isValidUtf16()) {
            // Bound in place as UTF-16 (SQLite converts it as it stores it): the arguments
            // outlive every step of the statement, and no copy is made per cell.
            rc = sqlite3_bind_text16(stmt, index, s->utf16(), int(s->size() * 2), SQLITE_STATIC);
        } else if (s) {
            // Broken surrogates are replaced as Qt's UTF-8 encoder does, never stored as such.
            const QByteArray utf8 = s->toUtf8();
            rc = sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto *b = std::get_if<QByteArray>(&v)) {
            rc = sqlite3_bind_blob(stmt, index, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
        if (rc != SQLITE_OK)
            throw SQLite::Exception(h, rc);
    }
}

SqlValue rawCell(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QByteArray(p, sqlite3_column_bytes(stmt, i));
    }
    default:
        return std::monostate{};
    }
}

} // namespace

// Reads run again and again with the same text (the sync's tests for rows to send, its cursors,
// the pragmas, the list loads): planning a statement can cost more than running it, so the most
// recently used ones stay prepared. A kept statement is reset and its bindings cleared before it
// is handed back, so it holds no lock and no pointer into arguments between runs; SQLite
// prepares it again by itself when the schema changes. A read whose statement is still running
// (the same text asked for from inside a visitor) gets a fresh statement of its own.
class SqliteExecutor::Lease {
public:
    Lease(SqliteExecutor &executor, const QString &sql) : _executor(executor), _statement(executor.prepareRead(sql, _kept)) {}
    ~Lease() { _executor.endRead(_statement, _kept); }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    sqlite3_stmt *get() const { return _statement; }

private:
    SqliteExecutor &_executor;
    bool _kept = false;
    sqlite3_stmt *_statement;
};

SqliteExecutor::~SqliteExecutor()
{
    // Before the connection closes: SQLite refuses to close over unfinalized statements.
    for (Prepared &p : _prepared)
        sqlite3_finalize(p.statement);
    for (sqlite3_stmt *kept : {_begin, _commit, _rollback})
        sqlite3_finalize(kept);
}

sqlite3_stmt *SqliteExecutor::prepareRead(const QString &sql, bool &kept)
{
    kept = false;
    bool textInUse = false;
    for (std::size_t i = _prepared.size(); i-- > 0;) {
        Prepared &p = _prepared[i];
        if (p.sql != sql)
            continue;
        if (p.inUse) {
            textInUse = true;
            continue;
        }
        // Moved to the most recent place; the kept statements are few, so a rotate is cheap.
        std::rotate(_prepared.begin() + qsizetype(i), _prepared.begin() + qsizetype(i) + 1, _prepared.end());
        _prepared.back().inUse = true;
        kept = true;
        return _prepared.back().statement;
    }
    sqlite3 *h = _db.getHandle();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &raw, nullptr); rc != SQLITE_OK)
        throw SQLite::Exception(h, rc);
    if (!raw)
        throw SQLite::Exception("The statement is empty.");
    if (textInUse)
        return raw; // the same read runs further out: this one is finalized at the end of its run
    if (_prepared.size() >= preparedReadsKept) {
        // The least recently used one that is not running makes room.
        const auto idle = std::find_if(_prepared.begin(), _prepared.end(), [](const Prepared &p) { return !p.inUse; });
        if (idle == _prepared.end())
            return raw;
        sqlite3_finalize(idle->statement);
        _prepared.erase(idle);
    }
    _prepared.push_back({sql, raw, true});
    kept = true;
    return raw;
}

void SqliteExecutor::endRead(sqlite3_stmt *statement, bool kept)
{
    if (!kept) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Found by its statement: reads inside a visitor may have moved the kept ones around.
    for (Prepared &p : _prepared)
        if (p.statement == statement) {
            p.inUse = false;
            return;
        }
}

SqlRows SqliteExecutor::runSelect(const QString &sql, const SqlArgs &args)
{
    // Reads go through SQLite's own API: list loads read tens of thousands of cells, and the
    // wrapper's per-cell column objects (a shared handle each, one type query per accessor)
    // cost more than the scan itself. Errors are raised as the same exception type as before.
    sqlite3 *h = _db.getHandle();
    const Lease stmt(*this, sql);
    sqlite3_stmt *raw = stmt.get();
    bindAllRaw(h, raw, args);

    SqlRows rows;
    std::shared_ptr<QStringList> names;
    int n = 0; // counted once the first row is there: a kept statement prepared again for a
               // changed schema has its new columns only from its first step on
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SQLite::Exception(h, rc);
        if (!names) {
            n = sqlite3_column_count(raw);
            auto list = std::make_shared<QStringList>();
            list->reserve(n);
            for (int i = 0; i < n; ++i)
                list->append(QString::fromUtf8(sqlite3_column_name(raw, i)));
            names = std::move(list);
        }
        std::vector<SqlValue> values;
        values.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            values.push_back(rawCell(raw, i));
        rows.emplace_back(names, std::move(values));
    }
    return rows;
}

qint64 SqliteExecutor::runSelectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit)
{
    sqlite3 *h = _db.getHandle();
    const Lease stmt(*this, sql);
    sqlite3_stmt *raw = stmt.get();
    bindAllRaw(h, raw, args);

    const SqlCursor cursor(raw);
    qint64 count = 0;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SQLite::Exception(h, rc);
        visit(cursor);
        ++count;
    }
    return count;
}

qint64 SqliteExecutor::runChanging(const QString &sql, const SqlArgs &args)
{
    SQLite::Statement stmt(_db, sql.toStdString());
    bindAll(stmt, args);
    return stmt.exec();
}

qint64 SqliteExecutor::runInsert(const QString &sql, const SqlArgs &args)
{
    runChanging(sql, args);
    return qint64(_db.getLastInsertRowid());
}

qint64 SqliteExecutor::runUpdate(const QString &sql, const SqlArgs &args) { return runChanging(sql, args); }

qint64 SqliteExecutor::runDelete(const QString &sql, const SqlArgs &args) { return runChanging(sql, args); }

void SqliteExecutor::runCustom(const QString &sql, const SqlArgs &args)
{
    if (args.empty()) {
        _db.exec(sql.toStdString());
        return;
    }
    runChanging(sql, args);
}

void SqliteExecutor::runBatched(const std::vector<BatchStatement> &statements)
{
    // Through SQLite's own API, like the reads: one statement may run with a hundred thousand
    // argument sets, and the wrapper copies every text it binds.
    sqlite3 *h = _db.getHandle();
    for (const BatchStatement &s : statements) {
        const QByteArray text = s.sql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &raw, nullptr); rc != SQLITE_OK)
            throw SQLite::Exception(h, rc);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, &sqlite3_finalize);
        for (const SqlArgs &args : s.argSets) {
            sqlite3_reset(raw);
            sqlite3_clear_bindings(raw);
            bindAllRaw(h, raw, args);
            const int rc = sqlite3_step(raw);
            if (rc == SQLITE_ROW)
                throw SQLite::Exception("exec() does not expect results. Use executeStep.");
            if (rc != SQLITE_DONE)
                throw SQLite::Exception(h, rc);
        }
    }
}

// The three statements of a transaction stay prepared: every transaction runs them, and parsing
// them again each time costs more than running them.
void SqliteExecutor::runKept(sqlite3_stmt *&kept, const char *sql)
{
    sqlite3 *h = _db.getHandle();
    if (!kept) {
        if (const int rc = sqlite3_prepare_v2(h, sql, -1, &kept, nullptr); rc != SQLITE_OK) {
            kept = nullptr;
            throw SQLite::Exception(h, rc);
        }
    }
    const int rc = sqlite3_step(kept);
    sqlite3_reset(kept);
    if (rc != SQLITE_DONE)
        throw SQLite::Exception(h, rc);
}

void SqliteExecutor::beginTransaction() { runKept(_begin, "BEGIN TRANSACTION"); }
void SqliteExecutor::commitTransaction() { runKept(_commit, "COMMIT TRANSACTION"); }
void SqliteExecutor::rollbackTransaction() { runKept(_rollback, "ROLLBACK TRANSACTION"); }

} // namespace korvel
