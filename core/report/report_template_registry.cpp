/*
 * Unpacks the ZIP template packages found in the asset folder into one subfolder each under the
 * templates folder, and reads each subfolder's info.json back into ReportTemplateModel values.
 * resolveFolder creates the templates folder and records it in _templatesFolder.
 * ensureExtractedNow, getAll and getByCategory each call it first, and extractedPathFor refuses to
 * answer until one of them has. extractPackage writes a package into a sibling staging folder,
 * checking sizes against the class limits and dropping entries whose names would escape that
 * folder. Only after every entry is written does it swap the staging folder in for the old one. A
 * version.txt marker written after each extraction decides whether a package is skipped next time.
 */
#include "report/report_template_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include "utils/private_files.h"
#include <QStandardPaths>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

namespace korvel {

namespace {

// zip_discard closes the archive without writing anything back, and the unique_ptr runs it on
// every exit from extractPackage, whether by return or by throw.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// Builds the message as what, a colon and the path, e.g. "Cannot write: /x/y"; callers throw the
// returned value.
std::runtime_error zipError(const QString &what, const QString &path)
{
    return std::runtime_error((what + QStringLiteral(": ") + path).toStdString());
}

// A Unix-made entry keeps its st_mode in the upper 16 bits of the external attributes, and the
// entry counts as a link when those bits' file type is S_IFLNK. When the attributes cannot be
// read, or the entry was made on another system, it is treated as a plain entry.
bool isSymlinkEntry(zip_t *z, zip_uint64_t i)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The entry's place inside the folder, or nothing when the name would leave it.
std::optional<QString> entryTarget(const QString &folder, const QString &name)
{
    // Rejects names that are empty, absolute, use backslashes, hold a NUL, or start with a drive
    // letter such as "C:".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return std::nullopt;
    // Any ".." component is refused outright, e.g. "docs/../x", even when it would resolve back
    // inside the folder.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return std::nullopt;
    // Second guard after normalising: a name such as "./" cleans to the folder itself, which lacks
    // the trailing separator and so is refused.
    const QString target = QDir::cleanPath(folder + QLatin1Char('/') + name);
    if (!target.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    return target;
}

} // namespace

// Only stores its arguments; nothing on disk is touched until resolveFolder runs.
ReportTemplateRegistry::ReportTemplateRegistry(QString assetFolder, LocaleProvider localeProvider, QString templatesFolder)
    : _assetFolder(std::move(assetFolder)), _localeProvider(std::move(localeProvider)),
      _configuredFolder(std::move(templatesFolder))
{
}

QString ReportTemplateRegistry::defaultTemplatesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/report_templates");
}

// An empty configured folder falls back to the default. _templatesFolder is set only after the
// folder exists, so a failed call leaves any earlier value in place.
QString ReportTemplateRegistry::resolveFolder()
{
    const QString folder = QDir::cleanPath(_configuredFolder.isEmpty() ? defaultTemplatesFolder() : _configuredFolder);
    // The rendered pages in it hold the ledger's names and amounts: the user's alone.
    if (!PrivateFiles::ensureDir(folder))
        throw std::runtime_error(("Cannot create the report templates folder: " + folder).toStdString());
    _templatesFolder = folder;
    return folder;
}

void ReportTemplateRegistry::extractPackage(const QString &zipPath, const QString &targetFolder)
{
    int error = 0;
    // A null handle means libzip could not open the file; error receives its code, but the code is
    // not reported.
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!z)
        throw zipError(QStringLiteral("Unreadable template package"), zipPath);
    // A negative count is libzip's failure result.
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0 || count > maxEntries)
        throw zipError(QStringLiteral("Template package has too many entries"), zipPath);

    // Sizes are checked before anything is written, and again while reading (the directory may lie).
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0)
            throw zipError(QStringLiteral("Corrupt template package"), zipPath);
        // Entries whose size the central directory does not give are not counted here; the read
        // loop below still limits them. Example: five entries of 30 MiB each pass the 32 MiB
        // per-entry check, but the running total reaches 150 MiB at the fifth entry, exceeds 128
        // MiB, and the package is refused before any file is written.
        if ((st.valid & ZIP_STAT_SIZE) && (qint64(st.size) > maxEntryBytes || (total += qint64(st.size)) > maxPackageBytes))
            throw zipError(QStringLiteral("Template package too large"), zipPath);
    }

    const QString folder = QDir::cleanPath(targetFolder);
    // Entries go to "<target>.extracting" beside the target. A leftover from an interrupted run is
    // removed first so its files cannot mix into this one.
    const QString staging = folder + QStringLiteral(".extracting");
    QDir(staging).removeRecursively();
    if (!PrivateFiles::ensureDir(staging))
        throw zipError(QStringLiteral("Cannot create folder"), staging);
    try {
        qint64 written = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *rawName = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (!rawName)
                throw zipError(QStringLiteral("Corrupt template package"), zipPath);
            const QString name = QString::fromUtf8(rawName);
            const auto target = entryTarget(staging, name);
            // Skipped entries are dropped silently; the package still installs without them.
            if (!target || isSymlinkEntry(z.get(), zip_uint64_t(i)))
                continue; // outside the folder or a link: never written
            // A trailing slash marks a directory entry, so only the folder is created.
            if (name.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(*target);
                continue;
            }
            // Parent folders are made here for files whose directory entry is absent from the
            // package or comes later in it.
            QDir().mkpath(QFileInfo(*target).absolutePath());
            zip_file_t *f = zip_fopen_index(z.get(), zip_uint64_t(i), 0);
            if (!f)
                throw zipError(QStringLiteral("Corrupt template package entry ") + name, zipPath);
            QFile out(*target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                zip_fclose(f);
                throw zipError(QStringLiteral("Cannot write"), *target);
            }
            char buffer[64 * 1024];
            qint64 entryBytes = 0;
            for (;;) {
                // The limits are enforced on the bytes actually decompressed. A directory that
                // understates sizes still stops at maxEntryBytes per entry or maxPackageBytes in
                // all.
                const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
                if (n < 0) {
                    zip_fclose(f);
                    throw zipError(QStringLiteral("Corrupt template package entry ") + name, zipPath);
                }
                if (n == 0)
                    break;
                entryBytes += n;
                written += n;
                if (entryBytes > maxEntryBytes || written > maxPackageBytes) {
                    zip_fclose(f);
                    throw zipError(QStringLiteral("Template package too large"), zipPath);
                }
                if (out.write(buffer, n) != n) {
                    zip_fclose(f);
                    throw zipError(QStringLiteral("Cannot write"), *target);
                }
            }
            if (zip_fclose(f) != 0) // checksum mismatch shows here
                throw zipError(QStringLiteral("Corrupt template package entry ") + name, zipPath);
        }
        // The old version goes whole, so no stale script of it survives beside the new one.
        if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively())
            throw zipError(QStringLiteral("Cannot empty the template folder"), folder);
        // Until this rename succeeds, the staging folder holds the only copy of the new files.
        if (!QDir().rename(staging, folder))
            throw zipError(QStringLiteral("Cannot move the extracted template into place"), folder);
    } catch (...) {
        // Any failure, including those of the two steps above, deletes the staging folder and
        // rethrows the original exception.
        QDir(staging).removeRecursively();
        throw;
    }
}

