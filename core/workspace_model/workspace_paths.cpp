/*
 * Resolves workspace locations under the app folder, creating folders as they are asked for.
 * workspaceDir checks the id first, then creates the app folder, the workspaces root and the
 * workspace folder in that order. mediaDir and databaseFile go through it, so they share the check
 * and the folder creation.
 */
#include "workspace_model/workspace_paths.h"

#include <QDir>
#include <stdexcept>

#include "global/korvel_global.h"
#include "workspace_model/workspace_id.h"
#include "utils/private_files.h"

namespace korvel {

namespace {
// Workspace folders are the user's alone.
QString ensureFolder(const QString &path)
{
    // A folder that cannot be created throws std::runtime_error carrying its path.
    if (!PrivateFiles::ensureDir(path))
        throw std::runtime_error("Cannot create folder: " + path.toStdString());
    return path;
}
} // namespace

QString WorkspacePaths::appFolder()
{
    return KorvelGlobal::getAppFolderForDesktop();
}

QString WorkspacePaths::workspacesRoot()
{
    return QDir(appFolder()).filePath(QStringLiteral("workspaces"));
}

QString WorkspacePaths::workspaceDir(const QString &id)
{
    // The check comes before any path is built. An id containing "/" or ".." throws, since the
    // shape allows only "W-", lower-case letters, digits and hyphens.
    if (!WorkspaceId::isValid(id))
        throw std::invalid_argument("Not a workspace id: " + id.toStdString());
    ensureFolder(appFolder());
    ensureFolder(workspacesRoot());
    return ensureFolder(QDir(workspacesRoot()).filePath(id));
}

QString WorkspacePaths::mediaDir(const QString &id)
{
    return ensureFolder(QDir(workspaceDir(id)).filePath(QLatin1String(mediaFolderName)));
}

QString WorkspacePaths::databaseFile(const QString &id)
{
    // Only the folder is created; the database file itself is not.
    return QDir(workspaceDir(id)).filePath(QLatin1String(databaseFileName));
}

QString WorkspacePaths::legacyDatabaseFile()
{
    // No id and no folder creation here; the path is only returned.
    return QDir(appFolder()).filePath(QStringLiteral("no-legacy-windows-app/") + QLatin1String(databaseFileName));
}

} // namespace korvel
