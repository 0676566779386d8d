/*
 * Wraps the migration API, the drive and the backup extractor for the pages. Each Result method
 * turns exceptions into a failed Result: a MigrationApiException gives its localized message, and
 * any other std::exception goes through FailureModel::fromException. A new MigrationApiService is
 * made per call, so each call uses the backend selected at that moment. Drive calls go through the
 * BackupHandler singleton, which signs in before listing.
 */
#include "migration/api/old_app_migration_repository.h"

#include <functional>

#include "generated/l10n.h"
#include "migration/api/migration_api_exception.h"
#include "migration/api/migration_api_service.h"

namespace korvel {

QCoro::Task<Result<void>> OldAppMigrationRepository::generatePin(QString mobile)
{
    try {
        MigrationApiService service;
        co_await service.generatePin(mobile);
        // An empty Result<void> is the success value.
        co_return Result<void>();
    } catch (const MigrationApiException &e) {
        co_return FailureModel(e.localizedMessage(S::current()));
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<Result<QString>> OldAppMigrationRepository::verifyPin(QString mobile, QString pin)
{
    try {
        MigrationApiService service;
        co_return co_await service.verifyPin(mobile, pin);
    } catch (const MigrationApiException &e) {
        co_return FailureModel(e.localizedMessage(S::current()));
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

Result<LegacyBackupBundle> OldAppMigrationRepository::readBackupFile(const QString &path)
{
    return catchToResult([&] { return LegacyBackupExtractor::extractNow(path); });
}

QCoro::Task<Result<OldAppMigrationRepository::DriveBackups>> OldAppMigrationRepository::loadDriveBackups()
{
    try {
        DriveBackups found;
        found.email = co_await BackupHandler::instance().login();
        const auto list = co_await BackupHandler::instance().listFiles();
        // If the listing yields nothing, backups stays unset. A listed drive with no matching
        // files instead gives an empty vector.
        if (list) {
            std::vector<DriveFileEntry> backups;
            // Keeps only the files whose name is set and contains the old backup marker.
            for (const auto &e : *list)
                if (e.name && e.name->contains(BackupHandler::oldBackupMarker))
                    backups.push_back(e);
            found.backups = std::move(backups);
        }
        co_return found;
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

QCoro::Task<bool> OldAppMigrationRepository::signOutOfDrive()
{
    try {
        // Signing out reports any failure as false, with no message.
        co_return co_await BackupHandler::instance().logout();
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<Result<LegacyBackupBundle>> OldAppMigrationRepository::downloadDriveBackup(QString fileId)
{
    try {
        // An empty std::function is passed, so no download progress is reported.
        const std::function<void(int)> noProgress;
        const QString file = co_await BackupHandler::instance().downloadFileToTemp(fileId, noProgress);
        co_return co_await LegacyBackupExtractor::extract(file);
    } catch (const std::exception &e) {
        co_return FailureModel::fromException(e);
    }
}

} // namespace korvel
