#pragma once
// The work behind the images list: the attached images of the mounted workspace, the account's
// media quota, the upload of the images still waiting and the delete of one image with its
// server copy. Every answer is a Result; nothing here throws to the page.
#include <QObject>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "model/records/media_model.h"
#include "shared/failure_model.h"
#include "sync/media_sync_repository.h"

namespace korvel {

class AppDatabase;

class MediaListController : public QObject {
    Q_OBJECT
public:
    // The repository and database of the mounted workspace unless given. Without a mounted
    // workspace the controller is unavailable and says why.
    explicit MediaListController(std::shared_ptr<MediaSyncRepository> repository = {}, std::shared_ptr<AppDatabase> db = {},
                                 QObject *parent = nullptr);

    bool isAvailable() const { return !_unavailable.has_value(); }
    // Why nothing can be read; none when available.
    const std::optional<FailureModel> &unavailable() const { return _unavailable; }

    // The live images with a file path, in the database's order.
    Result<std::vector<MediaModel>> readImages() const;
    // The account's quota (none when the backend has none to give).
    QCoro::Task<Result<std::optional<MediaStatModel>>> fetchStat();
    // One upload pass over the images still waiting.
    QCoro::Task<Result<MediaSyncReport>> syncPending(MediaSyncRepository::Progress onProgress);
    // Deletes the server copy of the row (when it has one), then soft-deletes the row as it was
    // loaded; the report tells whether the server copy could not be deleted.
    QCoro::Task<Result<MediaSyncReport>> deleteImage(MediaModel row);

private:
    std::shared_ptr<MediaSyncRepository> _repository;
    std::shared_ptr<AppDatabase> _db;
    std::optional<FailureModel> _unavailable;
};

} // namespace korvel
