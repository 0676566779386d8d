#pragma once
// The executor over one SQLite connection (SQLiteCpp). Only the database layer uses it directly.
#include "database/sql/query_executor.h"

#include <QString>
#include <vector>

namespace SQLite {
class Database;
}
struct sqlite3_stmt;

namespace korvel {

class SqliteExecutor final : public QueryExecutor {
public:
    explicit SqliteExecutor(SQLite::Database &db) : _db(db) {}
    ~SqliteExecutor() override;
    SqliteExecutor(const SqliteExecutor &) = delete;
    SqliteExecutor &operator=(const SqliteExecutor &) = delete;

    SqlRows runSelect(const QString &sql, const SqlArgs &args) override;
    qint64 runSelectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit) override;
    qint64 runInsert(const QString &sql, const SqlArgs &args) override;
    qint64 runUpdate(const QString &sql, const SqlArgs &args) override;
    qint64 runDelete(const QString &sql, const SqlArgs &args) override;
    void runCustom(const QString &sql, const SqlArgs &args) override;
    void runBatched(const std::vector<BatchStatement> &statements) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;

    // Reads kept prepared for their next run, at most this many (the most recently used).
    static constexpr std::size_t preparedReadsKept = 24;
    std::size_t preparedReadCount() const { return _prepared.size(); }

private:
    // A read's statement, prepared or taken from the kept ones, reset and handed back (or
    // finalized) when the lease ends.
    class Lease;
    struct Prepared {
        QString sql;
        sqlite3_stmt *statement = nullptr;
        bool inUse = false;
    };
    sqlite3_stmt *prepareRead(const QString &sql, bool &kept);
    void endRead(sqlite3_stmt *statement, bool kept);

    qint64 runChanging(const QString &sql, const SqlArgs &args);
    void runKept(sqlite3_stmt *&kept, const char *sql);
    SQLite::Database &_db;
    sqlite3_stmt *_begin = nullptr, *_commit = nullptr, *_rollback = nullptr;
    std::vector<Prepared> _prepared; // most recently used last
};

} // namespace korvel
