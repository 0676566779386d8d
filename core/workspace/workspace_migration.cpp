/*
 * Scans the workspaces root for folders the registry does not list and turns each one into a
 * personal entry, sorted oldest first. An entry's creation time comes from its folder's metadata
 * change time. The file also builds fresh personal entries and checks for the legacy database
 * file, turning errors into an empty list or false.
 */
#include "workspace/workspace_migration.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "workspace_model/workspace_id.h"
#include "workspace_model/workspace_paths.h"

namespace korvel {

QList<WorkspaceModel> WorkspaceMigration::recoverOrphanedWorkspaces(const QSet<QString> &registeredIds)
{
    QList<WorkspaceModel> adopted;
    try {
        const QDir root(WorkspacePaths::workspacesRoot());
        if (!root.exists())
            return adopted;
        // Symbolic links are not listed, so a linked folder is never adopted.
        const QFileInfoList entries = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &folder : entries) {
            const QString name = folder.fileName();
            // Names that are not workspace ids, and ids the registry already holds, are skipped.
            if (!WorkspaceId::isValid(name) || registeredIds.contains(name))
                continue;
            // A folder without a database file is not adopted.
            if (!QFileInfo(QDir(folder.absoluteFilePath()).filePath(QLatin1String(WorkspacePaths::databaseFileName))).isFile())
                continue;
            WorkspaceModel entry;
            entry.id = name;
            entry.kind = WorkspaceKind::limited;
            // The folder's metadata change time becomes createdAtMs and decides the oldest-first
            // order below.
            entry.createdAtMs = folder.metadataChangeTime().toMSecsSinceEpoch();
            adopted.append(entry);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[WorkspaceMigration] orphan recovery failed:" << e.what();
        // Any error discards every entry found so far.
        return {};
    }
    // The sort is stable, so folders with equal times keep the directory listing order.
    std::stable_sort(adopted.begin(), adopted.end(),
                     [](const WorkspaceModel &a, const WorkspaceModel &b) { return a.createdAtMs < b.createdAtMs; });
    if (!adopted.isEmpty()) {
        QStringList ids;
        for (const auto &entry : adopted)
            ids << entry.id;
        qDebug().noquote() << QStringLiteral("[WorkspaceMigration] recovered %1 orphaned workspace(s): %2")
                                  .arg(adopted.size())
                                  .arg(ids.join(QStringLiteral(", ")));
    }
    return adopted;
}

WorkspaceModel WorkspaceMigration::newAdoptionWorkspace()
{
    WorkspaceModel entry;
    entry.id = WorkspaceId::generate();
    entry.kind = WorkspaceKind::limited;
    entry.createdAtMs = QDateTime::currentMSecsSinceEpoch();
    return entry;
}

bool WorkspaceMigration::hasLegacyData()
{
    try {
        return QFileInfo::exists(WorkspacePaths::legacyDatabaseFile());
    } catch (const std::exception &e) {
        qDebug().noquote() << "[WorkspaceMigration] hasLegacyData check failed:" << e.what();
        return false;
    }
}

} // namespace korvel