// Resolving first records the folder that extractedPathFor needs, even when every package is then
// skipped.
void ReportTemplateRegistry::ensureExtractedNow(bool forceExtract)
{
    const QString folder = resolveFolder();
    QStringList packages = QDir(_assetFolder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    for (const QString &package : std::as_const(packages)) {
        if (!package.endsWith(QLatin1String(".zip")))
            continue; // the name filter ignores case; the asset rule does not
        // The package name without ".zip" names the folder, e.g. "invoice.zip" extracts to
        // "<folder>/invoice".
        const QString target = folder + QLatin1Char('/') + package.chopped(4);
        const QString marker = target + QStringLiteral("/version.txt");
        if (!forceExtract && QFileInfo::exists(marker))
            continue;
        extractPackage(_assetFolder + QLatin1Char('/') + package, target);
        // The marker is written only after a successful extraction, through QSaveFile so it
        // appears whole or not at all. It holds the local time, but only its existence is checked
        // above.
        QSaveFile out(marker);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8()) < 0 ||
            !out.commit())
            throw zipError(QStringLiteral("Cannot write"), marker);
    }
}

// Runs the whole extraction synchronously on the calling thread before the task completes; nothing
// is awaited.
QCoro::Task<void> ReportTemplateRegistry::ensureExtracted(bool forceExtract)
{
    ensureExtractedNow(forceExtract);
    co_return;
}

std::vector<ReportTemplateModel> ReportTemplateRegistry::getAll()
{
    const QString folder = resolveFolder();
    std::vector<ReportTemplateModel> out;
    // Subfolders come back in name order, which the stable sort below keeps among equal
    // displayOrder values. A subfolder without info.json is skipped.
    const QStringList subfolders = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &sub : subfolders) {
        QFile info(folder + QLatin1Char('/') + sub + QStringLiteral("/info.json"));
        if (!info.exists())
            continue;
        if (!info.open(QIODevice::ReadOnly))
            throw std::runtime_error(("Cannot read " + info.fileName()).toStdString());
        const QByteArray bytes = info.readAll();
        // Parsing with exceptions off yields a discarded value on bad JSON, which is turned into
        // ReportTemplateFormatError. A fromJson failure likewise aborts the whole listing.
        const auto json = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (json.is_discarded())
            throw ReportTemplateFormatError(("Invalid JSON in " + info.fileName()).toStdString());
        out.push_back(ReportTemplateModel::fromJson(json, _localeProvider));
    }
    // Equal display orders keep the folder name order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ReportTemplateModel &a, const ReportTemplateModel &b) { return a.displayOrder < b.displayOrder; });
    return out;
}

// Re-reads every description through getAll, so it throws in the same cases. A template matches
// only when one of its categories equals the argument exactly, case included. Matches are moved
// out of the temporary list in order.
std::vector<ReportTemplateModel> ReportTemplateRegistry::getByCategory(const QString &templateCategory)
{
    std::vector<ReportTemplateModel> out;
    for (auto &t : getAll())
        if (t.categories.contains(templateCategory))
            out.push_back(std::move(t));
    return out;
}

QString ReportTemplateRegistry::extractedPathFor(const QString &templateId) const
{
    // Set by resolveFolder, so one of ensureExtractedNow, getAll or getByCategory must have
    // succeeded first.
    if (_templatesFolder.isEmpty())
        throw std::logic_error("ReportTemplateRegistry.ensureExtracted() must run before extractedPathFor().");
    // An id names one folder directly under the templates folder, never a path.
    if (templateId.isEmpty() || templateId.contains(QLatin1Char('/')) || templateId.contains(QLatin1Char('\\')) ||
        templateId == QLatin1String(".") || templateId == QLatin1String(".."))
        throw std::invalid_argument(("Invalid report template id: " + templateId).toStdString());
    // The folder is not checked for existence; an id that was never extracted still yields a path.
    return _templatesFolder + QLatin1Char('/') + templateId;
}

} // namespace korvel
