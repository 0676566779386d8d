/*
 * Owns one SQLite workspace database through its connection. It covers the migration that creates
 * the eight tables and their sync indexes, and the process-wide mount that makes one database the
 * current one. Its plain statements report each write to DatabaseChangeNotifier, and begin, commit
 * and rollback build nested transactions from savepoints. Those three share the connection's
 * transactionDepth and outcomeHooks, so every begin must be matched by exactly one commit or
 * rollback. Hooks given to whenTransactionEnds run only once their work is finally committed or
 * undone.
 */
#include "database/app_database.h"
#include "database/database_change_notifier.h"

#include "database/sql/database_errors.h"
#include "utils/private_files.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/invoice_details_entity_table.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "database/tables/media_entity_table.h"
#include "database/tables/notification_entity_table.h"
#include "database/tables/operation_log_entity_table.h"
#include "database/tables/print_config_entity_table.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace korvel {

namespace {

// Process-wide mount state, reached only through mount(). publish and unpublish set and clear db
// and folder together, and currentFolder is the fallback dbFolderPath asks when no folder is
// mounted.
struct MountState {
    std::shared_ptr<AppDatabase> db;
    std::optional<QString> folder;
    bool operationLogAllowed = true;
    std::optional<QString> mediaDir;
    AppDatabase::CurrentWorkspaceFolderHook currentFolder;
};

MountState &mount()
{
    static MountState state;
    return state;
}

template <typename Table>
SchemaEntity schemaEntityOf()
{
    // Pairs a table's stored name with its CREATE statement. The index names and the existence
    // checks are built from the same name.
    return {Table::actualTableName(), Table::createTableStatement()};
}

} // namespace

AppDatabase::AppDatabase(std::unique_ptr<DatabaseConnection> connection) : _connection(std::move(connection))
{
    _connection->setMigration(&AppDatabase::migrate);
}

AppDatabase::~AppDatabase() = default;

std::unique_ptr<DatabaseConnection> AppDatabase::openConnectionIn(const QString &workspaceFolder)
{
    return std::make_unique<DatabaseConnection>(workspaceFolder, databaseFileName);
}

std::shared_ptr<AppDatabase> AppDatabase::forWorkspaceFolder(const QString &workspaceFolder)
{
    return std::make_shared<AppDatabase>(openConnectionIn(workspaceFolder));
}

const std::vector<SchemaEntity> &AppDatabase::allSchemaEntities()
{
    // Built once. migrate creates the tables in this order, and syncIndexStatements follows the
    // same order.
    static const std::vector<SchemaEntity> entities{
        schemaEntityOf<CheckDetailsEntityTable>(),   schemaEntityOf<MediaEntityTable>(),
        schemaEntityOf<CheckGroupsEntityTable>(),    schemaEntityOf<InvoiceDetailsEntityTable>(),
        schemaEntityOf<InvoiceGroupsEntityTable>(),  schemaEntityOf<PrintConfigEntityTable>(),
        schemaEntityOf<NotificationEntityTable>(),   schemaEntityOf<OperationLogEntityTable>(),
    };
    return entities;
}

CheckDetailsEntityTable AppDatabase::checkDetailsEntity() const { return {}; }
MediaEntityTable AppDatabase::mediaEntity() const { return {}; }
CheckGroupsEntityTable AppDatabase::checkGroupsEntity() const { return {}; }
InvoiceDetailsEntityTable AppDatabase::invoiceDetailsEntity() const { return {}; }
InvoiceGroupsEntityTable AppDatabase::invoiceGroupsEntity() const { return {}; }
PrintConfigEntityTable AppDatabase::printConfigEntity() const { return {}; }
NotificationEntityTable AppDatabase::notificationEntity() const { return {}; }
OperationLogEntityTable AppDatabase::operationLogEntity() const { return {}; }

namespace {
QStringList syncIndexStatementsOf(const QString &table)
{
    // Two indexes per table: one on changed_at, and a partial one covering only rows whose
    // sync_ver is 0 or below. Their names are the table name plus _changed_at or _unsynced, which
    // addMissingSyncIndexes looks for.
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_changed_at\" ON \"%1\" (\"changed_at\")").arg(table),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_unsynced\" ON \"%1\" (\"sync_ver\") WHERE \"sync_ver\" <= 0").arg(table)};
}
} // namespace

const QStringList &AppDatabase::syncIndexStatements()
{
    // Sixteen statements, two for each of the eight tables, computed on first call.
    static const QStringList statements = [] {
        QStringList out;
        for (const SchemaEntity &entity : allSchemaEntities())
            out << syncIndexStatementsOf(entity.name);
        return out;
    }();
    return statements;
}

