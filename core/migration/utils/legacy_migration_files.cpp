#include "migration/utils/legacy_migration_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

#include "migration/utils/java_serialization_reader.h"
#include "utils/private_files.h"

namespace korvel {

QString LegacyMigrationFiles::folderPath()
{
    // In the user's own cache folder, not the shared temporary folder: another user cannot
    // prepare it, and another process of the program never shares its fixed file names.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/korvel/legacy_migration");
}

QString LegacyMigrationFiles::workFolder()
{
    const QString folder = folderPath();
    return PrivateFiles::ensureDir(folder) ? folder : QString();
}

QString LegacyMigrationFiles::pathOf(const QString &name)
{
    const QString folder = workFolder();
    if (folder.isEmpty())
        throw std::runtime_error("Cannot create the migration's temporary folder");
    return folder + QLatin1Char('/') + name;
}

QString LegacyMigrationFiles::write(const QString &name, const QByteArray &bytes)
{
    const QString path = pathOf(name);
    QFile::remove(path);
    QFile file(path);
    if (!PrivateFiles::openForWrite(file, QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
    return path;
}

QByteArray LegacyMigrationFiles::readBounded(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + path + ": " + file.errorString()).toStdString());
    // Read one byte past the limit rather than trusting the size the file system reports.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        throw LegacyFormatException(QStringLiteral("File is larger than allowed: ") + QFileInfo(path).fileName());
    return bytes;
}

void LegacyMigrationFiles::removeWorkFolder()
{
    QDir(folderPath()).removeRecursively();
}

} // namespace korvel
