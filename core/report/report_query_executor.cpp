/*
 * Runs SQL sent by report pages against the mounted workspace file, reading only. run first hops
 * to the window's thread to learn the database folder and the raas settings. It then opens a fresh
 * read-only connection and narrows it with limits, configuration switches, an authorizer and a
 * progress handler. The handle is registered so cancel() can interrupt it, and the one statement
 * is prepared, bound and stepped, with each row sized before it is copied into JSON. After that
 * the authorizer is lifted so the DAOs can fill the computed raas columns on the same connection,
 * still within the same budget.
 */
#include "report/report_query_executor.h"

#include "database/app_database.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/invoice_group_dao.h"
#include "database/sql/sqlite_defaults.h"
#include "global/raas_settings.h"
#include "report/report_thread_hop.h"

#include <QFile>
#include <chrono>
#include <cstring>
#include <sqlite3.h>

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Only reading: SELECT, reading columns, plain functions and recursive CTEs. Everything else
// (writes, ATTACH, PRAGMA, transactions, schema changes) is denied at prepare time, and so is
// fts3_tokenizer(), whose one-argument form tells a library address.
int readOnlyAuthorizer(void *, int action, const char *, const char *function, const char *, const char *)
{
    // For SQLITE_FUNCTION the function's name arrives in the fourth argument; the other actions
    // ignore the names.
    switch (action) {
    case SQLITE_FUNCTION:
        return function && sqlite3_stricmp(function, "fts3_tokenizer") == 0 ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

bool onlyWhitespaceOrComments(const char *tail)
{
    // sqlite3_complete-like scan: a second statement is anything but blanks, comments and ';'.
    const char *p = tail;
    // Walks the text after the first statement.
    while (*p) {
        if (*p == ';' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = strstr(p + 2, "*/");
            // An unclosed block comment is taken as running to the end, so nothing after it counts
            // as a statement.
            if (!end)
                return true;
            p = end + 2;
        } else {
            // Any other character starts a second statement. Example: for "SELECT 1; SELECT 2" the
            // tail holds "SELECT 2", so the scan stops here.
            return false;
        }
    }
    return true;
}

// What the window's thread knows for a query: the mounted file and the raas settings.
struct QuerySource {
    QString error; // set when no workspace is mounted
    // The directory of the mounted database file; run opens its own connection on the same file
    // there.
    QString folder;
    RoundType chequeRound = RoundType::none;
    bool plusInterest = true;
    FactorRaasOptions factorOptions;
};

QuerySource readSource()
{
    QuerySource source;
    try {
        const auto db = AppDatabase::appDB(); // throws the mount guard's error without a workspace
        const QString path = db->connection().filePath();
        if (!QFile::exists(path))
            db->select(QStringLiteral("SELECT 1")); // the app opens and migrates the file at first use
        source.folder = db->connection().folder();
        source.chequeRound = RaasSettings::chequeRoundType();
        source.plusInterest = RaasSettings::plusInterest();
        source.factorOptions = RaasSettings::factorOptions();
    } catch (const std::exception &e) {
        source.error = QString::fromUtf8(e.what());
    }
    return source;
}

// The deadline is fixed once per request; cancelled points at the executor's flag, so cancel()
// also ends the budget.
struct Budget {
    Clock::time_point deadline;
    const std::atomic<bool> *cancelled;
    bool expired() const { return cancelled->load() || Clock::now() >= deadline; }
};

// A nonzero return makes SQLite abandon the running call with SQLITE_INTERRUPT.
int stopWhenOverBudget(void *budget) { return static_cast<const Budget *>(budget)->expired() ? 1 : 0; }

void prepareReadOnly(sqlite3 *db, const ReportQueryLimits &limits, const Budget &budget)
{
    // No attached databases at all, and any text or blob longer than maxValueBytes fails with
    // SQLITE_TOOBIG.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
    // These switches narrow what SQL can reach: no extension loading, no tokenizer pointers and an
    // untrusted schema. They do so independently of the authorizer.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The schema is read before the authorizer is in place: read under it, a refused statement
    // reads as a schema error instead of a refusal.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    // Installed only after the schema read above.
    sqlite3_set_authorizer(db, readOnlyAuthorizer, nullptr);
    // Clamped to 0..2000 ms: a 5000 ms budget waits on a lock for at most 2000 ms, and a negative
    // budget does not wait.
    sqlite3_busy_timeout(db, std::max(0, std::min(2000, limits.timeBudgetMs)));
    // Checked every 1000 virtual-machine steps. The budget is a local of run, which outlives every
    // statement on this handle.
    sqlite3_progress_handler(db, 1000, stopWhenOverBudget, const_cast<Budget *>(&budget));
}

std::string overBudgetMessage(const ReportQueryLimits &limits)
{
    return "The query ran longer than " + std::to_string(limits.timeBudgetMs) + " ms and was stopped";
}

// A cell's share of the answer's JSON text.
qint64 jsonCost(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    // Text counts its bytes plus two quotes. A blob byte counts four (up to three digits and a
    // comma), so a 10-byte blob costs 42. Numbers and null count a flat 24.
    case SQLITE_TEXT: return sqlite3_column_bytes(stmt, column) + 2;
    case SQLITE_BLOB: return qint64(sqlite3_column_bytes(stmt, column)) * 4 + 2;
    default: return 24;
    }
}

// The page's values bound to the statement's parameters, in order; when any are given, exactly as
// many as it has.
void bindParams(sqlite3 *db, sqlite3_stmt *stmt, const Json &params)
{
    // Params that are not an array count as none given.
    const int given = params.is_array() ? int(params.size()) : 0;
    if (given == 0)
        return; // SQL text alone: a parameter in it reads as null, as it always has
    const int wanted = sqlite3_bind_parameter_count(stmt);
    // Example: "WHERE id = ? AND kind = ?" with one value is refused, not run with a null.
    if (wanted != given)
        throw ReportQueryRefused("The query takes " + std::to_string(wanted) + " values, " + std::to_string(given) +
                                 " were given");
    for (int i = 0; i < given; ++i) {
        const Json &v = params[std::size_t(i)];
        int rc = SQLITE_OK;
        if (v.is_string()) {
            const std::string &text = v.get_ref<const std::string &>();
            // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy the text, since
            // the JSON owns it.
            rc = sqlite3_bind_text64(stmt, i + 1, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (v.is_boolean()) {
            rc = sqlite3_bind_int(stmt, i + 1, v.get<bool>() ? 1 : 0);
        } else if (v.is_number_integer()) {
            // Integers are tested before other numbers, so 3 binds as an int64 and 2.5 as a
            // double.
            rc = sqlite3_bind_int64(stmt, i + 1, v.get<sqlite3_int64>());
        } else if (v.is_number()) {
            rc = sqlite3_bind_double(stmt, i + 1, v.get<double>());
        } else if (v.is_null()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            // Arrays and objects cannot be bound.
            throw ReportQueryRefused("Value " + std::to_string(i + 1) + " is neither text, number, boolean nor null");
        }
        // Text longer than the length limit set in prepareReadOnly.
        if (rc == SQLITE_TOOBIG)
            throw ReportQueryLimitExceeded(507, "Value " + std::to_string(i + 1) + " is too large");
        if (rc != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
}

std::vector<Json> runReadOnly(sqlite3 *db, const QString &sql, const Json &params, const ReportQueryLimits &limits,
                              const Budget &budget)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // Only the first statement is compiled; tail points just past it.
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), 0, &stmt, &tail);
    // A denied function is reported as a plain error, with the authorizer's wording.
    if (rc == SQLITE_AUTH || std::strncmp(sqlite3_errmsg(db), "not authorized", 14) == 0) {
        sqlite3_finalize(stmt);
        throw ReportQueryRefused("Only reading queries are allowed: " + std::string(sqlite3_errmsg(db)));
    }
    // The progress handler runs during prepare too, so a spent budget or a cancel can end it here.
    if (rc == SQLITE_INTERRUPT) {
        sqlite3_finalize(stmt);
        throw ReportQueryLimitExceeded(503, overBudgetMessage(limits));
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    // Empty or comment-only text prepares successfully to no statement.
    if (!stmt)
        throw ReportQueryRefused("Empty query");
    // From here the statement is finalized on every exit, throws included.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(stmt, sqlite3_finalize);
    if (tail && !onlyWhitespaceOrComments(tail))
        throw ReportQueryRefused("One statement per request");
    // A second check that does not depend on the authorizer.
    if (!sqlite3_stmt_readonly(stmt))
        throw ReportQueryRefused("Only reading queries are allowed");
    // Values are bound only after every check, so a refused statement never receives them.
    bindParams(db, stmt, params);
    std::vector<Json> rows;
    const int columns = sqlite3_column_count(stmt);
    // Starts at 2 for the enclosing brackets of the array.
    qint64 size = 2;
    for (;;) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            break;
        // After the deadline, any non-row result counts as over budget, whatever its code.
        if (step == SQLITE_INTERRUPT || (step != SQLITE_ROW && budget.expired()))
            throw ReportQueryLimitExceeded(503, overBudgetMessage(limits));
        if (step == SQLITE_TOOBIG)
            throw ReportQueryLimitExceeded(507, "A value of the query is larger than " +
                                                    std::to_string(limits.maxValueBytes) + " bytes");
        if (step != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(db));
        // Tested before the row is added: with maxRows 100000, exactly 100000 rows pass and the
        // 100001st fails.
        if (qint64(rows.size()) >= limits.maxRows)
            throw ReportQueryLimitExceeded(507, "The query returned more than " + std::to_string(limits.maxRows) + " rows");
        // Sized before anything is copied, so an oversized blob never becomes an array of numbers.
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(stmt, c);
            // Adds the column name plus 4 for its quotes, the colon and the comma. Example: an
            // integer column "id" adds 24 + 2 + 4 = 30.
            size += jsonCost(stmt, c) + (name ? qint64(std::strlen(name)) : 0) + 4;
        }
        if (size > limits.maxResultBytes)
            throw ReportQueryLimitExceeded(507, "The query's result is larger than " +
                                                    std::to_string(limits.maxResultBytes) + " bytes");
        Json row = Json::object();
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(stmt, c);
            // A later column with the same name overwrites the earlier cell in the row object.
            auto &cell = row[name ? name : ""];
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: cell = sqlite3_column_int64(stmt, c); break;
            case SQLITE_FLOAT: cell = sqlite3_column_double(stmt, c); break;
            case SQLITE_TEXT:
                // The length comes from the byte count, so embedded NUL characters are kept.
                cell = std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), size_t(sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, c));
                Json arr = Json::array();
                const int length = sqlite3_column_bytes(stmt, c);
                // Reserved up front because a blob can run to millions of elements.
                arr.get_ref<Json::array_t &>().reserve(size_t(length));
                for (int i = 0; i < length; ++i)
                    arr.push_back(int(bytes[i]));
                cell = std::move(arr);
                break;
            }
            default: cell = nullptr;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

