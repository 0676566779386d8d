#pragma once
// Reading a backup archive, which is outside input: a ZIP held in memory whose entries are taken
// by base name only and whose sizes and entry counts are capped.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace korvel {

struct BackupArchiveLimits {
    qint64 maxArchiveBytes = qint64(1) << 30;       // the archive and a nested image archive
    qint64 maxEntryBytes = qint64(1) << 30;         // one extracted file
    qint64 maxTotalBytes = qint64(2) << 30;         // everything extracted from one archive
    int maxEntries = 20000;                         // entries of one archive
};

// What a restore takes from an archive, staged as files under the staging folder.
struct StagedBackup {
    QString database;         // the staged database file, empty when the archive has none
    QStringList images;       // staged image files in archive order
};

class BackupArchive {
public:
    // An entry's base name (after the last "/" or "\"), or "" when it is not usable as a file
    // name ("", "." or "..").
    static QString safeBaseName(const QString &entryName);

    // Reads and checks the archive file and stages its database (the last file entry ending in
    // ".db") and the images of the first entry whose name contains "images" (a nested ZIP; its
    // entries ending in .jpg, .jpeg or .png, in any letter case). Later files of the same base
    // name replace earlier ones. Throws std::runtime_error on an unreadable or oversized archive.
    static StagedBackup stage(const QString &archivePath, const QString &stagingDir,
                              const BackupArchiveLimits &limits = {});

    // Checks that a file is a sound workspace database: the SQLite header, PRAGMA quick_check,
    // and the tables a restore needs (the four group tables always; all eight when its schema
    // version says nothing will be created at opening). Throws std::runtime_error saying why not.
    static void checkDatabase(const QString &path);
};

} // namespace korvel
