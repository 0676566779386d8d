#include "report/report_query_executor.h"

#include "database/app_database.h"
#include "database/dao/check_group_dao.h"
#include "global/raas_settings.h"
#include "database/dao/invoice_group_dao.h"
#include "database/sql/database_errors.h"

#include <QFile>
#include <sqlite3.h>

namespace korvel {

namespace {

// Only reading: SELECT, reading columns, plain functions and recursive CTEs. Everything else
// (writes, ATTACH, PRAGMA, transactions, schema changes) is denied at prepare time.
int readOnlyAuthorizer(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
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
    while (*p) {
        if (*p == ';' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = strstr(p + 2, "*/");
            if (!end)
                return true;
            p = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

KorvelReportQueryExecutor::~KorvelReportQueryExecutor() { closeConnection(); }

void KorvelReportQueryExecutor::closeConnection()
{
    if (_db)
        sqlite3_close_v2(_db);
    _db = nullptr;
    _path.clear();
}

sqlite3 *KorvelReportQueryExecutor::connection()
{
    const auto db = AppDatabase::appDB(); // throws the mount guard's error without a workspace
    const QString path = db->connection().filePath();
    if (_db && _path == path)
        return _db;
    closeConnection();
    if (!QFile::exists(path))
        db->select(QStringLiteral("SELECT 1")); // the app opens and migrates the file at first use
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        if (handle)
            sqlite3_close_v2(handle);
        throw std::runtime_error(("Cannot open the workspace database for reports: " + message).toStdString());
    }
    sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_set_authorizer(handle, readOnlyAuthorizer, nullptr);
    sqlite3_busy_timeout(handle, 2000);
    _db = handle;
    _path = path;
    return _db;
}

std::vector<nlohmann::ordered_json> KorvelReportQueryExecutor::runReadOnly(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), 0, &stmt, &tail);
    if (rc == SQLITE_AUTH) {
        sqlite3_finalize(stmt);
        throw ReportQueryRefused("Only reading queries are allowed: " + std::string(sqlite3_errmsg(db)));
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    if (!stmt)
        throw ReportQueryRefused("Empty query");
    if (tail && !onlyWhitespaceOrComments(tail)) {
        sqlite3_finalize(stmt);
        throw ReportQueryRefused("One statement per request");
    }
    if (!sqlite3_stmt_readonly(stmt)) {
        sqlite3_finalize(stmt);
        throw ReportQueryRefused("Only reading queries are allowed");
    }
    std::vector<nlohmann::ordered_json> rows;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            throw std::runtime_error(message);
        }
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(stmt, c);
            auto &cell = row[name ? name : ""];
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: cell = sqlite3_column_int64(stmt, c); break;
            case SQLITE_FLOAT: cell = sqlite3_column_double(stmt, c); break;
            case SQLITE_TEXT:
                cell = std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), size_t(sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, c));
                nlohmann::ordered_json arr = nlohmann::ordered_json::array();
                for (int i = 0; i < sqlite3_column_bytes(stmt, c); ++i)
                    arr.push_back(int(bytes[i]));
                cell = std::move(arr);
                break;
            }
            default: cell = nullptr;
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::vector<nlohmann::ordered_json> KorvelReportQueryExecutor::customSelect(const QString &sql)
{
    std::vector<nlohmann::ordered_json> rows = runReadOnly(connection(), sql);
    CheckGroupDao::computedColumnRaasCheck(rows, RaasSettings::chequeRoundType(), RaasSettings::plusInterest());
    InvoiceGroupDao::computedComlumnRaasInvoice(rows, RaasSettings::factorOptions());
    return rows;
}

void KorvelReportQueryExecutor::customStatement(const QString &sql) { runReadOnly(connection(), sql); }

} // namespace korvel
