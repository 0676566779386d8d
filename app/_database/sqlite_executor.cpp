/*
 * Runs SQL through a SQLiteCpp database. Each SqlValue argument is bound by position according to
 * its variant type, and each result cell is read back into an SqlValue by its storage type.
 * Inserts report the last rowid, and updates and deletes report the changed-row count.
 * Transactions are plain statements, so a caller must pair each begin with a commit or a rollback.
 */
#include "_database/sqlite_executor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace korvel {

namespace {

void bindAll(SQLite::Statement &stmt, const SqlArgs &args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        // SQLite parameters are numbered from 1, so args[0] binds to ?1.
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

SqlValue cellOf(const SQLite::Column &c)
{
    if (c.isInteger())
        return qint64(c.getInt64());
    if (c.isFloat())
        return c.getDouble();
    // The text length is taken from getBytes() and converted as UTF-8.
    if (c.isText())
        return QString::fromUtf8(c.getText(), c.getBytes());
    if (c.isBlob())
        return QByteArray(static_cast<const char *>(c.getBlob()), c.getBytes());
    return std::monostate{};
}

} // namespace

SqlRows SqliteExecutor::runSelect(const QString &sql, const SqlArgs &args)
{
    SQLite::Statement stmt(_db, sql.toStdString());
    bindAll(stmt, args);
    SqlRows rows;
    std::shared_ptr<QStringList> names;
    while (stmt.executeStep()) {
        const int n = stmt.getColumnCount();
        // Column names are built once, at the first row, and every row shares that same list. A
        // query with no rows returns an empty result and builds no names.
        if (!names) {
            auto list = std::make_shared<QStringList>();
            for (int i = 0; i < n; ++i)
                list->append(QString::fromUtf8(stmt.getColumnName(i)));
            names = std::move(list);
        }
        std::vector<SqlValue> values;
        values.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            values.push_back(cellOf(stmt.getColumn(i)));
        rows.emplace_back(names, std::move(values));
    }
    return rows;
}

qint64 SqliteExecutor::runChanging(const QString &sql, const SqlArgs &args)
{
    SQLite::Statement stmt(_db, sql.toStdString());
    bindAll(stmt, args);
    // exec() returns the number of rows the statement changed.
    return stmt.exec();
}

qint64 SqliteExecutor::runInsert(const QString &sql, const SqlArgs &args)
{
    runChanging(sql, args);
    // The rowid of the most recent insert on this connection.
    return qint64(_db.getLastInsertRowid());
}

qint64 SqliteExecutor::runUpdate(const QString &sql, const SqlArgs &args) { return runChanging(sql, args); }

qint64 SqliteExecutor::runDelete(const QString &sql, const SqlArgs &args) { return runChanging(sql, args); }

void SqliteExecutor::runCustom(const QString &sql, const SqlArgs &args)
{
    // Without arguments, the text is executed directly by the database; with arguments, it runs as
    // one prepared statement.
    if (args.empty()) {
        _db.exec(sql.toStdString());
        return;
    }
    runChanging(sql, args);
}

void SqliteExecutor::runBatched(const std::vector<BatchStatement> &statements)
{
    for (const BatchStatement &s : statements) {
        SQLite::Statement stmt(_db, s.sql.toStdString());
        for (const SqlArgs &args : s.argSets) {
            // Each statement is prepared once and reused for all its argument sets. Reset and
            // clearBindings run before every set, so a shorter set leaves no value from the
            // previous one bound.
            stmt.reset();
            stmt.clearBindings();
            bindAll(stmt, args);
            stmt.exec();
        }
    }
}

void SqliteExecutor::beginTransaction() { _db.exec("BEGIN TRANSACTION"); }
void SqliteExecutor::commitTransaction() { _db.exec("COMMIT TRANSACTION"); }
void SqliteExecutor::rollbackTransaction() { _db.exec("ROLLBACK TRANSACTION"); }

} // namespace korvel
