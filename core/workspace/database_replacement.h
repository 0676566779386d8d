#pragma once
// Replacing the mounted workspace's database and images from a backup archive. It runs as one
// operation of the workspace manager's queue: the workspace is taken offline, the archive's
// files are checked and swapped in, and the same workspace is mounted again, whatever happened.
#include <QString>
#include <QCoro/QCoroTask>

#include "workspace/backup_archive.h"

namespace korvel {

class DatabaseReplacement {
public:
    // Fails (std::runtime_error, text "Exception: <reason>") when the archive is missing, is not
    // a readable archive, holds no ".db" file, holds a database that is not a sound workspace
    // database, or a file step fails; the workspace's files then stay as they were and it is
    // mounted again. The operation log records nothing while this runs.
    static QCoro::Task<void> replaceDatabaseFile(QString archivePath, QString stagingDir,
                                                 BackupArchiveLimits limits = {});

    // The unpack-and-swap step, run with the workspace unmounted. The old database file stays
    // until the checked new one is in place (a rename in the same folder); stale journal files
    // of the old one are removed; the images folder is replaced only when the archive carries
    // images, and then as a whole.
    static void restoreInto(const QString &archivePath, const QString &stagingDir,
                            const BackupArchiveLimits &limits = {});
};

} // namespace korvel