void AppDatabase::addMissingSyncIndexes(QueryExecutor &raw, SQLite::Database &db)
{
    QSet<QString> present;
    // Table and index names share one set; both a table's presence and its two index names are
    // looked up in it.
    SQLite::Statement objects(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'index')");
    while (objects.executeStep())
        present.insert(QString::fromStdString(objects.getColumn(0).getString()));
    QStringList missing;
    // Only tables that exist get indexes. A table missing either index gets both statements, and
    // IF NOT EXISTS makes the one already present a no-op.
    for (const SchemaEntity &entity : allSchemaEntities())
        if (present.contains(entity.name)
            && (!present.contains(entity.name + QStringLiteral("_changed_at")) || !present.contains(entity.name + QStringLiteral("_unsynced"))))
            missing << syncIndexStatementsOf(entity.name);
    if (missing.isEmpty())
        return;
    // Only lookups get faster with them: a file that cannot take them now opens without them.
    try {
        // All missing indexes land together or not at all: an error rolls back and is rethrown to
        // the outer catch, which drops any std::exception.
        raw.beginTransaction();
        try {
            for (const QString &statement : std::as_const(missing))
                raw.runCustom(statement, {});
            raw.commitTransaction();
        } catch (...) {
            raw.rollbackTransaction();
            throw;
        }
    } catch (const std::exception &) {
    }
}

