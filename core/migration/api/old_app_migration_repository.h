#pragma once
// The older app's data transfer pages' door to the migration API, the Google Drive backups and
// the backup files: each call answers with a Result, whose failure carries the text the pages
// show (the API's refusals in the user's language), and never throws to them.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

#include "backup/backup_handler.h"
#include "migration/utils/legacy_backup_extractor.h"
#include "shared/failure_model.h"

namespace korvel {

class OldAppMigrationRepository {
public:
    // Sends the one-time code to the mobile number.
    static QCoro::Task<Result<void>> generatePin(QString mobile);
    // The transfer's token for the number and the code.
    static QCoro::Task<Result<QString>> verifyPin(QString mobile, QString pin);
    // Unpacks a backup archive of the older app, or takes a database as it is.
    static Result<LegacyBackupBundle> readBackupFile(const QString &path);

    struct DriveBackups {
        std::optional<QString> email;
        // The older app's backups on the drive; none when the drive could not be listed.
        std::optional<std::vector<DriveFileEntry>> backups;
    };
    // Signs in to Google Drive and lists the older app's backups there.
    static QCoro::Task<Result<DriveBackups>> loadDriveBackups();
    // Signs out of Google Drive; true when it worked.
    static QCoro::Task<bool> signOutOfDrive();
    // Downloads one drive backup and unpacks it.
    static QCoro::Task<Result<LegacyBackupBundle>> downloadDriveBackup(QString fileId);
};

} // namespace korvel
