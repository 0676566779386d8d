/*
 * Rewrites stored media file paths so they point at the current media root. runNow reads every
 * Media row with a nonempty path, asks MediaPaths::resolve for each one's new form and collects
 * only the rows whose path changes. It writes them in one batch update. Any exception is logged
 * and counts as zero rewritten rows, and run just wraps runNow as a coroutine.
 */
#include "_core/media_store/media_path_rebase.h"

#include <vector>

#include "_core/media_store/media_paths.h"
#include "_database/app_database.h"
#include "_zv_shared/logger/zv_logger.h"

namespace korvel {

int MediaPathRebase::runNow()
{
    try {
        auto db = AppDatabase::appDB();
        // Deleted rows included: their copies stay in the folder and may be restored by a sync.
        const SqlRows rows = db->select(
            QStringLiteral("SELECT \"uuid\", \"file_path\" FROM \"Media\" WHERE \"file_path\" IS NOT NULL AND \"file_path\" != ''"));
        // No rows means nothing is written or logged.
        if (rows.empty())
            return 0;
        const QString root = MediaPaths::mediaRoot();
        BatchStatement updates{QStringLiteral("UPDATE \"Media\" SET \"file_path\" = ? WHERE \"uuid\" = ?"), {}};
        for (const SqlRow &row : rows) {
            const QString stored = row.text(u"file_path");
            const auto resolved = MediaPaths::resolve(stored);
            // A path that cannot be resolved, or is already in its resolved form, is left
            // untouched.
            if (!resolved || *resolved == stored)
                continue;
            // No change stamp: a re-anchored path is local, not a change to sync.
            updates.argSets.push_back(SqlArgs{*resolved, row.text(u"uuid")});
        }
        if (updates.argSets.empty())
            return 0;
        // All rewrites go in a single batch call, so the log and the return value count only rows
        // whose path changed.
        db->batch({updates});
        ZvLogger::log(QStringLiteral("MediaPathRebase: re-anchored %1 media path(s)").arg(updates.argSets.size()),
                      {{QStringLiteral("root"), root}});
        return int(updates.argSets.size());
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("MediaPathRebase failed"),
                      {{QStringLiteral("error"), QString::fromUtf8(e.what())}, {QStringLiteral("stack"), QString()}});
        return 0;
    }
}

QCoro::Task<void> MediaPathRebase::run()
{
    runNow();
    co_return;
}

} // namespace korvel