void AppDatabase::migrate(QueryExecutor &raw, SQLite::Database &db)
{
    // user_version is 0 in a fresh file; this build stamps schemaVersion there.
    const int stored = db.execAndGet("PRAGMA user_version").getInt();
    // A file already at this version only gains any sync index it lacks.
    if (stored == schemaVersion) {
        addMissingSyncIndexes(raw, db);
        return;
    }
    if (stored != 0) {
        // A newer schema (or a damaged header): stamping it back would make this version write
        // rows the newer one does not expect, so the file is refused and left untouched.
        throw DatabaseStateError(
            QStringLiteral("The workspace database %1 has schema version %2, but this version of the application "
                           "only reads schema version %3. It was written by a newer version and is left unchanged.")
                .arg(QString::fromStdString(db.getFilename()))
                .arg(stored)
                .arg(schemaVersion)
                .toStdString());
    }
    // A new file: the eight tables and the version in one transaction, so a failure leaves no
    // half-made schema behind.
    raw.beginTransaction();
    try {
        // Tables first, then their indexes, then the version stamp, so a file carries
        // schemaVersion only once everything it promises exists.
        for (const SchemaEntity &entity : allSchemaEntities())
            raw.runCustom(entity.createStatement, {});
        for (const QString &statement : syncIndexStatements())
            raw.runCustom(statement, {});
        raw.runCustom(QStringLiteral("PRAGMA user_version = %1;").arg(schemaVersion), {});
        raw.commitTransaction();
    } catch (...) {
        // A failed rollback is ignored so that the original error is the one rethrown.
        try {
            raw.rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

// --- process-wide state -------------------------------------------------------------------------

std::shared_ptr<AppDatabase> AppDatabase::appDB()
{
    // Throws DatabaseStateError when nothing is mounted. The result is a shared pointer, so a
    // caller holding it keeps that database alive across an unpublish.
    if (!mount().db)
        throw DatabaseStateError("AppDatabase.appDB read before a workspace was mounted. "
                                 "WorkspaceManager.bootstrap() must complete before any database access.");
    return mount().db;
}

bool AppDatabase::isMounted() { return mount().db != nullptr; }

void AppDatabase::publish(std::shared_ptr<AppDatabase> db, const QString &folder)
{
    // db and folder only ever change together here, so appDB and mountedFolder describe the same
    // workspace.
    mount().db = std::move(db);
    mount().folder = folder;
}

void AppDatabase::unpublish()
{
    mount().db.reset();
    mount().folder.reset();
}

std::optional<QString> AppDatabase::mountedFolder() { return mount().folder; }

bool AppDatabase::operationLogAllowed() { return mount().operationLogAllowed; }
void AppDatabase::setOperationLogAllowed(bool allowed) { mount().operationLogAllowed = allowed; }

std::optional<QString> AppDatabase::workspaceMediaDir() { return mount().mediaDir; }
void AppDatabase::setWorkspaceMediaDir(const QString &dir) { mount().mediaDir = dir; }

void AppDatabase::setCurrentWorkspaceFolderHook(CurrentWorkspaceFolderHook hook)
{
    mount().currentFolder = std::move(hook);
}

QString AppDatabase::dbFolderPath()
{
    // A mounted folder wins. Otherwise the hook names the folder, which passes through
    // PrivateFiles::ensureDir before it is returned. A missing hook throws, and so does a hook
    // that returns none.
    if (mount().folder)
        return *mount().folder;
    if (!mount().currentFolder)
        throw DatabaseStateError("WorkspaceManager used before WorkspaceManager.bootstrapApp().");
    if (const auto folder = mount().currentFolder()) {
        PrivateFiles::ensureDir(*folder);
        return *folder;
    }
    throw DatabaseStateError("dbFolderPath() called before a workspace was mounted.");
}

// --- statements ---------------------------------------------------------------------------------

SqlRows AppDatabase::select(const QString &sql, const SqlArgs &args)
{
    return _connection->executor().runSelect(sql, args);
}

qint64 AppDatabase::selectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit)
{
    return _connection->executor().runSelectEach(sql, args, visit);
}

qint64 AppDatabase::insert(const QString &sql, const SqlArgs &args)
{
    const qint64 result = _connection->executor().runInsert(sql, args);
    // The notice follows the statement, so a statement that throws sends none. Selects and
    // customStatement send no notice at all.
    DatabaseChangeNotifier::notifyWrite(this);
    return result;
}

qint64 AppDatabase::update(const QString &sql, const SqlArgs &args)
{
    const qint64 result = _connection->executor().runUpdate(sql, args);
    DatabaseChangeNotifier::notifyWrite(this);
    return result;
}

qint64 AppDatabase::remove(const QString &sql, const SqlArgs &args)
{
    const qint64 result = _connection->executor().runDelete(sql, args);
    DatabaseChangeNotifier::notifyWrite(this);
    return result;
}

void AppDatabase::customStatement(const QString &sql, const SqlArgs &args)
{
    _connection->executor().runCustom(sql, args);
}

void AppDatabase::batch(const std::vector<BatchStatement> &statements)
{
    // The whole batch runs inside one transaction call and sends a single notice after it returns.
    transaction([&] { _connection->executor().runBatched(statements); });
    DatabaseChangeNotifier::notifyWrite(this);
}

void AppDatabase::begin()
{
    QueryExecutor &ex = _connection->executor();
    // Depth 0 opens a real transaction; deeper levels make a savepoint named after the current
    // depth. For example, the second begin creates korvel_sp1 and leaves depth at 2.
    const int depth = _connection->transactionDepth;
    if (depth == 0)
        ex.beginTransaction();
    else
        ex.runCustom(QStringLiteral("SAVEPOINT korvel_sp%1").arg(depth), {});
    _connection->transactionDepth = depth + 1;
}

namespace {
void runQuietly(const std::function<void()> &fn)
{
    if (!fn)
        return;
    try {
        fn();
    } catch (...) {
    }
}
} // namespace

void AppDatabase::whenTransactionEnds(std::function<void()> onCommit, std::function<void()> onRollback)
{
    // Outside any transaction the commit hook runs at once and the rollback hook is dropped.
    // Inside one, both are kept with the current depth.
    if (_connection->transactionDepth == 0) {
        runQuietly(onCommit);
        return;
    }
    _connection->outcomeHooks.push_back({_connection->transactionDepth, std::move(onCommit), std::move(onRollback)});
}

void AppDatabase::commit()
{
    QueryExecutor &ex = _connection->executor();
    // depth is the level being closed, matching the name begin gave it: closing depth 2 releases
    // korvel_sp1.
    const int depth = _connection->transactionDepth - 1;
    if (depth == 0)
        ex.commitTransaction();
    else
        ex.runCustom(QStringLiteral("RELEASE SAVEPOINT korvel_sp%1").arg(depth), {});
    _connection->transactionDepth = depth;
    auto &hooks = _connection->outcomeHooks;
    if (depth == 0) {
        // The list is moved out and cleared before any hook runs, so a hook that registers another
        // one adds it to a fresh list, not to the one being walked.
        const auto committed = std::move(hooks);
        hooks.clear();
        for (const auto &hook : committed)
            runQuietly(hook.onCommit);
    } else {
        // A released savepoint's work now belongs to the enclosing level and shares its fate.
        for (auto &hook : hooks)
            hook.depth = std::min(hook.depth, depth);
    }
}

void AppDatabase::rollback()
{
    const int depth = _connection->transactionDepth - 1;
    // The depth drops before the statement runs, so the counter stays matched to begin even when
    // the rollback statement throws.
    _connection->transactionDepth = depth;
    try {
        QueryExecutor &ex = _connection->executor();
        if (depth == 0) {
            ex.rollbackTransaction();
        } else {
            // ROLLBACK TO leaves the savepoint open in SQLite, so it is then released to pop that
            // level.
            ex.runCustom(QStringLiteral("ROLLBACK TO SAVEPOINT korvel_sp%1").arg(depth), {});
            ex.runCustom(QStringLiteral("RELEASE SAVEPOINT korvel_sp%1").arg(depth), {});
        }
    } catch (...) {
        // The error that caused the rollback is the one the caller must see.
    }
    auto &hooks = _connection->outcomeHooks;
    std::vector<DatabaseConnection::TransactionOutcomeHook> undone;
    // Every hook registered deeper than the level now current is removed, and its rollback hook is
    // collected to run.
    for (auto it = hooks.begin(); it != hooks.end();) {
        if (it->depth > depth) {
            undone.push_back(std::move(*it));
            it = hooks.erase(it);
        } else {
            ++it;
        }
    }
    // Reverse registration order, so later work is undone before earlier work.
    for (auto it = undone.rbegin(); it != undone.rend(); ++it)
        runQuietly(it->onRollback);
}

void AppDatabase::close()
{
    _connection->close();
}

} // namespace korvel
