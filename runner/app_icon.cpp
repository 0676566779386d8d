#include "app_icon.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>

namespace korvel::runner {

namespace {

// The files of the built theme, as paths relative to its folder ("48x48/apps/korvel.png").
QStringList themeFiles(const QDir &theme)
{
    QStringList out;
    QDirIterator it(theme.path(), {AppIcon::name() + ".png", AppIcon::name() + ".svg"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << theme.relativeFilePath(it.next());
    out.sort();
    return out;
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

} // namespace

QIcon AppIcon::load(const QString &dataFolder)
{
    return fromImages(loadImages(dataFolder));
}

QList<QImage> AppIcon::loadImages(const QString &dataFolder)
{
    const QDir theme(QDir(dataFolder).filePath(QStringLiteral("icons/hicolor")));
    QList<QImage> images;
    // The size is the theme folder's name ("48x48/apps/korvel.png"). A window icon holds its
    // sizes decoded for as long as the program runs and the window manager is handed every one of
    // them, so the largest sizes (a 512 pixel square alone is 1 MiB) stay in the desktop's theme
    // copy. Each file is read as PNG: left to guess, the reader would load every image format
    // plugin (and the libraries behind them) just to ask whether it reads PNG.
    static const QRegularExpression sizeFolder(QStringLiteral("^(\\d+)x(\\d+)/"));
    for (const QString &file : themeFiles(theme)) {
        const QRegularExpressionMatch m = sizeFolder.match(file);
        if (!file.endsWith(QLatin1String(".png")) || !m.hasMatch() || m.captured(1).toInt() > kLargestWindowIconSize)
            continue;
        QImageReader reader(theme.filePath(file), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            images << image;
    }
    return images;
}

QIcon AppIcon::fromImages(const QList<QImage> &images)
{
    QIcon icon;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

bool AppIcon::installForUser(const QString &dataFolder, const QString &dataHome)
{
    const QDir theme(QDir(dataFolder).filePath(QStringLiteral("icons/hicolor")));
    const QDir target(QDir(dataHome).filePath(QStringLiteral("icons/hicolor")));
    bool ok = true;
    for (const QString &file : themeFiles(theme)) {
        const QString from = theme.filePath(file);
        const QString to = target.filePath(file);
        if (sameContent(from, to))
            continue;
        QFile::remove(to);
        ok = QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to) && ok;
    }
    return ok;
}

} // namespace korvel::runner
