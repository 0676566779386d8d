#pragma once
// Replacing the mounted workspace's database and images from a backup archive. The archive is
// unpacked and its database checked off the event loop while the workspace stays mounted and
// untouched; then, as one operation of the workspace manager's queue, the workspace is taken
// offline, the checked files are swapped in with the old ones kept aside, and the same workspace
// is mounted again and read. If the new files cannot be mounted or read, the old ones go back.
#include <QString>
#include <QCoro/QCoroTask>

#include "workspace/backup_archive.h"

namespace korvel {

// The checked files waiting beside the workspace's own, ready to be renamed over them.
struct PreparedRestore {
    QString folder;           // the workspace folder
    QString incomingDatabase; // "KorveleCheck2.db.restoring" in that folder
    QString incomingImages;   // "images.restoring" in that folder, empty when the archive has no images
};

class DatabaseReplacement {
public:
    // Fails (std::runtime_error, text "Exception: <reason>") when the archive is missing, is not
    // a readable archive, is over the caps, holds no ".db" file, holds a database this program
    // cannot mount, or a file step fails; the workspace's files then stay as they were and it is
    // mounted again. The operation log records nothing while the workspace is offline. The
    // staging folder made under stagingDir is removed whatever happens.
    static QCoro::Task<void> replaceDatabaseFile(QString archivePath, QString stagingDir,
                                                 BackupArchiveLimits limits = {});

    // Run at every mount before the images folder is made, settling what a process that died in
    // the middle of a swap left: before the new database took the database's name, the old
    // database and images are put back; after it, the swap is completed. Either way the
    // workspace is wholly the old one or wholly the restored one. True when something was done.
    static bool recoverInterruptedSwap(const QString &workspaceFolder);

    // The unpacking and checking, safe to run on a worker thread: stages the archive in a private
    // folder under stagingDir (removed before returning), checks the database and places the new
    // files beside the workspace's own in workspaceFolder. Throws std::runtime_error.
    static PreparedRestore prepare(const QString &archivePath, const QString &stagingDir,
                                   const QString &workspaceFolder, const BackupArchiveLimits &limits = {});
};

} // namespace korvel
