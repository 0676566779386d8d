#pragma once
// Reading a backup archive, which is outside input. The archive is read from its file and every
// entry that is taken is streamed to disk under running caps, so neither a large archive nor one
// that inflates far beyond its size is ever held in memory. Entries are taken by base name only.
#include <QString>
#include <QStringList>

namespace korvel {

// Caps sized for a real workspace: a database of a busy business stays far below them, and so do
// its attached photos, while a hostile archive is refused long before it fills the disk.
struct BackupArchiveLimits {
    qint64 maxArchiveBytes = qint64(4) << 30;   // the archive file and the nested image archive
    qint64 maxDatabaseBytes = qint64(1) << 30;  // the extracted database
    qint64 maxImageBytes = qint64(64) << 20;    // one extracted image
    qint64 maxTotalBytes = qint64(6) << 30;     // everything written while staging one archive
    int maxEntries = 100000;                    // entries of one archive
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
    // The nested image archive is recognised by its exact base name, so a folder that merely
    // has "images" in its name is not mistaken for it.
    static bool isImageArchiveName(const QString &entryName);

    // Stages the archive's database (the last file entry ending in ".db") and the images of its
    // image archive (the first file entry named "images.zip"; its entries ending in .jpg, .jpeg or
    // .png in any letter case) into stagingDir, which must be a folder of the caller's own. A later
    // image of the same base name replaces an earlier one. Throws std::runtime_error on an
    // unreadable archive or one over the caps.
    static StagedBackup stage(const QString &archivePath, const QString &stagingDir,
                              const BackupArchiveLimits &limits = {});

    // Checks that a file is a workspace database this program can mount: the SQLite header,
    // PRAGMA integrity_check, a schema version it accepts (0, whose missing tables are made at
    // opening, or the current one), and every table present with exactly the columns of its table
    // descriptor (all eight for the current version, at least the four group tables at version 0).
    // Throws std::runtime_error saying why not.
    static void checkDatabase(const QString &path);
};

} // namespace korvel
