/*
 * Copies picked files into the media folder, records them, and settles copies left behind. attach
 * checks the file, names it by a new uuid and copies it privately under a ".pending" name. It then
 * inserts the row through the MediaStore and renames the copy to its final name when the
 * transaction ends, or at once when nothing is mounted. settlePendingCopies later makes the same
 * keep-or-remove choice for leftover pending files by looking each uuid up in the Media table.
 * mimeTypeFromExtension maps the normalised extension to the row's MIME type.
 */
#include "media_store/media_repo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <stdexcept>

#include "media_store/media_path.h"
#include "media_store/media_paths.h"
#include "media_store/uuid_utils.h"
#include "database/app_database.h"
#include "database/dao/media_dao.h"
#include "utils/private_files.h"

namespace korvel {

QString AppFileUtils::mimeTypeFromExtension(const QString &extension)
{
    static const QHash<QString, QString> types = {
        {".png", "image/png"},       {".webp", "image/webp"},      {".heic", "image/heic"},
        {".gif", "image/gif"},       {".html", "text/html"},       {".htm", "text/html"},
        {".css", "text/css"},        {".js", "text/javascript"},   {".mjs", "text/javascript"},
        {".json", "application/json"}, {".svg", "image/svg+xml"},  {".woff", "font/woff"},
        {".woff2", "font/woff2"},    {".ttf", "font/ttf"},         {".otf", "font/otf"},
        {".pdf", "application/pdf"}, {".csv", "text/csv"},
    };
    // The lookup key is lower-cased; unlisted extensions such as ".jpg" or ".bmp" fall back to
    // "image/jpeg".
    return types.value(extension.toLower(), QStringLiteral("image/jpeg"));
}

void DatabaseMediaStore::insertMedia(qint64 createdAt, const QString &filePath, const QString &mimeType,
                                     qint64 sizeBytes, const QString &uuid)
{
    MediaEntityCompanion row = MediaEntityCompanion::insert();
    // The uuid is the one attach also used for the file name, which settlePendingCopies relies on.
    row.uuid = uuid;
    row.url = QString(); // given explicitly: an empty URL marks the copy as not uploaded
    row.filePath = std::optional<QString>(filePath);
    row.mimeType = std::optional<QString>(mimeType);
    row.sizeBytes = std::optional<qint64>(sizeBytes);
    row.createdAt = std::optional<qint64>(createdAt);
    MediaDao().insertOne(row);
}

namespace {
// A copy readable by the user alone, whatever the picked file's permissions were.
void copyPrivately(const QString &from, const QString &to)
{
    // The source is opened before the target is removed, so an unreadable source leaves an
    // existing target untouched.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot copy " + from.toStdString() + ": " + source.errorString().toStdString());
    // An existing file would make the NewOnly open fail, so it is removed first.
    QFile::remove(to);
    QFile out(to);
    if (!PrivateFiles::openForWrite(out, QIODevice::NewOnly))
        throw std::runtime_error("Cannot copy " + from.toStdString() + ": " + out.errorString().toStdString());
    // 256 KiB chunks; the buffer is left uninitialised because only the bytes each read fills are
    // written.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (true) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        // A read error or a short write removes the partial copy before throwing; a read of 0
        // bytes is end of file.
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n)) {
            out.close();
            QFile::remove(to);
            throw std::runtime_error("Cannot copy " + from.toStdString() + " to " + to.toStdString());
        }
        if (n == 0)
            break;
    }
    // A failed flush also removes the partial copy; otherwise the QFile closes when it goes out of
    // scope.
    if (!out.flush()) {
        out.close();
        QFile::remove(to);
        throw std::runtime_error("Cannot copy " + from.toStdString() + " to " + to.toStdString());
    }
}
} // namespace

MediaRepo MediaRepo::forMountedWorkspace()
{
    // Called only for its throw when no workspace is mounted; the result is unused.
    AppDatabase::appDB(); // the mount guard
    return MediaRepo(std::make_shared<DatabaseMediaStore>(), MediaPaths::mediaRoot());
}

