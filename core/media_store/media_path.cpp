/*
 * Turns folder names and extensions from users or stored rows into path pieces under a media root.
 * Folder parts lose characters and device names that Windows rejects. Extensions are normalised,
 * and the folder that results is checked to stay inside the root. resolveFilePath chains
 * resolveFolder and buildFileName, and resolveFolder throws std::invalid_argument instead of
 * falling back to a default.
 */
#include "media_store/media_path.h"

#include <QDir>
#include <QRegularExpression>
#include <stdexcept>

namespace korvel {

namespace {
const QRegularExpression &illegal()
{
    // Matches the characters Windows forbids in names plus control characters 0–31; static, so the
    // pattern is compiled once.
    static const QRegularExpression re(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1F]"));
    return re;
}
const QRegularExpression &reserved()
{
    // Anchored, so only a whole component that is a device name matches, in any case: "nul"
    // becomes "nul_", but "nul.txt" is left alone.
    static const QRegularExpression re(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Chops trailing characters found in chars one at a time; "a. ." with ". " gives "a".
QString trimEnd(QString text, const QString &chars)
{
    while (!text.isEmpty() && chars.contains(text.back()))
        text.chop(1);
    return text;
}
// Compares against the cleaned root plus "/", so a path under the sibling "/r2" is not taken as
// inside "/r"; path must already be cleaned.
bool isInside(const QString &path, const QString &root)
{
    const QString r = QDir::cleanPath(root);
    return path == r || path.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}
} // namespace

QString MediaPath::sanitizeComponent(const QString &component)
{
    // Example: " a:b. " is trimmed to "a:b.", then becomes "a_b.", then "a_b"; the reserved-name
    // test runs after trimming, so "CON." ends as "CON_".
    QString text = component.trimmed();
    text.replace(illegal(), QStringLiteral("_"));
    text = trimEnd(text, QStringLiteral(". "));
    if (text.isEmpty())
        text = QStringLiteral("_");
    if (reserved().match(text).hasMatch())
        text += QLatin1Char('_');
    return text;
}

QString MediaPath::normalizeExtension(const QString &extension)
{
    QString text = extension;
    // Query and fragment are cut before anything else, then illegal characters are removed rather
    // than replaced: ".PNG?x=1" gives "png", returned as ".png".
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        text.truncate(cut);
    text = text.trimmed().toLower();
    text.remove(illegal());
    while (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    text = trimEnd(text, QStringLiteral(". "));
    return text.isEmpty() ? QStringLiteral(".jpg") : QLatin1Char('.') + text;
}

QString MediaPath::extensionOf(const QString &path)
{
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = normalized.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or only a leading one as in ".hidden", gives "", which normalizeExtension turns into
    // ".jpg".
    if (dot <= 0)
        return QString();
    return name.mid(dot);
}

QString MediaPath::buildFileName(const QString &uuid, const QString &extension)
{
    return uuid + normalizeExtension(extension);
}

QString MediaPath::resolveFolder(const QString &rootPath)
{
    return resolveFolder(rootPath, QLatin1String(folderName));
}

QString MediaPath::resolveFolder(const QString &rootPath, const QString &folder)
{
    QStringList components;
    // Splits on both separators and drops blank, "." and ".." parts, so "../images" keeps only
    // "images".
    for (const QString &part : folder.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
            continue;
        components << sanitizeComponent(part);
    }
    // Nothing usable is left, as for "" or "/..".
    if (components.isEmpty())
        throw std::invalid_argument("Invalid argument (folder): Not a usable media folder name: " + folder.toStdString());
    const QString result = QDir::cleanPath(rootPath + QLatin1Char('/') + components.join(QLatin1Char('/')));
    // A second guard after cleaning: root "/r" with "images" gives "/r/images", which passes.
    if (!isInside(result, rootPath))
        throw std::invalid_argument("Invalid argument (folder): Media folder escapes the media root: " + folder.toStdString());
    return QDir::toNativeSeparators(result);
}

QString MediaPath::resolveFilePath(const QString &rootPath, const QString &extension, const QString &uuid)
{
    return QDir(resolveFolder(rootPath)).filePath(buildFileName(uuid, extension));
}

} // namespace korvel
