/*
 * Unpacks a backup ZIP archive into a staging folder and checks the database it holds. stage scans
 * the entries, picks the last database entry and the first images.zip, extracts that nested
 * archive to a part file, pulls its images into an images subfolder and then extracts the
 * database, counting every byte against per-entry and whole-archive caps. checkDatabase then tests
 * the staged file's header, runs SQLite's integrity check, compares its schema version and
 * compares each table's columns with those the program's own create statements give. Every failure
 * is thrown as a runtime_error with a readable message.
 */
#include "workspace/backup_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <SQLiteCpp/SQLiteCpp.h>
#include <map>
#include <optional>
#include <stdexcept>
#include <zip.h>

#include "database/app_database.h"
#include "utils/private_files.h"

namespace korvel {

namespace {

// Returns the error rather than throwing it, so each call site reads throw fail(...) and the
// compiler sees the throw.
std::runtime_error fail(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// A ZIP archive read from its file; libzip reads the central directory and then each entry as it
// is streamed, never the whole file.
class FileZip {
public:
    FileZip(const QString &path, const QString &what)
    {
        int code = 0;
        // ZIP_CHECKCONS asks libzip to check the archive's consistency on opening; a failure code
        // becomes readable text below.
        _zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw fail(QStringLiteral("%1 is not a readable ZIP archive: %2").arg(what, text));
        }
    }
    ~FileZip() { zip_discard(_zip); }
    FileZip(const FileZip &) = delete;
    FileZip &operator=(const FileZip &) = delete;

    zip_int64_t count() const { return zip_get_num_entries(_zip, 0); }
    QString name(zip_uint64_t index) const
    {
        // ZIP_FL_ENC_GUESS makes libzip convert names that are not flagged as UTF-8; a name libzip
        // cannot give becomes an empty text.
        const char *raw = zip_get_name(_zip, index, ZIP_FL_ENC_GUESS);
        return raw ? QString::fromUtf8(raw) : QString();
    }
    bool isFile(zip_uint64_t index) const
    {
        const QString n = name(index);
        // Names ending in a slash or backslash are folders, and an unnamed entry counts as no
        // file.
        return !n.isEmpty() && !n.endsWith(QLatin1Char('/')) && !n.endsWith(QLatin1Char('\\'));
    }

    // Streams the entry into a new file at target, refused above the cap whatever its header
    // claims; `total` is the running count of everything staged from the archive.
    void extract(zip_uint64_t index, const QString &target, qint64 cap, qint64 &total, qint64 totalCap) const
    {
        const QString entry = name(index);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The header's size is only an early refusal; the loop below counts the bytes actually
        // read, so a header that understates is still caught.
        if (zip_stat_index(_zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > cap)
            throw fail(QStringLiteral("Backup entry %1 is too large").arg(entry));
        zip_file_t *file = zip_fopen_index(_zip, index, 0);
        if (!file)
            throw fail(QStringLiteral("Cannot read backup entry %1: %2").arg(entry, QString::fromUtf8(zip_strerror(_zip))));
        // Closes the entry on every way out, each throw below included.
        struct Closer {
            zip_file_t *f;
            ~Closer() { zip_fclose(f); }
        } closer{file};

        QFile out(target);
        // NewOnly: the staging folder is our own and fresh, so an existing name is never followed.
        if (!PrivateFiles::openForWrite(out, QIODevice::NewOnly))
            throw fail(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        qint64 written = 0;
        // Fixed 256 KiB chunks keep memory the same whatever the entry's size.
        static constexpr zip_uint64_t chunk = 256 * 1024;
        QByteArray buffer(qsizetype(chunk), Qt::Uninitialized);
        while (true) {
            const zip_int64_t n = zip_fread(file, buffer.data(), chunk);
            if (n < 0)
                throw fail(QStringLiteral("Cannot read backup entry %1: %2")
                               .arg(entry, QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)))));
            if (n == 0)
                break;
            written += n;
            total += n;
            // Both caps are checked before the write, so a chunk that crosses one never reaches
            // the file.
            if (written > cap)
                throw fail(QStringLiteral("Backup entry %1 is too large").arg(entry));
            if (total > totalCap)
                throw fail(QStringLiteral("The backup archive expands beyond the size limit"));
            if (out.write(buffer.constData(), n) != n)
                throw fail(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        }
        // Flushing here turns a late write error into a throw instead of losing it when out
        // closes.
        if (!out.flush())
            throw fail(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }

private:
    zip_t *_zip = nullptr;
};

bool isImageName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
        || lower.endsWith(QLatin1String(".png"));
}

void checkCount(const FileZip &zip, const BackupArchiveLimits &limits, const QString &what)
{
    // A negative count is libzip's error answer and is refused like an oversized one.
    if (zip.count() < 0 || zip.count() > limits.maxEntries)
        throw fail(QStringLiteral("%1 has too many entries").arg(what));
}

// One column as SQLite reports it.
struct ColumnShape {
    // Upper-cased by shapeOf, so "integer" and "INTEGER" match.
    QString type;
    bool notNull = false;
    int primaryKey = 0;
    // Defaulted, so two TableShapes are equal only when they have the same column names and each
    // column agrees on all three fields.
    bool operator==(const ColumnShape &) const = default;
};
using TableShape = std::map<QString, ColumnShape>;

TableShape shapeOf(SQLite::Database &db, const QString &table)
{
    TableShape shape;
    SQLite::Statement info(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)");
    info.bind(1, table.toStdString());
    while (info.executeStep())
        shape[QString::fromStdString(info.getColumn(0).getString())] = {
            QString::fromStdString(info.getColumn(1).getString()).toUpper(), info.getColumn(2).getInt() != 0,
            info.getColumn(3).getInt()};
    return shape;
}

// The shape every table has when this program creates it, from the table descriptors.
const std::map<QString, TableShape> &expectedShapes()
{
    // Built once per process by running every create statement in a throwaway in-memory database
    // and reading back what SQLite made of it.
    static const std::map<QString, TableShape> shapes = [] {
        SQLite::Database scratch(":memory:", SQLite::OPEN_READWRITE);
        std::map<QString, TableShape> out;
        for (const SchemaEntity &entity : AppDatabase::allSchemaEntities()) {
            scratch.exec(entity.createStatement.toStdString());
            out[entity.name] = shapeOf(scratch, entity.name);
        }
        return out;
    }();
    return shapes;
}

} // namespace

QString BackupArchive::safeBaseName(const QString &entryName)
{
    // Keeps the text after the last slash or backslash, so no entry can name a place outside the
    // staging folder: "a/../b.db" gives "b.db", "x/.." gives an empty text.
    const QString base = entryName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QString();
    return base;
}

bool BackupArchive::isImageArchiveName(const QString &entryName)
{
    return safeBaseName(entryName) == QLatin1String("images.zip");
}

StagedBackup BackupArchive::stage(const QString &archivePath, const QString &stagingDir,
                                  const BackupArchiveLimits &limits)
{
    if (!QDir().mkpath(stagingDir))
        throw fail(QStringLiteral("Cannot create the staging folder %1").arg(stagingDir));
    const QFileInfo archiveInfo(archivePath);
    if (!archiveInfo.isFile())
        throw fail(QStringLiteral("Cannot read the backup archive %1").arg(archivePath));
    // The file's size is refused before libzip reads anything from it.
    if (archiveInfo.size() > limits.maxArchiveBytes)
        throw fail(QStringLiteral("The backup archive is too large"));

    const FileZip archive(archivePath, QStringLiteral("The backup archive"));
    checkCount(archive, limits, QStringLiteral("The backup archive"));
    const zip_int64_t count = archive.count();

    // Only the entries that end up used are extracted: the last database, the first image archive.
    std::optional<zip_uint64_t> databaseIndex;
    std::optional<zip_uint64_t> imagesIndex;
    // Each later database entry overwrites the index, so the last wins; once images are found, a
    // further images.zip falls to the database test and fails it, not ending in ".db".
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        if (!archive.isFile(index))
            continue;
        const QString name = archive.name(index);
        if (!imagesIndex && isImageArchiveName(name))
            imagesIndex = index;
        else if (name.endsWith(QLatin1String(".db")) && !safeBaseName(name).isEmpty())
            databaseIndex = index;
    }

