#include "workspace/backup_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace korvel {

namespace {

std::runtime_error fail(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// A ZIP archive opened over bytes in memory.
class MemoryZip {
public:
    MemoryZip(const QByteArray &bytes, const QString &what) : _bytes(bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(_bytes.constData(), zip_uint64_t(_bytes.size()), 0, &error);
        if (source)
            _zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!_zip) {
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            if (source)
                zip_source_free(source);
            zip_error_fini(&error);
            throw fail(QStringLiteral("%1 is not a readable ZIP archive: %2").arg(what, text));
        }
        zip_error_fini(&error);
    }
    ~MemoryZip()
    {
        if (_zip)
            zip_discard(_zip);
    }
    MemoryZip(const MemoryZip &) = delete;
    MemoryZip &operator=(const MemoryZip &) = delete;

    zip_int64_t count() const { return zip_get_num_entries(_zip, 0); }
    QString name(zip_uint64_t index) const
    {
        const char *raw = zip_get_name(_zip, index, ZIP_FL_ENC_GUESS);
        return raw ? QString::fromUtf8(raw) : QString();
    }
    // The entry's content, refused above the cap whatever its header claims.
    QByteArray read(zip_uint64_t index, qint64 cap) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(_zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > cap)
            throw fail(QStringLiteral("Backup entry %1 is too large").arg(name(index)));
        zip_file_t *file = zip_fopen_index(_zip, index, 0);
        if (!file)
            throw fail(QStringLiteral("Cannot read backup entry %1: %2")
                           .arg(name(index), QString::fromUtf8(zip_strerror(_zip))));
        QByteArray data;
        char buffer[64 * 1024];
        while (true) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                const QString text = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
                zip_fclose(file);
                throw fail(QStringLiteral("Cannot read backup entry %1: %2").arg(name(index), text));
            }
            if (n == 0)
                break;
            if (data.size() + n > cap) {
                zip_fclose(file);
                throw fail(QStringLiteral("Backup entry %1 is too large").arg(name(index)));
            }
            data.append(buffer, qsizetype(n));
        }
        zip_fclose(file);
        return data;
    }

private:
    QByteArray _bytes; // libzip reads from this buffer for as long as the archive is open
    zip_t *_zip = nullptr;
};

void writeStaged(const QString &path, const QByteArray &data)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw fail(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
}

bool isImageName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
        || lower.endsWith(QLatin1String(".png"));
}

} // namespace

QString BackupArchive::safeBaseName(const QString &entryName)
{
    const QString base = entryName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QString();
    return base;
}

StagedBackup BackupArchive::stage(const QString &archivePath, const QString &stagingDir,
                                  const BackupArchiveLimits &limits)
{
    if (!QDir().mkpath(stagingDir))
        throw fail(QStringLiteral("Cannot create the staging folder %1").arg(stagingDir));

    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        throw fail(QStringLiteral("Cannot read the backup archive %1: %2").arg(archivePath, file.errorString()));
    if (file.size() > limits.maxArchiveBytes)
        throw fail(QStringLiteral("The backup archive is too large"));
    const QByteArray bytes = file.readAll();
    file.close();

    const MemoryZip archive(bytes, QStringLiteral("The backup archive"));
    const zip_int64_t count = archive.count();
    if (count > limits.maxEntries)
        throw fail(QStringLiteral("The backup archive has too many entries"));

    const QDir staging(stagingDir);
    qint64 total = 0;
    auto take = [&](const MemoryZip &zip, zip_uint64_t index) {
        const QByteArray data = zip.read(index, limits.maxEntryBytes);
        total += data.size();
        if (total > limits.maxTotalBytes)
            throw fail(QStringLiteral("The backup archive expands beyond the size limit"));
        return data;
    };

    StagedBackup staged;
    bool imagesTaken = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = archive.name(zip_uint64_t(i));
        if (imagesTaken || !name.contains(QLatin1String("images")))
            continue;
        imagesTaken = true;
        const MemoryZip nested(take(archive, zip_uint64_t(i)), QStringLiteral("The image archive"));
        const zip_int64_t nestedCount = nested.count();
        if (nestedCount > limits.maxEntries)
            throw fail(QStringLiteral("The image archive has too many entries"));
        for (zip_int64_t j = 0; j < nestedCount; ++j) {
            const QString entry = nested.name(zip_uint64_t(j));
            const QString base = safeBaseName(entry);
            if (entry.endsWith(QLatin1Char('/')) || base.isEmpty() || !isImageName(base))
                continue;
            const QString target = staging.filePath(base);
            writeStaged(target, take(nested, zip_uint64_t(j)));
            staged.images.removeAll(target);
            staged.images.append(target);
        }
    }

    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = archive.name(zip_uint64_t(i));
        const QString base = safeBaseName(name);
        if (name.endsWith(QLatin1Char('/')) || base.isEmpty() || !name.endsWith(QLatin1String(".db")))
            continue;
        const QString target = staging.filePath(base);
        writeStaged(target, take(archive, zip_uint64_t(i)));
        staged.database = target;
    }
    return staged;
}

void BackupArchive::checkDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fail(QStringLiteral("Cannot read the restored database: %1").arg(file.errorString()));
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw fail(QStringLiteral("The backup's database file is not an SQLite database"));
    file.close();

    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        const std::string check = db.execAndGet("PRAGMA quick_check").getString();
        if (check != "ok")
            throw fail(QStringLiteral("The backup's database is damaged: %1").arg(QString::fromStdString(check)));
        const int version = db.execAndGet("PRAGMA user_version").getInt();
        QStringList required = {"CheckDetails", "CheckGroups", "InvoiceDetails", "InvoiceGroups"};
        // A file at version 0 gets its missing tables at opening; any other version gets none.
        if (version != 0)
            required << "Media" << "PrintConfig" << "Notifications" << "OperationLogs";
        QStringList missing;
        for (const QString &table : required) {
            SQLite::Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
            query.bind(1, table.toStdString());
            query.executeStep();
            if (query.getColumn(0).getInt() == 0)
                missing << table;
        }
        if (!missing.isEmpty())
            throw fail(QStringLiteral("The backup's database lacks the tables %1").arg(missing.join(QStringLiteral(", "))));
    } catch (const SQLite::Exception &e) {
        throw fail(QStringLiteral("The backup's database cannot be read: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace korvel