KorvelReportQueryExecutor::KorvelReportQueryExecutor(ReportQueryLimits limits)
    : _limits(limits), _hop(std::make_unique<ReportThreadHop>())
{
}

KorvelReportQueryExecutor::~KorvelReportQueryExecutor() = default;

void KorvelReportQueryExecutor::cancel()
{
    // The flag is set first, so a request still setting up fails at its own check. The hop then
    // stops waiting and every registered handle is interrupted.
    _cancelled = true;
    _hop->cancel();
    std::lock_guard lock(_runningMutex);
    // The mutex keeps handles from being removed while they are interrupted.
    for (sqlite3 *db : _running)
        sqlite3_interrupt(db);
}

void KorvelReportQueryExecutor::resume()
{
    // Lets new requests run again; queries already interrupted stay failed.
    _cancelled = false;
    _hop->resume();
}

std::vector<Json> KorvelReportQueryExecutor::run(const QString &sql, const Json &params, bool withComputedColumns)
{
    // The budget starts before the hop, so time spent waiting for the window's thread counts
    // against it.
    const Budget budget{Clock::now() + std::chrono::milliseconds(_limits.timeBudgetMs), &_cancelled};
    // readSource runs on the window's thread. An empty result means the hop gave up within the
    // budget or was cancelled.
    const auto source = _hop->call<QuerySource>([](std::function<void(QuerySource)> done) { done(readSource()); },
                                                std::chrono::milliseconds(_limits.timeBudgetMs));
    if (!source)
        throw ReportQueryLimitExceeded(503, "The application did not hand over the workspace in time");
    if (!source->error.isEmpty())
        throw std::runtime_error(source->error.toStdString());

    installSqliteConnectionDefaults();
    auto connection = std::make_unique<DatabaseConnection>(source->folder, AppDatabase::databaseFileName,
                                                           DatabaseConnection::Access::readOnly);
    // A reference is taken before ownership moves into AppDatabase, which the DAOs use for the
    // computed columns.
    DatabaseConnection &opened = *connection;
    auto db = std::make_shared<AppDatabase>(std::move(connection));
    sqlite3 *handle = nullptr;
    try {
        handle = opened.nativeHandle();
    } catch (const std::exception &e) {
        // Opening may fail here, for example when the file cannot be read.
        throw std::runtime_error(std::string("Cannot open the workspace database for reports: ") + e.what());
    }
    prepareReadOnly(handle, _limits, budget);
    {
        std::lock_guard lock(_runningMutex);
        // While registered, cancel() can interrupt this handle from another thread.
        _running.insert(handle);
    }
    // Declared after db, so it is destroyed first and the handle leaves the set before the
    // connection closes.
    struct Unregister {
        KorvelReportQueryExecutor *self;
        sqlite3 *handle;
        ~Unregister()
        {
            std::lock_guard lock(self->_runningMutex);
            self->_running.erase(handle);
        }
    } unregister{this, handle};
    // Tested after registering, so a cancel racing with setup is caught either here or by the
    // interrupt.
    if (_cancelled)
        throw ReportQueryLimitExceeded(503, "The report server is stopping");

    std::vector<Json> rows = runReadOnly(handle, sql, params, _limits, budget);
    // The page's statement is done; the raas figures are read by our own statements, on the same
    // read-only connection and within the same budget.
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    if (withComputedColumns) {
        // Each "_raasCheck" or "_raasInvoice" uuid cell in rows is replaced by that group's
        // figures.
        CheckGroupDao::computedColumnRaasCheck(rows, source->chequeRound, source->plusInterest, db);
        InvoiceGroupDao::computedComlumnRaasInvoice(rows, source->factorOptions, db);
        // A group whose figures were cut short by the budget reads as null: not an answer to give.
        if (budget.expired())
            throw ReportQueryLimitExceeded(503, overBudgetMessage(_limits));
    }
    return rows;
}

std::vector<Json> KorvelReportQueryExecutor::customSelect(const QString &sql, const Json &params)
{
    // The only path that fills computed columns.
    return run(sql, params, true);
}

// Sent through the same checks with no values; any rows are discarded.
void KorvelReportQueryExecutor::customStatement(const QString &sql) { run(sql, Json::array(), false); }

} // namespace korvel
