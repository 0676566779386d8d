/*
 * Splits an older-app backup into its parts. A file that does not begin with a zip local-header
 * signature is returned as the database itself. Otherwise each archive entry is classified by the
 * lower-cased ending of its name, and unpack inflates the first entry of each kind into the fixed
 * name LegacyMigrationFiles gives it. Archive names only choose the kind and appear in messages;
 * they never become output paths. The archive and entry handles are held by unique_ptrs with the
 * deleters below, so a throw releases them.
 */
#include "migration/utils/legacy_backup_extractor.h"

#include <QFile>
#include <memory>
#include <zip.h>

#include "migration/utils/java_serialization_reader.h"
#include "migration/utils/legacy_migration_files.h"
#include "utils/private_files.h"

namespace korvel {

namespace {

// zip_discard closes the archive without writing anything back, which suits an archive opened
// read-only.
struct ZipDiscard {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// An archive's entry count is refused above this; a backup holds three files.
constexpr zip_int64_t maxEntries = 10000;

// Inflates one entry into a fixed name, stopping as soon as it passes the limit.
QString unpack(zip_t *archive, zip_uint64_t index, const QString &name, const QString &target, qint64 limit)
{
    std::unique_ptr<zip_file_t, ZipFileClose> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw LegacyFormatException(QStringLiteral("Cannot read backup entry ") + name + QStringLiteral(": ") +
                                    QString::fromUtf8(zip_strerror(archive)));
    // Any file of the same name left from an earlier run is removed before the private file is
    // created.
    const QString path = LegacyMigrationFiles::pathOf(target);
    QFile::remove(path);
    QFile out(path);
    if (!PrivateFiles::openForWrite(out, QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("Cannot write " + path).toStdString());
    qint64 total = 0;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0) {
            out.close();
            QFile::remove(path);
            throw LegacyFormatException(QStringLiteral("Cannot read backup entry ") + name + QStringLiteral(": ") +
                                        QString::fromUtf8(zip_file_strerror(entry.get())));
        }
        if (got == 0)
            break;
        total += got;
        // The limit is checked before the chunk is written, so the output never holds more than
        // limit bytes. With 64 KiB reads and a 1 MiB limit, sixteen chunks reach exactly 1,048,576
        // and pass; a seventeenth makes 1,114,112, and the partial file is removed.
        if (total > limit) {
            out.close();
            QFile::remove(path);
            throw LegacyFormatException(QStringLiteral("Backup entry is larger than allowed: ") + name);
        }
        if (out.write(buffer, got) != got) {
            out.close();
            QFile::remove(path);
            throw std::runtime_error(("Cannot write " + path).toStdString());
        }
    }
    out.close();
    return path;
}

} // namespace

LegacyBackupBundle LegacyBackupExtractor::extractNow(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + path + ": " + file.errorString()).toStdString());
    const QByteArray head = file.read(4);
    file.close();
    // A short or non-zip file is taken as a bare database, with no pictures archive and no
    // settings file.
    if (head.size() < 4 || head != QByteArray("PK\x03\x04", 4))
        return LegacyBackupBundle{path, std::nullopt, std::nullopt};

    int code = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw LegacyFormatException(QStringLiteral("Cannot open the backup archive: ") + why);
    }
    // The count is bounded before the loop, since each iteration asks the archive for a name.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > maxEntries)
        throw LegacyFormatException(QStringLiteral("The backup archive holds too many entries"));

    std::optional<QString> database, images, preferences;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder
        const QString lower = name.toLower();
        // The checks run in this order, so a name like "images.db" counts as the database.
        // "backup/Images_2.ZIP" is the pictures archive because the tests use the lowered name.
        if (lower.endsWith(QLatin1String(".db")) || lower.endsWith(QLatin1String(".sqlite")) ||
            lower.endsWith(QLatin1String(".sqlite3"))) {
            // Only the first matching entry of each kind is unpacked; later ones are skipped
            // rather than overwriting it.
            if (!database)
                database = unpack(archive.get(), zip_uint64_t(i), name, LegacyMigrationFiles::databaseName,
                                  LegacyMigrationFiles::maxDatabaseBytes);
        } else if (lower.contains(QLatin1String("images")) && lower.endsWith(QLatin1String(".zip"))) {
            if (!images)
                images = unpack(archive.get(), zip_uint64_t(i), name, LegacyMigrationFiles::imagesName,
                                LegacyMigrationFiles::maxImagesBytes);
        } else if (lower.endsWith(QLatin1String(".xml"))) {
            if (!preferences)
                preferences = unpack(archive.get(), zip_uint64_t(i), name, LegacyMigrationFiles::preferencesName,
                                     LegacyMigrationFiles::maxPreferencesBytes);
        }
    }
    // The pictures archive and the settings file may be absent; the database may not.
    if (!database)
        throw LegacyFormatException(QStringLiteral("No database file found inside the backup archive"));
    return LegacyBackupBundle{*database, images, preferences};
}

QCoro::Task<LegacyBackupBundle> LegacyBackupExtractor::extract(QString path)
{
    // path is taken by value so the coroutine frame owns its copy. The work has no suspension
    // point, so it runs entirely on the thread that executes the coroutine.
    co_return extractNow(path);
}

} // namespace korvel