QString MediaRepo::attach(const QString &pickedPath) const
{
    const QFileInfo picked(pickedPath);
    // isFile is false for a missing path and for a directory.
    if (!picked.isFile())
        throw std::runtime_error("Selected file does not exist: " + pickedPath.toStdString());
    // A name without an extension gets ".jpg" and so "image/jpeg".
    const QString extension = MediaPath::normalizeExtension(MediaPath::extensionOf(pickedPath));
    const QString mimeType = AppFileUtils::mimeTypeFromExtension(extension);
    const QString uuid = UuidUtils::generate();
    const QString target = MediaPath::resolveFilePath(_mediaRoot, extension, uuid);
    // For example "<root>/images/<uuid>.png.pending".
    const QString pending = target + QLatin1String(pendingSuffix);
    // resolveFilePath may already have thrown std::invalid_argument; the folder is created before
    // copying.
    if (!PrivateFiles::ensureDir(QFileInfo(target).path()))
        throw std::runtime_error("Cannot create the media folder: " + QFileInfo(target).path().toStdString());
    copyPrivately(pickedPath, pending);

    // The copy takes its own name only once its row is committed for good; a killed process
    // leaves a pending copy, which the next mount settles.
    auto settle = [pending, target] {
        // Any file at the final name is replaced; the rename's result is not checked.
        if (QFile::exists(target))
            QFile::remove(target);
        QFile::rename(pending, target);
    };
    auto discard = [pending] { QFile::remove(pending); };
    try {
        const QFileInfo copy(pending);
        if (!copy.exists())
            throw std::runtime_error("copy vanished: " + target.toStdString());
        // The size is read from the copy on disk, and the row stores the final target path, not
        // the pending one.
        _store->insertMedia(UtcTimestamp::nowMs(), target, mimeType, copy.size(), uuid);
    } catch (const std::exception &e) {
        // When recording fails the copy is removed, and the error is rethrown with the
        // "MediaRepo.attach failed: " prefix.
        discard();
        throw std::runtime_error(std::string("MediaRepo.attach failed: ") + e.what());
    }
    // While mounted, the rename waits for the transaction to end: settle runs on commit, discard
    // on rollback.
    if (AppDatabase::isMounted())
        AppDatabase::appDB()->whenTransactionEnds(settle, discard);
    else
        settle();
    return uuid;
}

int MediaRepo::settlePendingCopies(const QString &mediaDir)
{
    const QDir dir(mediaDir);
    // Hidden is included so pending copies whose names start with a dot are also listed.
    const QStringList pending =
        dir.entryList({QStringLiteral("*") + QLatin1String(pendingSuffix)}, QDir::Files | QDir::Hidden);
    if (pending.isEmpty())
        return 0;
    const auto db = AppDatabase::appDB();
    int removed = 0;
    for (const QString &name : pending) {
        const QString path = dir.filePath(name);
        // "abc.png.pending" gives the final name "abc.png" and the uuid "abc", the text before its
        // first dot.
        const QString finalName = name.chopped(int(qstrlen(pendingSuffix)));
        const QString uuid = finalName.section(QLatin1Char('.'), 0, 0);
        const SqlRows rows = db->select(QStringLiteral("SELECT \"uuid\" FROM \"Media\" WHERE \"uuid\" = ?"), {uuid});
        // No row means the copy was never committed, so it is deleted and counted; renames and
        // replaced duplicates are not counted.
        if (rows.empty()) {
            if (QFile::remove(path))
                ++removed;
        } else {
            const QString target = dir.filePath(finalName);
            // A file already at the final name is kept, and the pending duplicate is dropped.
            if (!QFile::exists(target))
                QFile::rename(path, target);
            else
                QFile::remove(path);
        }
    }
    return removed;
}

} // namespace korvel
