#pragma once
// Restoring the mounted workspace from one of the server's backup archives: the archive is
// downloaded into a private temporary folder, handed to the safe database replacement (checked
// before the swap, the old database kept until the new one is mounted and read), the workspace's
// sync and media services are rebuilt, and the images of the restored rows are downloaded again.
// Images the archive does not carry stay as they were; an image that cannot be downloaded
// afterwards is reported as a warning, since the database is already restored by then.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "backup/backup_api_service.h"

namespace korvel {

struct RestoreReport {
    int imagesDownloaded = 0;
    // One line per image that could not be fetched ("<file>: <reason>").
    QStringList imageWarnings;
    // The media rows could not be read, so no image was fetched.
    bool imagesSkipped = false;
};

class ServerBackupRestore {
public:
    // Downloads and restores the archive of that name. Throws (text "Exception: ...") when the
    // download or the replacement fails; a replaced database stays replaced if a later step
    // fails.
    static QCoro::Task<RestoreReport> restore(QString fileName, BackupApiLimits limits = {});

    // Fetches the images of the live media rows with an address and a file path into the
    // mounted workspace's images folder, all at once. Never throws.
    static QCoro::Task<RestoreReport> downloadRestoredImages(BackupApiService &api);
};

} // namespace korvel
