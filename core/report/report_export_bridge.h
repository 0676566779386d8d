#pragma once
// Files a report page produces (through its "downloadFile" message) land in the report export
// cache under a cleaned name; the file names and icons of the template's exports.
#include <QString>

namespace korvel {

class FileCacheManager;

class ReportExportBridge {
public:
    explicit ReportExportBridge(FileCacheManager &cache) : _cache(cache) {}

    // Decodes the Base64 text and keeps the bytes under the cleaned name; the cached file's path.
    // Throws std::invalid_argument for text that is not Base64.
    QString handleDownload(const QString &base64, const QString &proposedName);
    // Where an export of that name is written in the cache: the cleaned name, in a new folder of
    // its own (nothing is written yet).
    QString reserveFile(const QString &proposedName);

    // Path separators, reserved characters and control characters become "_", runs of blanks
    // one blank, trimmed; "file" when nothing is left.
    static QString cleanFileName(const QString &name);
    // The export's base name from the template title: characters a file name cannot hold removed.
    static QString exportFileName(const QString &templateTitle);
    // "Gallery", "Excel", "File" or "SquareTopDown" for an export option.
    static QString exportIcon(const QString &key, const QString &title);

private:
    FileCacheManager &_cache;
};

} // namespace korvel
