/*
 * Supplies the media list page with local images from the database, plus the remote stat, pending
 * sync and deletions done through the sync repository. The constructor takes injected dependencies
 * or falls back to the app database and the workspace's repository. If that throws, or either is
 * still missing, the failure is stored in _unavailable and every method returns it instead of
 * working. Exceptions are turned into failures, so callers only check the Result.
 */
#include "media_list/media_list_controller.h"

#include "database/app_database.h"
#include "database/dao/media_dao.h"
#include "workspace/workspace_services.h"

namespace korvel {

MediaListController::MediaListController(std::shared_ptr<MediaSyncRepository> repository, std::shared_ptr<AppDatabase> db,
                                         QObject *parent)
    : QObject(parent), _repository(std::move(repository)), _db(std::move(db))
{
    // Any exception from resolving the defaults is captured as a failure and kept as the reason
    // the controller cannot work.
    Result<void> mounted = catchToResult([this] {
        if (!_db)
            _db = AppDatabase::appDB();
        if (!_repository)
            _repository = WorkspaceServices::mediaSyncRepository();
    });
    if (mounted.isFailure())
        _unavailable = mounted.failure();
    else if (!_db || !_repository)
        _unavailable = FailureModel(QStringLiteral("no workspace is mounted"));
}

Result<std::vector<MediaModel>> MediaListController::readImages() const
{
    if (_unavailable)
        return *_unavailable;
    // The database pointer is captured by value, and a DAO is built for each call.
    auto read = catchToResult([db = _db] { return MediaDao(db).getAllImages(); });
    if (read.isFailure())
        return read.failure();
    return std::move(read).value();
}

// The coroutines below keep what they use in locals: the page that owns this controller may go
// while a request is out, and nothing may touch the controller after that.

QCoro::Task<Result<std::optional<MediaStatModel>>> MediaListController::fetchStat()
{
    if (_unavailable)
        co_return *_unavailable;
    auto repository = _repository;
    try {
        co_return co_await repository->fetchMediaStat();
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<Result<MediaSyncReport>> MediaListController::syncPending(MediaSyncRepository::Progress onProgress)
{
    if (_unavailable)
        co_return *_unavailable;
    auto repository = _repository;
    try {
        co_return co_await repository->syncPendingMedia(std::move(onProgress));
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<Result<MediaSyncReport>> MediaListController::deleteImage(MediaModel row)
{
    if (_unavailable)
        co_return *_unavailable;
    auto repository = _repository;
    auto db = _db;
    try {
        std::vector<MediaModel> one;
        one.push_back(row);
        // The local row is deleted only after the remote deletion has returned; if that throws,
        // the row stays in the database and the failure is returned.
        MediaSyncReport report = co_await repository->deleteRemoteCopies(std::move(one));
        MediaDao(db).deleteOne(row);
        co_return report;
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

} // namespace korvel
