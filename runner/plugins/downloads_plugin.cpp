/*
 * Finds the downloads folder and hands files to the desktop: the freedesktop FileManager1 service
 * on the session bus when it is registered, otherwise QDesktopServices with a file URL.
 */
#include "downloads_plugin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "runner_trace.h"

namespace korvel::runner {

QString DownloadsPlugin::downloadsPath() const
{
    // Follows the user's folder settings (user-dirs.dirs), else ~/Downloads.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty location, or one equal to home, falls back to ~/Downloads, or to an empty string
    // when home is missing; unlike a configured folder, that fallback is not created here.
    if (path.isEmpty() || path == QDir::homePath())
        return QDir::home().exists() ? QDir::home().filePath("Downloads") : QString();
    QDir().mkpath(path);
    return path;
}

bool DownloadsPlugin::revealInFileManager(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QUrl fileUrl = QUrl::fromLocalFile(info.absoluteFilePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered("org.freedesktop.FileManager1")) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems");
        // ShowItems takes a list of file URIs and a startup id, which is left empty.
        call << QStringList{fileUrl.toString()} << QString();
        // send only queues the call and does not wait for a reply, so true means the request went
        // out, not that the file was shown.
        if (bus.send(call)) {
            trace("file manager asked to show " + info.absoluteFilePath());
            return true;
        }
    }
    // The fallback opens the containing folder without selecting the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool DownloadsPlugin::openFile(const QString &filePath)
{
    const QFileInfo info(filePath);
    // Only regular files are opened; folders and missing paths give false.
    if (!info.isFile())
        return false;
    trace("file handed to the desktop: " + info.absoluteFilePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace korvel::runner
