#include "media_store/media_repo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QHash>
#include <stdexcept>

#include "media_store/media_path.h"
#include "media_store/media_paths.h"
#include "media_store/uuid_utils.h"
#include "database/app_database.h"
#include "database/dao/media_dao.h"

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
    return types.value(extension.toLower(), QStringLiteral("image/jpeg"));
}

void DatabaseMediaStore::insertMedia(qint64 createdAt, const QString &filePath, const QString &mimeType,
                                     qint64 sizeBytes, const QString &uuid)
{
    MediaEntityCompanion row = MediaEntityCompanion::insert();
    row.uuid = uuid;
    row.url = QString(); // given explicitly: an empty URL marks the copy as not uploaded
    row.filePath = std::optional<QString>(filePath);
    row.mimeType = std::optional<QString>(mimeType);
    row.sizeBytes = std::optional<qint64>(sizeBytes);
    row.createdAt = std::optional<qint64>(createdAt);
    MediaDao().insertOne(row);
}

MediaRepo MediaRepo::forMountedWorkspace()
{
    AppDatabase::appDB(); // the mount guard
    return MediaRepo(std::make_shared<DatabaseMediaStore>(), MediaPaths::mediaRoot());
}

QString MediaRepo::attach(const QString &pickedPath) const
{
    const QFileInfo picked(pickedPath);
    if (!picked.isFile())
        throw std::runtime_error("Selected file does not exist: " + pickedPath.toStdString());
    {
        // Content decides, not the name: a renamed document is not an image.
        QImageReader reader(pickedPath);
        reader.setDecideFormatFromContent(true);
        if (reader.read().isNull())
            throw std::runtime_error("Selected file is not an image: " + pickedPath.toStdString());
    }

    const QString extension = MediaPath::normalizeExtension(MediaPath::extensionOf(pickedPath));
    const QString mimeType = AppFileUtils::mimeTypeFromExtension(extension);
    const QString uuid = UuidUtils::generate();
    const QString target = MediaPath::resolveFilePath(_mediaRoot, extension, uuid);
    if (!QDir().mkpath(QFileInfo(target).path()))
        throw std::runtime_error("Cannot create the media folder: " + QFileInfo(target).path().toStdString());
    QFile::remove(target);
    QFile source(pickedPath);
    if (!source.copy(target))
        throw std::runtime_error("Cannot copy " + pickedPath.toStdString() + ": " + source.errorString().toStdString());

    try {
        const QFileInfo copy(target);
        if (!copy.exists())
            throw std::runtime_error("copy vanished: " + target.toStdString());
        _store->insertMedia(UtcTimestamp::nowMs(), target, mimeType, copy.size(), uuid);
    } catch (const std::exception &e) {
        QFile::remove(target);
        throw std::runtime_error(std::string("MediaRepo.attach failed: ") + e.what());
    }
    return uuid;
}

} // namespace korvel
