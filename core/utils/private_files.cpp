#include "utils/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <sys/stat.h>

namespace korvel {

namespace {
void tightenEntry(const QByteArray &native)
{
    struct stat st;
    // lstat: a link planted in the tree must not make us change its target.
    if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return;
    const mode_t wanted = S_ISDIR(st.st_mode) ? mode_t(0700) : mode_t(st.st_mode & 0700);
    if ((st.st_mode & 07777) != wanted)
        ::chmod(native.constData(), wanted);
}
} // namespace

bool PrivateFiles::ensureDir(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(clean).isDir()) {
        const QString parent = QFileInfo(clean).path();
        if (parent != clean && !QFileInfo(parent).isDir() && !ensureDir(parent))
            return false;
        if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && !QFileInfo(clean).isDir())
            return false;
    }
    tighten(clean);
    return true;
}

bool PrivateFiles::openForWrite(QFile &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode | QIODevice::WriteOnly, filePermissions))
        return false;
    tighten(file.fileName());
    return true;
}

void PrivateFiles::tighten(const QString &path)
{
    tightenEntry(QFile::encodeName(path));
}

void PrivateFiles::tightenTree(const QString &root)
{
    const QFileInfo info(root);
    if (!info.isDir())
        return;
    // A data folder the user moved elsewhere and linked is still theirs; links below it are not
    // followed.
    const QString top = info.isSymLink() ? info.canonicalFilePath() : root;
    tighten(top);
    QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        tighten(it.next());
}

} // namespace korvel
