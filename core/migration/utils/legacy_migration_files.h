#pragma once
// The private working folder of one migration: the files unpacked from a backup and the filtered
// settings file are written here under fixed names (never names taken from the archive), readable
// by the user alone, and the folder goes when the migration has succeeded.
#include <QByteArray>
#include <QString>

namespace korvel {

class LegacyMigrationFiles {
public:
    static inline const QString databaseName = QStringLiteral("legacy_migration.db");
    static inline const QString imagesName = QStringLiteral("legacy_migration_images.zip");
    static inline const QString preferencesName = QStringLiteral("legacy_migration_prefs.xml");
    static inline const QString filteredPrefsName = QStringLiteral("legacy_prefs_filtered.xml");

    // The older app's database is refused above this size (20 MiB; exactly 20 MiB is accepted).
    static constexpr qint64 maxDatabaseBytes = 20LL * 1024 * 1024;
    // A settings file is a few kilobytes; anything above this is not one.
    static constexpr qint64 maxPreferencesBytes = 1LL * 1024 * 1024;
    // The pictures archive is passed on as it is, but never unpacked beyond this.
    static constexpr qint64 maxImagesBytes = 512LL * 1024 * 1024;

    // "<the user's cache>/korvel/legacy_migration", not created.
    static QString folderPath();
    // The same folder, created 0700; empty when it cannot be made.
    static QString workFolder();
    // The path of a fixed name inside the work folder.
    static QString pathOf(const QString &name);
    // Writes bytes to a fixed name in the work folder (0600), replacing an earlier file. Throws
    // std::runtime_error when it cannot.
    static QString write(const QString &name, const QByteArray &bytes);
    // Reads a whole file of at most maxBytes. Throws LegacyFormatException when it is larger,
    // std::runtime_error when it cannot be read.
    static QByteArray readBounded(const QString &path, qint64 maxBytes);
    // Removes the work folder with everything in it.
    static void removeWorkFolder();
};

} // namespace korvel