    const QDir staging(stagingDir);
    qint64 total = 0;
    StagedBackup staged;
    if (imagesIndex) {
        // The nested archive is staged under a .part name, removed once its images are out; its
        // bytes count toward the total and it is capped at the whole archive's size.
        const QString nestedPath = staging.filePath(QStringLiteral("images.zip.part"));
        archive.extract(*imagesIndex, nestedPath, limits.maxArchiveBytes, total, limits.maxTotalBytes);
        const QDir imagesStaging(staging.filePath(QStringLiteral("images")));
        if (!PrivateFiles::ensureDir(imagesStaging.path()))
            throw fail(QStringLiteral("Cannot create %1").arg(imagesStaging.path()));
        {
            // Scoped to this block so the nested archive is closed before its part file is removed
            // below.
            const FileZip nested(nestedPath, QStringLiteral("The image archive"));
            checkCount(nested, limits, QStringLiteral("The image archive"));
            // The last entry of each base name wins and keeps the place of that last entry.
            QHash<QString, zip_uint64_t> lastOf;
            QList<QString> order;
            for (zip_int64_t j = 0; j < nested.count(); ++j) {
                const auto index = zip_uint64_t(j);
                const QString base = safeBaseName(nested.name(index));
                if (!nested.isFile(index) || base.isEmpty() || !isImageName(base))
                    continue;
                // A repeated name moves to the end: entries a.png, b.png, a.png give b.png then
                // a.png, the latter taken from the third entry.
                if (lastOf.contains(base))
                    order.removeOne(base);
                order.append(base);
                lastOf.insert(base, index);
            }
            for (const QString &base : order) {
                const QString target = imagesStaging.filePath(base);
                // The nested archive, every image and the database share one running total, so the
                // whole expansion stays under maxTotalBytes.
                nested.extract(lastOf.value(base), target, limits.maxImageBytes, total, limits.maxTotalBytes);
                staged.images.append(target);
            }
        }
        QFile::remove(nestedPath);
    }
    if (databaseIndex) {
        // The base name was checked non-empty during the scan, so the target is a file directly
        // inside the staging folder.
        const QString target = staging.filePath(safeBaseName(archive.name(*databaseIndex)));
        archive.extract(*databaseIndex, target, limits.maxDatabaseBytes, total, limits.maxTotalBytes);
        staged.database = target;
    }
    return staged;
}

