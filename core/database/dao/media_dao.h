#pragma once
// Queries and updates of the "Media" table besides the generic ones.
#include "database/dao/base_dao.h"
#include "database/tables/media_entity_table.h"
#include "shared/failure_model.h"

#include <utility>
#include <vector>

namespace korvel {

class MediaDao : public BaseDao<MediaEntityTable> {
public:
    using BaseDao::BaseDao;

    // Live rows with a URL (not NULL, not ''), i.e. uploaded.
    Result<std::vector<MediaModel>> getAllSyncedMedias();
    // Live rows with a local path and no URL.
    Result<std::vector<MediaModel>> getAllUnsyncedMedias();
    // Live rows with a local path.
    Result<std::vector<MediaModel>> getAllImages();
    // Every row with a local path, deleted ones included; throws on failure.
    std::vector<MediaModel> getAllWithLocalPath();

    // Stores the row with the server's key and URL (a replacement with a fresh stamp) and returns
    // the copy as given, with its earlier changedAt.
    Result<MediaModel> markUploaded(const QString &hollbexMediaKey, const MediaModel &media, const QString &url);

    // Sets file_path of each listed row (uuid, new path) in one transaction, without stamping
    // changed_at: a re-anchored path is local and never a pending change. Throws on failure.
    void rebaseFilePaths(const std::vector<std::pair<QString, QString>> &pathsByUuid);

private:
    Result<std::vector<MediaModel>> liveWhere(const QString &condition);
};

} // namespace korvel
