/*
 * Adapts the backup service calls to the Result type the backup pages read. Each method fetches
 * the API token, builds the service for the currently selected backend, runs one call and turns
 * any thrown std::exception into a failure. Restore and manual backup hand off to
 * ServerBackupRestore and BackupHandler instead, and word their failures through the handler's
 * errorTextForm rather than FailureModel::fromException.
 */
#include "backup/server_backup_repository.h"

#include "backup/backup_handler.h"

namespace korvel {

QCoro::Task<Result<std::vector<BackupFileModel>>> ServerBackupRepository::listFiles()
{
    try {
        const QString token = co_await BackupHandler::apiToken();
        // A new service is built on every call, so a change of the selected backend takes effect
        // at the next request.
        const auto api = BackupApiService::forSelectedBackend();
        co_return co_await api->getBackupFiles(token);
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<Result<std::optional<FileMetadataModel>>> ServerBackupRepository::fetchQuota()
{
    try {
        const QString token = co_await BackupHandler::apiToken();
        const auto api = BackupApiService::forSelectedBackend();
        const BackupListing listing = co_await api->getBackupFilesWithMetadata(token);
        // Only the metadata part of the listing is returned; the file list fetched with it is
        // dropped.
        co_return listing.metadata;
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<Result<void>> ServerBackupRepository::rename(QString fileName, QString newName)
{
    try {
        const QString token = co_await BackupHandler::apiToken();
        const auto api = BackupApiService::forSelectedBackend();
        co_await api->renameBackupFile(token, newName, fileName);
        co_return Result<void>();
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<Result<void>> ServerBackupRepository::remove(QString fileName)
{
    try {
        const QString token = co_await BackupHandler::apiToken();
        const auto api = BackupApiService::forSelectedBackend();
        // The delete call takes a list of names, so a single file is sent as a one-element list.
        QStringList names;
        names << fileName;
        co_await api->deleteBackupFile(token, names);
        co_return Result<void>();
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<Result<RestoreReport>> ServerBackupRepository::restore(QString fileName)
{
    try {
        co_return co_await ServerBackupRestore::restore(fileName);
    } catch (const std::exception &e) {
        co_return FailureModel(BackupHandler::errorTextForm(e));
    }
}

QCoro::Task<Result<void>> ServerBackupRepository::runManualBackup()
{
    try {
        co_await BackupHandler::instance().runManualBackup();
        co_return Result<void>();
    } catch (const std::exception &e) {
        co_return FailureModel(BackupHandler::errorTextForm(e));
    }
}

} // namespace korvel