void BackupArchive::checkDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fail(QStringLiteral("Cannot read the restored database: %1").arg(file.errorString()));
    // Every SQLite database file starts with these 16 bytes, the NUL included; the test runs
    // before SQLite is handed the file.
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw fail(QStringLiteral("The backup's database file is not an SQLite database"));
    file.close();

    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        // integrity_check, not quick_check: only the full check finds an index that disagrees
        // with its table.
        {
            // At most 20 problems are listed; a sound database answers a single row, "ok".
            SQLite::Statement check(db, "PRAGMA integrity_check(20)");
            QStringList problems;
            while (check.executeStep())
                problems << QString::fromStdString(check.getColumn(0).getString());
            if (problems != QStringList{QStringLiteral("ok")})
                throw fail(QStringLiteral("The backup's database is damaged: %1").arg(problems.join(QStringLiteral("; "))));
        }
        // Besides 0, only this program's schemaVersion passes; an older or newer numbered file is
        // refused.
        const int version = db.execAndGet("PRAGMA user_version").getInt();
        if (version != 0 && version != AppDatabase::schemaVersion)
            throw fail(QStringLiteral("The backup's database has schema version %1, which this version of the "
                                      "application cannot open")
                           .arg(version));

        QStringList required = {"CheckDetails", "CheckGroups", "InvoiceDetails", "InvoiceGroups"};
        // A file at version 0 gets its missing tables at opening; the current version gets none.
        if (version != 0)
            required << "Media" << "PrintConfig" << "Notifications" << "OperationLogs";
        QStringList missing;
        QStringList different;
        // Only the program's own tables are examined, so extra tables in the backup are ignored;
        // an absent one fails only when required, a present one must match column for column in
        // name, type, not-null and key position.
        for (const auto &[table, expected] : expectedShapes()) {
            const TableShape actual = shapeOf(db, table);
            if (actual.empty()) {
                if (required.contains(table))
                    missing << table;
            } else if (actual != expected) {
                different << table;
            }
        }
        missing.sort();
        if (!missing.isEmpty())
            throw fail(QStringLiteral("The backup's database lacks the tables %1").arg(missing.join(QStringLiteral(", "))));
        if (!different.isEmpty())
            throw fail(QStringLiteral("The backup's database has tables whose columns differ from this version's: %1")
                           .arg(different.join(QStringLiteral(", "))));
    } catch (const SQLite::Exception &e) {
        // SQLite's own errors, a file it cannot open among them, become runtime_errors like the
        // rest; the errors thrown through fail above are not SQLite exceptions and pass through
        // unchanged.
        throw fail(QStringLiteral("The backup's database cannot be read: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace korvel
