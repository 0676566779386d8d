#include "database/database_connection.h"

#include "database/sql/database_errors.h"
#include "database/database_log_interceptor.h"
#include "database/sql/sqlite_executor.h"
#include "database/sql/sqlite_defaults.h"

#include <QDir>
#include <QFile>
#include "utils/private_files.h"
#include <SQLiteCpp/Database.h>

namespace korvel {

namespace {
DatabaseConnection::InterceptorFactory &factorySlot()
{
    // Every workspace connection gets its own statement interceptor unless told otherwise.
    static DatabaseConnection::InterceptorFactory factory = [](QueryExecutor &inner) -> std::unique_ptr<QueryExecutor> {
        return std::make_unique<DatabaseLogInterceptor>(inner);
    };
    return factory;
}

// The raw executor in front of a connection that has no interceptor.
struct Passthrough final : QueryExecutor {
    explicit Passthrough(QueryExecutor &i) : inner(i) {}
    QueryExecutor &inner;
    SqlRows runSelect(const QString &s, const SqlArgs &a) override { return inner.runSelect(s, a); }
    qint64 runSelectEach(const QString &s, const SqlArgs &a, const SqlRowVisitor &v) override
    {
        return inner.runSelectEach(s, a, v);
    }
    qint64 runInsert(const QString &s, const SqlArgs &a) override { return inner.runInsert(s, a); }
    qint64 runUpdate(const QString &s, const SqlArgs &a) override { return inner.runUpdate(s, a); }
    qint64 runDelete(const QString &s, const SqlArgs &a) override { return inner.runDelete(s, a); }
    void runCustom(const QString &s, const SqlArgs &a) override { inner.runCustom(s, a); }
    void runBatched(const std::vector<BatchStatement> &b) override { inner.runBatched(b); }
    void beginTransaction() override { inner.beginTransaction(); }
    void commitTransaction() override { inner.commitTransaction(); }
    void rollbackTransaction() override { inner.rollbackTransaction(); }
};
} // namespace

DatabaseConnection::DatabaseConnection(QString workspaceFolder, QString fileName, Access access)
    : _folder(std::move(workspaceFolder)), _fileName(std::move(fileName)), _access(access)
{
}

DatabaseConnection::~DatabaseConnection() = default;

QString DatabaseConnection::filePath() const { return QDir(_folder).filePath(_fileName); }

void DatabaseConnection::setInterceptorFactory(InterceptorFactory factory) { factorySlot() = std::move(factory); }

const DatabaseConnection::InterceptorFactory &DatabaseConnection::interceptorFactory() { return factorySlot(); }

QueryExecutor &DatabaseConnection::executor()
{
    if (_closed)
        throw DatabaseStateError("The workspace database was closed and cannot run statements any more.");
    if (_openFailure)
        std::rethrow_exception(_openFailure);
    if (!_db) {
        try {
            open();
        } catch (...) {
            _openFailure = std::current_exception();
            _front.reset();
            _raw.reset();
            _db.reset(); // a refused file is left exactly as it was found
            throw;
        }
    }
    return *_front;
}

sqlite3 *DatabaseConnection::nativeHandle()
{
    executor();
    return _db->getHandle();
}

void DatabaseConnection::open()
{
    installSqliteConnectionDefaults();
    if (_access == Access::readOnly) {
        _db = std::make_unique<SQLite::Database>(filePath().toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        _raw = std::make_unique<SqliteExecutor>(*_db);
        _front = std::make_unique<Passthrough>(*_raw);
        return;
    }
    if (!PrivateFiles::ensureDir(_folder))
        throw DatabaseStateError("Cannot create the workspace folder " + _folder.toStdString());
    // The file is made owner-only before SQLite opens it (SQLite gives its journals the file's
    // permissions), so no other local user can ever read the workspace's records.
    {
        QFile file(filePath());
        if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFiles::filePermissions))
            file.close();
        PrivateFiles::tighten(filePath());
    }
    // All database work runs on the event loop thread, so the connection needs no mutex of its own.
    _db = std::make_unique<SQLite::Database>(filePath().toStdString(),
                                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    _raw = std::make_unique<SqliteExecutor>(*_db);
    // Up to 64 MiB of pages stay in the connection's own cache (SQLite keeps 2 MiB by default), so
    // a reload of a large ledger reads its pages from memory instead of asking the system for each
    // of thousands of them again. Only pages actually read take room.
    _db->exec("PRAGMA cache_size = -65536");
    if (const auto &factory = interceptorFactory())
        _front = factory(*_raw);
    if (_migration)
        _migration(*_raw, *_db);
    if (!_front)
        _front = std::make_unique<Passthrough>(*_raw); // without an interceptor the raw executor serves
}

void DatabaseConnection::close()
{
    _closed = true;
    _front.reset();
    _raw.reset();
    _db.reset();
}

} // namespace korvel
