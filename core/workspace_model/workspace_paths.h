#pragma once
// Where workspaces live: <app folder>/workspaces/<id>/ with the database file and "images".
#include <QString>

namespace korvel {

class WorkspacePaths {
public:
    static constexpr const char *databaseFileName = "KorveleCheck2.db";
    static constexpr const char *mediaFolderName = "images";

    // The application's data folder (KorvelGlobal::getAppFolderForDesktop); not created here.
    static QString appFolder();

    static QString workspacesRoot();
    // The workspace's folder, created with missing parents. Throws std::invalid_argument for a
    // name that is not a workspace id, so a tampered registry cannot point outside the root.
    static QString workspaceDir(const QString &id);
    // The workspace's "images" folder, created when missing.
    static QString mediaDir(const QString &id);
    static QString databaseFile(const QString &id);
    // The older app's database, only tested for existence.
    static QString legacyDatabaseFile();
};

} // namespace korvel
