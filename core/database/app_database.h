#pragma once
// The mounted workspace's database. Only the workspace manager creates, publishes, unpublishes and
// closes one; everything else asks AppDatabase::appDB() afresh for each unit of work and runs its
// statements through the execution API below, which is where the statement interceptor sits.
#include "database/database_connection.h"
#include "model/sql_value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class CheckDetailsEntityTable;
class MediaEntityTable;
class CheckGroupsEntityTable;
class InvoiceDetailsEntityTable;
class InvoiceGroupsEntityTable;
class PrintConfigEntityTable;
class NotificationEntityTable;
class OperationLogEntityTable;

// A table of the schema as the database creates it.
struct SchemaEntity {
    QString name;
    QString createStatement;
};

class AppDatabase {
public:
    static inline const QString databaseFileName = QStringLiteral("KorveleCheck2.db");
    static constexpr int schemaVersion = 1;

    explicit AppDatabase(std::unique_ptr<DatabaseConnection> connection);
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // The connection for the database file of a workspace folder; nothing is opened yet.
    static std::unique_ptr<DatabaseConnection> openConnectionIn(const QString &workspaceFolder);
    // An AppDatabase over openConnectionIn(workspaceFolder).
    static std::shared_ptr<AppDatabase> forWorkspaceFolder(const QString &workspaceFolder);

    // --- process-wide state --------------------------------------------------------------------
    // The mounted database; throws DatabaseStateError when no workspace is mounted.
    static std::shared_ptr<AppDatabase> appDB();
    static bool isMounted();
    // Set and cleared by the workspace manager only, together with the folder that holds the file.
    static void publish(std::shared_ptr<AppDatabase> db, const QString &folder);
    static void unpublish();
    static std::optional<QString> mountedFolder();

    // False only while a database replacement runs; the operation log records nothing meanwhile.
    static bool operationLogAllowed();
    static void setOperationLogAllowed(bool allowed);

    // The mounted workspace's "images" folder; set at every mount, never cleared.
    static std::optional<QString> workspaceMediaDir();
    static void setWorkspaceMediaDir(const QString &dir);

    // Gives the folder of the workspace manager's current workspace, or nothing when it knows none.
    using CurrentWorkspaceFolderHook = std::function<std::optional<QString>()>;
    // Set by the workspace manager when it boots; an empty hook means there is no manager yet.
    static void setCurrentWorkspaceFolderHook(CurrentWorkspaceFolderHook hook);

    // The folder of the mounted database file; with nothing mounted, the manager's current
    // workspace folder (created if missing). Throws when neither is known.
    static QString dbFolderPath();

    // The eight tables in creation order.
    static const std::vector<SchemaEntity> &allSchemaEntities();
    // The indexes the table sync reads by, two for each table: rows changed after a date, and
    // rows never synced (a partial index holding only those). A new file gets them with its
    // tables; a file made before them gets them when it is opened.
    static const QStringList &syncIndexStatements();

    // The table objects (include the table's header to use one).
    CheckDetailsEntityTable checkDetailsEntity() const;
    MediaEntityTable mediaEntity() const;
    CheckGroupsEntityTable checkGroupsEntity() const;
    InvoiceDetailsEntityTable invoiceDetailsEntity() const;
    InvoiceGroupsEntityTable invoiceGroupsEntity() const;
    PrintConfigEntityTable printConfigEntity() const;
    NotificationEntityTable notificationEntity() const;
    OperationLogEntityTable operationLogEntity() const;

    // --- statements (all pass the interceptor) ---------------------------------------------------
    SqlRows select(const QString &sql, const SqlArgs &args = {});
    // The same SELECT with each row handed to `visit` in place (large reads build their records
    // straight from the statement); returns the number of rows. An error thrown by `visit` ends
    // the statement and passes on as a failure of it, so visitors that may fail keep their error
    // and raise it after the statement.
    qint64 selectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit);
    qint64 insert(const QString &sql, const SqlArgs &args = {});   // the new row id
    qint64 update(const QString &sql, const SqlArgs &args = {});   // changed rows
    qint64 remove(const QString &sql, const SqlArgs &args = {});   // removed rows
    void customStatement(const QString &sql, const SqlArgs &args = {});
    // Runs the statements with their argument sets in order, in a transaction of their own unless
    // one is already open: all or nothing.
    void batch(const std::vector<BatchStatement> &statements);

    // Runs fn inside a transaction: committed when fn returns, rolled back when it throws (the error
    // passes on). A nested call becomes a savepoint of the enclosing transaction.
    template <typename Fn>
    decltype(auto) transaction(Fn &&fn);
    bool inTransaction() const { return _connection->transactionDepth > 0; }
    // For side effects outside the database (files) that must share a transaction's fate:
    // onCommit runs once the outermost transaction has committed, onRollback when the transaction
    // or savepoint open now rolls back. Outside a transaction onCommit runs at once. Errors of
    // either are swallowed: the database's outcome stands.
    void whenTransactionEnds(std::function<void()> onCommit, std::function<void()> onRollback);

    // Closes the connection; every later statement fails.
    void close();
    bool isClosed() const { return _connection->isClosed(); }
    const DatabaseConnection &connection() const { return *_connection; }

private:
    void begin();
    void commit();
    void rollback();
    // Applied on the raw connection when it opens: creates the schema in a new file.
    static void migrate(QueryExecutor &raw, SQLite::Database &db);
    static void addMissingSyncIndexes(QueryExecutor &raw, SQLite::Database &db);

    std::unique_ptr<DatabaseConnection> _connection;
};

template <typename Fn>
decltype(auto) AppDatabase::transaction(Fn &&fn)
{
    begin();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Fn>>) {
            fn();
            commit();
        } else {
            decltype(auto) result = fn();
            commit();
            return result;
        }
    } catch (...) {
        rollback();
        throw;
    }
}

} // namespace korvel
