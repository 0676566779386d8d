#pragma once
// The connection to one workspace database file. It opens itself at its first statement: creates
// the folder and the file, puts the statement interceptor in front of SQLite and runs the
// migration; until then mounting a workspace costs no file access.
#include "database/sql/query_executor.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace SQLite {
class Database;
}
struct sqlite3;

namespace korvel {

class DatabaseConnection {
public:
    // Wraps the raw SQLite executor in the interceptor that every data-access statement passes.
    using InterceptorFactory = std::function<std::unique_ptr<QueryExecutor>(QueryExecutor &inner)>;
    // Runs on the raw connection (never through the interceptor) right after the file opened.
    using Migration = std::function<void(QueryExecutor &raw, SQLite::Database &db)>;

    // A read-only connection opens an existing file as it is: no folder or file is made, no
    // migration runs and no statement is logged (the report server reads on a thread of its own).
    enum class Access { readWrite, readOnly };

    DatabaseConnection(QString workspaceFolder, QString fileName, Access access = Access::readWrite);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;

    QString folder() const { return _folder; }
    QString filePath() const;
    bool isOpen() const { return _db != nullptr; }
    bool isClosed() const { return _closed; }

    void setMigration(Migration migration) { _migration = std::move(migration); }

    // The executor in front of the connection, opening the connection first when needed. Throws the
    // opening's error (now and at every later call) when opening or migrating failed, and a
    // DatabaseStateError once the connection was closed.
    QueryExecutor &executor();

    // The SQLite handle, opening the connection first; for settings the statement API has no word
    // for (limits, an authorizer, a progress handler).
    sqlite3 *nativeHandle();

    // Closes the file. A closed connection is never reopened.
    void close();

    // Nesting depth of AppDatabase::transaction on this connection.
    int transactionDepth = 0;

    // Work that waits for the fate of the open transaction (AppDatabase::whenTransactionEnds).
    struct TransactionOutcomeHook {
        int depth; // the transaction or savepoint level it belongs to
        std::function<void()> onCommit;
        std::function<void()> onRollback;
    };
    std::vector<TransactionOutcomeHook> outcomeHooks;

    // Process-wide: how each newly opened connection builds its interceptor (by default the
    // DatabaseLogInterceptor; an empty factory sends statements straight to SQLite).
    static void setInterceptorFactory(InterceptorFactory factory);
    static const InterceptorFactory &interceptorFactory();

private:
    void open();

    QString _folder;
    QString _fileName;
    Access _access = Access::readWrite;
    std::unique_ptr<SQLite::Database> _db;
    std::unique_ptr<QueryExecutor> _raw;
    std::unique_ptr<QueryExecutor> _front;
    Migration _migration;
    std::exception_ptr _openFailure;
    bool _closed = false;
};

} // namespace korvel
