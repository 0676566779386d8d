/*
 * Counts the rows of four tables of the older app's database for display. It works only on a
 * private copy, opened through a read-only immutable URI with defensive settings. One progress
 * budget is shared across the four counts, so a crafted schema cannot run unbounded. Any failure
 * yields fewer counts or the empty summary rather than an error.
 */
#include "migration/utils/legacy_database_summary.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

#include "migration/utils/legacy_migration_files.h"

namespace korvel {

namespace {

// SQLite's virtual machine steps allowed for the four counts together; a real database of 20 MiB
// needs a small fraction of this, a crafted schema (views over recursive queries) is stopped.
constexpr int progressEvery = 1000;
constexpr int maxProgressCalls = 200000;

struct Budget {
    int calls = 0;
};

// SQLite calls this every progressEvery virtual-machine steps, and a nonzero return interrupts the
// running statement. The four counts together therefore get about 200,000 × 1,000 steps.
int onProgress(void *data)
{
    auto *budget = static_cast<Budget *>(data);
    return ++budget->calls > maxProgressCalls ? 1 : 0;
}

std::optional<qint64> countRows(sqlite3 *db, const char *table)
{
    const QByteArray sql = QByteArray("SELECT COUNT(*) AS c FROM ") + table;
    sqlite3_stmt *stmt = nullptr;
    // A missing table or an unreadable schema fails here; finalizing a null statement is a no-op.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    std::optional<qint64> count;
    // An interrupted or failing step returns no row, so that table is left without a count.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return count;
}

} // namespace

LegacyDatabaseSummary LegacyDatabaseSummary::readNow(const QString &path)
{
    LegacyDatabaseSummary summary;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > LegacyMigrationFiles::maxDatabaseBytes)
        return summary;
    QString copy;
    try {
        // A private copy: the user's file is never opened by SQLite, so nothing (journal, WAL
        // recovery) can be written next to it.
        copy = LegacyMigrationFiles::pathOf(QStringLiteral("legacy_summary.db"));
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            return summary;
        summary.modifiedAt = info.lastModified();

        // immutable=1 tells SQLite the file cannot change, so it takes no locks and does not look
        // for a journal to recover.
        const QByteArray uri = QUrl::fromLocalFile(copy).toEncoded() + "?immutable=1";
        sqlite3 *db = nullptr;
        const int opened = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (opened == SQLITE_OK) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
            // Views and triggers are disabled so a COUNT(*) cannot run code stored in the schema.
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
            sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000000);
            sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
            sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
            Budget budget;
            sqlite3_progress_handler(db, progressEvery, onProgress, &budget);
            summary.chequeGroupCount = countRows(db, "T_Checks");
            summary.chequeCount = countRows(db, "T_Checks_Details");
            summary.invoiceGroupCount = countRows(db, "T_Invoices");
            summary.invoiceCount = countRows(db, "T_Invoices_Details");
        }
        // This sits outside the if because sqlite3_open_v2 can hand back a handle even when it
        // fails; closing a null handle is harmless.
        sqlite3_close(db);
    } catch (...) {
        // pathOf throws when the work folder cannot be made. copy is still empty then, so nothing
        // is removed below.
        summary = LegacyDatabaseSummary();
    }
    if (!copy.isEmpty())
        QFile::remove(copy);
    return summary;
}

QCoro::Task<LegacyDatabaseSummary> LegacyDatabaseSummary::read(QString path)
{
    co_return readNow(path);
}

} // namespace korvel
