/*
 * Turns a name proposed by the report page into a path in the export cache, writes the decoded
 * Base64 bytes there, and derives export base names and icon labels. handleDownload decodes before
 * reserving, so text that is not Base64 creates no folder. reserveFile cleans the name and makes a
 * new folder under the cache's exports directory, named by the current millisecond time. The
 * static helpers use no cache state.
 */
#include "report/report_export_bridge.h"

#include "cache/file_cache_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace korvel {

QString ReportExportBridge::cleanFileName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    out = out.replace(blanks, QStringLiteral(" ")).trimmed();
    // A name that is empty after trimming, or is "." or "..", would name no file or a directory,
    // so "file" is returned instead.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("file");
    return out;
}

QString ReportExportBridge::exportFileName(const QString &templateTitle)
{
    if (templateTitle.isEmpty())
        return QStringLiteral("-");
    QString out = templateTitle;
    // Characters are deleted, not replaced, so "Q1/Q2: sales" gives "Q1Q2 sales".
    static const QRegularExpression banned(QStringLiteral("[/<>|?\"'@:*%^{}]"));
    return out.remove(banned);
}

QString ReportExportBridge::exportIcon(const QString &key, const QString &title)
{
    const QString text = (key + QLatin1Char(' ') + title).toLower();
    static const QRegularExpression image(QStringLiteral("png|jpe?g|image|img|تصویر|عکس"));
    static const QRegularExpression excel(QStringLiteral("xlsx?|excel|csv|اکسل"));
    // Image words are tested first, so a text with both, such as "png excel", gets "Gallery".
    if (image.match(text).hasMatch())
        return QStringLiteral("Gallery");
    if (excel.match(text).hasMatch())
        return QStringLiteral("Excel");
    if (text.contains(QLatin1String("pdf")))
        return QStringLiteral("File");
    return QStringLiteral("SquareTopDown");
}

QString ReportExportBridge::reserveFile(const QString &proposedName)
{
    const QString name = cleanFileName(proposedName);
    // The cached file bears the cleaned name itself, in a folder of its own per export.
    const QString folder = _cache.folder() + QStringLiteral("/exports/") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QString dir = folder;
    // Two exports in the same millisecond get suffixes -1, -2 and so on, so each export gets a
    // folder of its own.
    for (int i = 1; QFileInfo::exists(dir); ++i)
        dir = folder + QLatin1Char('-') + QString::number(i);
    if (!QDir().mkpath(dir))
        throw std::runtime_error(("Cannot create " + dir).toStdString());
    return dir + QLatin1Char('/') + name;
}

QString ReportExportBridge::handleDownload(const QString &base64, const QString &proposedName)
{
    // AbortOnBase64DecodingErrors makes malformed text fail here instead of being skipped over.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::invalid_argument("The exported file is not valid Base64");
    const QString path = reserveFile(proposedName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(*decoded) != decoded.decoded.size())
        throw std::runtime_error(("Cannot write " + path).toStdString());
    return path;
}

} // namespace korvel
