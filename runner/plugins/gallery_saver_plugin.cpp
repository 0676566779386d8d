/*
 * Copies an image into the user's Pictures folder, or into one album subfolder of it, under a name
 * that does not overwrite an existing file. Every failure returns an empty string.
 */
#include "gallery_saver_plugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace korvel::runner {

QString GallerySaverPlugin::freeTarget(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    // completeBaseName keeps all but the last suffix, so a taken "a.tar.gz" becomes "a.tar(1).gz"
    // and a taken "notes" becomes "notes(1)".
    const QString suffix = name.suffix().isEmpty() ? QString() : "." + name.suffix();
    QString target = dir.filePath(fileName);
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = dir.filePath(QString("%1(%2)%3").arg(base).arg(n).arg(suffix));
    return target;
}

QString GallerySaverPlugin::saveImage(const QString &imagePath, const QString &album)
{
    QImageReader reader(imagePath);
    // This only checks that a reader for the file's format is found, not that the whole image
    // decodes.
    if (!reader.canRead())
        return {};
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        return {};
    if (!album.isEmpty()) {
        // The album is one folder level, never a path out of Pictures.
        const QString safe = QFileInfo(album).fileName();
        if (safe.isEmpty() || safe == "." || safe == "..")
            return {};
        folder = QDir(folder).filePath(safe);
    }
    if (!QDir().mkpath(folder))
        return {};
    const QString target = freeTarget(folder, QFileInfo(imagePath).fileName());
    return QFile::copy(imagePath, target) ? target : QString();
}

} // namespace korvel::runner
