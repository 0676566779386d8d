/*
 * Finds the media root and maps stored media paths onto it. mediaRelativePath keeps only the last
 * two segments of a stored path. resolveUnder re-joins them under a root and accepts the result
 * only when its parent folder is exactly the root's images folder. resolve applies the same rule
 * under mediaRoot, which creates the root when missing and throws std::runtime_error if it cannot.
 */
#include "media_store/media_paths.h"
#include "utils/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "media_store/media_path.h"
#include "workspace_model/workspace_paths.h"
#include "database/app_database.h"

namespace korvel {

QString MediaPaths::mediaRoot()
{
    QString root;
    // The root is the parent of the workspace media folder, e.g. "/w/images" gives "/w".
    if (const auto mediaDir = AppDatabase::workspaceMediaDir())
        root = QFileInfo(QDir::cleanPath(*mediaDir)).path();
    else
        root = WorkspacePaths::appFolder();
    if (!PrivateFiles::ensureDir(root))
        throw std::runtime_error("Cannot create the media root: " + root.toStdString());
    return root;
}

std::optional<QString> MediaPaths::mediaRelativePath(const std::optional<QString> &storedPath)
{
    if (!storedPath)
        return std::nullopt;
    QString path = storedPath->trimmed();
    if (path.isEmpty())
        return std::nullopt;
    // Example: "C:\old\images\a.png" gives "images/a.png"; a lone "a.png" comes back as is, and
    // resolveUnder later rejects it because its parent is the root itself.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return std::nullopt;
    if (segments.size() == 1)
        return segments.first();
    return segments.at(segments.size() - 2) + QLatin1Char('/') + segments.last();
}

std::optional<QString> MediaPaths::resolve(const std::optional<QString> &storedPath)
{
    // Checked first so that blank paths never reach mediaRoot, which may create folders or throw.
    if (!mediaRelativePath(storedPath))
        return std::nullopt;
    return resolveUnder(mediaRoot(), storedPath);
}

std::optional<QString> MediaPaths::resolveUnder(const QString &mediaRoot, const std::optional<QString> &storedPath)
{
    const auto relative = mediaRelativePath(storedPath);
    if (!relative)
        return std::nullopt;
    const QString root = QDir::cleanPath(mediaRoot);
    const QString folder = QDir::cleanPath(root + QLatin1Char('/') + QLatin1String(MediaPath::folderName));
    const QString candidate = QDir::cleanPath(root + QLatin1Char('/') + *relative);
    const QFileInfo info(candidate);
    // Example: root "/w" with "images/a.png" gives "/w/images/a.png"; "docs/a.png" or "images/.."
    // gives none.
    if (QDir::cleanPath(info.path()) != folder || info.fileName().isEmpty() || info.fileName() == QLatin1String("..")
        || info.fileName() == QLatin1String("."))
        return std::nullopt;
    return QDir::toNativeSeparators(candidate);
}

} // namespace korvel
