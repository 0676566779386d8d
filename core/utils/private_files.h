#pragma once
// The user's data (the data folder, workspaces, databases, images, logs) is readable by the user
// alone: folders 0700, files 0600. New ones are made that way and older ones are tightened at start.
#include <QFile>
#include <QFileDevice>
#include <QString>

namespace korvel {

class PrivateFiles {
public:
    static constexpr QFileDevice::Permissions filePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions folderPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

    // Creates the folder with its missing parents, each new one 0700, and tightens the folder
    // itself to 0700. False when it cannot be made.
    static bool ensureDir(const QString &path);
    // Opens for writing; a file that does not exist yet is created 0600 (never readable by others
    // in between), an existing one is tightened.
    static bool openForWrite(QFile &file, QIODevice::OpenMode mode);
    // Takes group and other bits away from a file or folder; a symbolic link is left alone.
    static void tighten(const QString &path);
    // Tightens a folder and everything below it without following symbolic links: folders become
    // 0700, files lose their group and other bits.
    static void tightenTree(const QString &root);
};

} // namespace korvel
