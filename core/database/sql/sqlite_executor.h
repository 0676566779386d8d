#pragma once
// The executor over one SQLite connection (SQLiteCpp). Only the database layer uses it directly.
#include "database/sql/query_executor.h"

namespace SQLite {
class Database;
}

namespace korvel {

class SqliteExecutor final : public QueryExecutor {
public:
    explicit SqliteExecutor(SQLite::Database &db) : _db(db) {}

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

private:
    qint64 runChanging(const QString &sql, const SqlArgs &args);
    SQLite::Database &_db;
};

} // namespace korvel
