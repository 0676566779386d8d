/*
 * Builds the Media table's filtered reads on one helper, liveWhere, which adds the live-row test
 * and turns any thrown error into a failed Result. getAllWithLocalPath instead reads every row,
 * deleted ones too, and lets errors throw. markUploaded stores an edited copy through updateOne,
 * and rebaseFilePaths sends all its path changes as one batch of a single statement.
 */
#include "database/dao/media_dao.h"

namespace korvel {

Result<std::vector<MediaModel>> MediaDao::liveWhere(const QString &condition)
{
    return catchToResult([&] {
        // The condition is appended as SQL text after "AND", so callers pass conditions, not
        // values; the only bound argument is the is_deleted value 0.
        return mapAll(_db->select(QStringLiteral("SELECT DISTINCT \"media\".* FROM \"Media\" AS \"media\" "
                                                 "WHERE \"media\".\"is_deleted\" = ? AND ") +
                                      condition,
                                  {qint64(0)}));
    });
}

Result<std::vector<MediaModel>> MediaDao::getAllSyncedMedias()
{
    return liveWhere(QStringLiteral("\"media\".\"url\" IS NOT NULL AND \"media\".\"url\" != ''"));
}

Result<std::vector<MediaModel>> MediaDao::getAllUnsyncedMedias()
{
    return liveWhere(QStringLiteral("\"media\".\"file_path\" IS NOT NULL AND \"media\".\"file_path\" != '' "
                                    "AND (\"media\".\"url\" IS NULL OR \"media\".\"url\" = '')"));
}

Result<std::vector<MediaModel>> MediaDao::getAllImages()
{
    return liveWhere(QStringLiteral("\"media\".\"file_path\" IS NOT NULL AND \"media\".\"file_path\" != ''"));
}

std::vector<MediaModel> MediaDao::getAllWithLocalPath()
{
    return mapAll(_db->select(
        QStringLiteral("SELECT * FROM \"Media\" WHERE \"file_path\" IS NOT NULL AND \"file_path\" != ''")));
}

Result<MediaModel> MediaDao::markUploaded(const QString &hollbexMediaKey, const MediaModel &media, const QString &url)
{
    return catchToResult([&] {
        // The edit is made on a copy; the const media passed in keeps its old url and key.
        const MediaModel copy = media.copyWith([&](MediaModel &m) {
            m.url = url;
            m.hollbexMediaKey = hollbexMediaKey;
        });
        updateOne(copy);
        return copy;
    });
}

void MediaDao::rebaseFilePaths(const std::vector<std::pair<QString, QString>> &pathsByUuid)
{
    // An empty list returns before anything is sent to the database.
    if (pathsByUuid.empty())
        return;
    BatchStatement update{QStringLiteral("UPDATE \"Media\" SET \"file_path\" = ? WHERE \"uuid\" = ?"), {}};
    // Each pair becomes one argument set ordered path then uuid, matching the two placeholders:
    // ("u1", "/a/x.png") runs SET file_path = '/a/x.png' WHERE uuid = 'u1'.
    for (const auto &[uuid, path] : pathsByUuid)
        update.argSets.push_back({path, uuid});
    _db->batch({update});
}

} // namespace korvel
