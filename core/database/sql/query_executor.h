#pragma once
// The executor every statement of the data-access layer runs on. The SQLite connection implements
// it, and a statement interceptor may wrap it: AppDatabase calls whatever executor sits in front.
#include "database/sql/sql_cursor.h"
#include "model/sql_value.h"

#include <QString>
#include <vector>

namespace korvel {

// One statement text of a batch with the argument sets it runs with, in order.
struct BatchStatement {
    QString sql;
    std::vector<SqlArgs> argSets;
};

class QueryExecutor {
public:
    virtual ~QueryExecutor() = default;

    virtual SqlRows runSelect(const QString &sql, const SqlArgs &args) = 0;
    // The same SELECT, each row handed to `visit` as it is read instead of being kept; returns the
    // number of rows. By default over runSelect; the SQLite executor steps the statement itself.
    virtual qint64 runSelectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit)
    {
        const SqlRows rows = runSelect(sql, args);
        for (const SqlRow &row : rows)
            visit(SqlCursor(row));
        return qint64(rows.size());
    }
    // Returns the row id SQLite reports for the last insert.
    virtual qint64 runInsert(const QString &sql, const SqlArgs &args) = 0;
    // Both return the number of changed rows.
    virtual qint64 runUpdate(const QString &sql, const SqlArgs &args) = 0;
    virtual qint64 runDelete(const QString &sql, const SqlArgs &args) = 0;
    // A statement run for its effect only.
    virtual void runCustom(const QString &sql, const SqlArgs &args) = 0;
    // Runs every statement with each of its argument sets, in order; the caller owns the transaction.
    virtual void runBatched(const std::vector<BatchStatement> &statements) = 0;

    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
};

} // namespace korvel
