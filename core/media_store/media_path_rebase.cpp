#include "media_store/media_path_rebase.h"

#include <vector>

#include "media_store/media_paths.h"
#include "database/dao/media_dao.h"
#include "logger/zv_logger.h"

namespace korvel {

int MediaPathRebase::runNow()
{
    try {
        MediaDao dao;
        // Deleted rows included: their copies stay in the folder and a sync may bring them back.
        const std::vector<MediaModel> rows = dao.getAllWithLocalPath();
        if (rows.empty())
            return 0;
        const QString root = MediaPaths::mediaRoot();
        std::vector<std::pair<QString, QString>> paths;
        for (const MediaModel &row : rows) {
            const QString stored = row.filePath.value_or(QString());
            // A path that does not lead into this workspace's images folder is left as it is.
            const auto resolved = MediaPaths::resolve(stored);
            if (resolved && *resolved != stored)
                paths.emplace_back(row.uuid, *resolved);
        }
        if (paths.empty())
            return 0;
        dao.rebaseFilePaths(paths);
        ZvLogger::log(QStringLiteral("MediaPathRebase: re-anchored %1 media path(s)").arg(paths.size()),
                      {{QStringLiteral("root"), root}});
        return int(paths.size());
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
