/*
 * Writes the application's log lines and the context files beside them. Each general line is
 * stamped from a replaceable clock, echoed to the live console when it is on, and appended to the
 * day's file through one shared appender that keeps up to four files open. API lines skip the
 * stamp and the context files. The context files (device facts, a tree of the data folder, a tree
 * of the assets folder) are written once per process: either synchronously at the first general
 * line, or earlier on a background task from prepareContextFiles, which that line then waits for.
 * Settings live in two function-local statics, the logger state and the environment, and shareLogs
 * packs the log folder into an AES-encrypted zip.
 */
#include "logger/zv_logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "utils/private_files.h"
#include "utils/year_offsets.h"

namespace korvel {

namespace {

// Process-wide logger settings plus the flags that make the context files be written once.
// contextFilesWritten is set both by a synchronous write and as soon as prepareContextFiles starts
// its task.
struct LoggerState {
    std::function<void(const QString &)> liveSink;
    std::function<qint64()> clock;
    QString assetsRoot;
    bool contextFilesWritten = false;
    // Set only while _writeContextFiles runs, so a general line logged meanwhile does not start
    // another write.
    bool writingContextFiles = false;
    // The context files being written on a thread of their own (prepareContextFiles); a general
    // line waits for them.
    std::mutex contextTaskMutex;
    // Not valid until prepareContextFiles starts a task, and emptied again by
    // rewriteContextFilesAtNextLine; guarded by contextTaskMutex.
    std::shared_future<void> contextTask;
};

// Built on first use, so its lifetime does not depend on the order in which other static objects
// are initialised.
LoggerState &state()
{
    static LoggerState s;
    return s;
}

// An installed clock wins over the system clock, so dailyFile can be driven across midnight.
qint64 nowMicros()
{
    if (state().clock)
        return state().clock();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Local time with milliseconds, and microseconds when they are not zero.
QString stamp(qint64 epochMicros, const QString &pattern)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(epochMicros / 1000);
    QString s = t.toString(pattern);
    // The remainder is normalised to 0..999 even for a negative input. For example,
    // 1700000000123456 µs formats 1700000000123 ms by the pattern and then appends "456", while
    // 1700000000123000 µs appends nothing.
    const qint64 micros = ((epochMicros % 1000) + 1000) % 1000;
    if (micros != 0)
        s += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return s;
}

// The debug console; the start-up sequence may silence qDebug, so the live console writes itself.
void debugPrint(const QString &text)
{
    // Writes straight to stderr and adds its own newline, so callers pass text without a trailing
    // line break.
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

// Opens, appends and closes the file on each call; the directory tree uses it, not the daily
// lines. Returns false when the file cannot be opened or the write is short.
bool appendTo(const QString &path, const QString &text)
{
    PrivateFiles::ensureDir(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!PrivateFiles::openForWrite(f, QIODevice::Append)) {
        debugPrint(f.errorString());
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size();
}

// The daily log files stay open between lines: opening, tightening and closing a file for every
// line cost a dozen system calls, and one sync run alone writes some thirty lines. Before each line
// the name is looked up once more, so a file removed or replaced meanwhile is opened afresh and no
// line goes to a file nobody can see; a new day's name or another data folder opens its own file.
class DailyFileAppender {
public:
    bool append(const QString &path, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        const QMutexLocker lock(&_mutex);
        // At most two tries: first the cached handle, then, after a short write or failed flush, a
        // freshly opened one. Flushing each line puts it in the file before the call returns.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Open &open = fileFor(path);
            // Opening failed, and fileFor left an entry with no file, so the next line tries to
            // open the file again.
            if (!open.file)
                return false;
            if (open.file->write(bytes) == bytes.size() && open.file->flush())
                return true;
            _open.erase(path); // written short: start again on a fresh handle once
        }
        return false;
    }

private:
    // An open file together with the device and inode it had when opened, used to notice when the
    // name points elsewhere.
    struct Open {
        std::unique_ptr<QFile> file;
        dev_t device = 0;
        ino_t inode = 0;
    };

    // True only when the path still exists and names the same device and inode. A file deleted or
    // renamed away makes stat fail or report another inode.
    static bool sameFile(const QString &path, const Open &open)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == open.device
               && st.st_ino == open.inode;
    }

    // Returns the cached entry while it still matches the file on disk; otherwise it opens the
    // path in append mode and records its identity. The returned reference points into _open and
    // stays valid until the next erase or clear.
    Open &fileFor(const QString &path)
    {
        auto it = _open.find(path);
        if (it != _open.end() && it->second.file && sameFile(path, it->second))
            return it->second;
        // When a fifth name is needed, all handles are dropped and closed rather than one being
        // chosen for eviction.
        if (_open.size() >= 4) // the general and the API log of a day or two
            _open.clear();
        Open &open = _open[path];
        // Resets a stale entry for this path, which closes its old handle before the new one is
        // opened.
        open = Open();
        PrivateFiles::ensureDir(QFileInfo(path).absolutePath());
        auto file = std::make_unique<QFile>(path);
        if (!PrivateFiles::openForWrite(*file, QIODevice::Append)) {
            debugPrint(file->errorString());
            return open;
        }
        struct stat st {};
        // Without the descriptor's identity the file could not be checked later, so the entry is
        // left without a file.
        if (::fstat(file->handle(), &st) != 0)
            return open;
        open.device = st.st_dev;
        open.inode = st.st_ino;
        open.file = std::move(file);
        return open;
    }

    QMutex _mutex;
    std::map<QString, Open> _open;
};

bool appendLine(const QString &path, const QString &text)
{
    // Created on first use and never destroyed, so no destructor runs at exit and a line logged
    // during another static's teardown still finds it.
    static DailyFileAppender *appender = new DailyFileAppender(); // lines may come until the very end
    return appender->append(path, text);
}

// Creates or truncates the file and writes the whole text; the context files use it because they
// start over on every write.
bool replaceContent(const QString &path, const QString &text)
{
    PrivateFiles::ensureDir(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!PrivateFiles::openForWrite(f, QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size();
}

// The name changes at local midnight, and the appender then opens the new day's file at the next
// line.
QString dailyFile(const QString &prefix)
{
    // The local day is kept for a second, so a line does not ask the time zone again.
    const QDate day = localDayOf(nowMicros() / 1000).date;
    // QDate formats with ASCII digits whatever the UI language.
    return ZvLogger::logFolder() + QLatin1Char('/') + prefix + QLatin1Char('_')
           + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

// Lists folders before files, each group sorted ignoring case, indented two spaces per depth
// level. Symbolic links are neither listed nor followed. Folders whose names begin with TMPL are
// listed but not entered.
void describeFolder(const QString &path, int depth, QString &out)
{
    QDir dir(path);
    // A missing or unreadable folder adds nothing rather than failing.
    if (!dir.exists() || !dir.isReadable())
        return;
    QFileInfoList dirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const auto byLowerName = [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName().toLower() < b.fileName().toLower();
    };
    std::sort(dirs.begin(), dirs.end(), byLowerName);
    std::sort(files.begin(), files.end(), byLowerName);
    const QString indent = QString(depth * 2, QLatin1Char(' '));
    for (const QFileInfo &d : dirs) {
        out += indent + QStringLiteral("+ ") + d.fileName() + QStringLiteral(" \n");
        if (!d.fileName().startsWith(QLatin1String("TMPL")))
            describeFolder(d.absoluteFilePath(), depth + 1, out);
    }
    for (const QFileInfo &f : files)
        out += indent + QStringLiteral("- ") + f.fileName() + QStringLiteral(" (") + ZvLogger::formatBytes(f.size())
               + QStringLiteral(") \n");
}

struct AssetNode {
    QString name;
    bool isFolder = false;
    std::vector<std::unique_ptr<AssetNode>> children;

    // Finds the child with this name and kind, or appends a new one, so a folder and a file of the
    // same name stay separate nodes. The search is linear over the children.
    AssetNode *child(const QString &n, bool folder)
    {
        for (auto &c : children)
            if (c->name == n && c->isFolder == folder)
                return c.get();
        children.push_back(std::make_unique<AssetNode>());
        children.back()->name = n;
        children.back()->isFolder = folder;
        return children.back().get();
    }
};

// Children are printed in insertion order, which is the sorted manifest order, with + for folders
// and - for files.
void renderAssets(const AssetNode &node, int depth, QString &out)
{
    const QString indent = QString(depth * 2, QLatin1Char(' '));
    for (const auto &c : node.children) {
        out += indent + (c->isFolder ? QStringLiteral("+ ") : QStringLiteral("- ")) + c->name + QStringLiteral(" \n");
        if (c->isFolder)
            renderAssets(*c, depth + 1, out);
    }
}

// setAssetsRoot overrides the default; an empty override falls back to data/assets beside the
// executable.
QString assetsRoot()
{
    if (!state().assetsRoot.isEmpty())
        return state().assetsRoot;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets");
}

// Where the context files go and what they describe, worked out on the thread that asks for them.
struct ContextFilePaths {
    QString logFolder;
    QString dataFolder;
    QString assetsRoot;
};

// Reads the environment callbacks and the assets setting; prepareContextFiles calls this before
// starting its thread, so the task never reads them.
ContextFilePaths contextFilePaths()
{
    return {ZvLogger::logFolder(), ZvLogger::logLocation(), assetsRoot()};
}

// Exceptions from walking or writing are printed, so a failing tree never stops the caller.
void appendDocumentTree(const QString &dataFolder, const QString &filePath)
{
    try {
        QString text;
        // Depth 4 indents the top-level entries by eight spaces.
        describeFolder(dataFolder, 4, text);
        if (!appendTo(filePath, text))
            debugPrint(QStringLiteral("printDocumentTree failed: cannot append to ") + filePath);
    } catch (const std::exception &e) {
        debugPrint(QStringLiteral("printDocumentTree failed: ") + QString::fromUtf8(e.what()));
    }
}

void writeDeviceFile(const ContextFilePaths &paths)
{
    const QString path = paths.logFolder + QStringLiteral("/_deviceInfo.txt");
    // Refills the shared parameter list before reading it, so the file reflects the facts as they
    // are now.
    ZvDeviceLogger::loadDeviceInfo();
    QString text;
    for (const auto &[k, v] : ZvDeviceLogger::deviceParameters())
        text += QStringLiteral("\n ") + k + QStringLiteral(": ") + v;
    if (!replaceContent(path, text))
        debugPrint(QStringLiteral("_localLogFileDeviceData failed: ") + path);
}

void writeDirectoryMap(const ContextFilePaths &paths)
{
    const QString path = paths.logFolder + QStringLiteral("/_directoryMap.txt");
    // Empties the file first, since appendDocumentTree only appends; if emptying fails, the tree
    // is still appended to whatever is there.
    if (!replaceContent(path, QString()))
        debugPrint(QStringLiteral("printDocumentTree failed: ") + path);
    appendDocumentTree(paths.dataFolder, path);
}

void writeAssetMap(const ContextFilePaths &paths)
{
    const QString &root = paths.assetsRoot;
    QStringList manifest;
    // Collects every file below the root as a path relative to it; the sort keeps the rendered
    // tree in a stable order whatever order the file system returns.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        manifest << QDir(root).relativeFilePath(it.next());
    manifest.sort();
    AssetNode tree;
    for (const QString &asset : manifest) {
        // Prefixing assets/ gives the tree one top folder. For example, img/a.png of 1536 bytes
        // becomes the folders assets and img and a file node named "a.png (1.50 KB)", so the size
        // is part of the name.
        const QStringList segments = (QStringLiteral("assets/") + asset).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        AssetNode *node = &tree;
        for (int i = 0; i + 1 < segments.size(); ++i)
            node = node->child(segments[i], true);
        node->child(segments.last() + QStringLiteral(" (") + ZvLogger::formatBytes(QFileInfo(root + '/' + asset).size())
                        + QStringLiteral(")"),
                    false);
    }
    QString text;
    // Depth 2 indents the assets folder by four spaces.
    renderAssets(tree, 2, text);
    if (!replaceContent(paths.logFolder + QStringLiteral("/_assetsMap.txt"), text))
        debugPrint(QStringLiteral("_printAssetTree failed: cannot write the asset map"));
}

// The device file, the directory map and the asset map, one after the other; a failure of one
// is printed and the next still runs. Only file work: safe on any thread.
void writeContextFiles(const ContextFilePaths &paths)
{
    // Each step gets its own try block, so an exception in one is printed and the next still runs;
    // anything not derived from std::exception is dropped silently.
    for (void (*step)(const ContextFilePaths &) : {&writeDeviceFile, &writeDirectoryMap, &writeAssetMap}) {
        try {
            step(paths);
        } catch (const std::exception &e) {
            debugPrint(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }
}

// The context files' task begun by prepareContextFiles, if any.
std::shared_future<void> contextTask()
{
    // The shared_future is copied under the lock, so callers can wait on it without holding the
    // mutex while the task runs.
    std::lock_guard lock(state().contextTaskMutex);
    return state().contextTask;
}

} // namespace

// ---- LogModel ----

QString LogModel::body() const
{
    QString out;
    // Each argument becomes "\n key: value" in order. A null value prints as null, while an empty
    // non-null one prints nothing after the colon.
    for (const auto &[k, v] : arguments)
        out += QStringLiteral("\n ") + k + QStringLiteral(": ") + (v.isNull() ? QStringLiteral("null") : v);
    return out;
}

QString LogModel::toString(qint64 epochMicros) const
{
    // For example, title "[Nav] open" with one argument id=7 gives the stamp in braces, "{Korvel
    // Logger} ===> [Nav] open", then a line " id: 7" and a closing newline.
    return QLatin1Char('{') + stamp(epochMicros, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
           + QStringLiteral("} {Korvel Logger} ===> ") + title + body() + QLatin1Char('\n');
}

QString LogModel::toStringForApi() const { return title + body() + QLatin1Char('\n'); }

// ---- writing ----

void ZvLogger::log(const QString &message, const LogArgs &args) { _saveLog({message, args}); }

void ZvLogger::event(const QString &message, const QString &category, const LogArgs &args)
{
    _saveLog({QLatin1Char('[') + category + QStringLiteral("] ") + message, args});
}

void ZvLogger::warning(const QString &message, const QString &category, const std::optional<QString> &error,
                       const LogArgs &args)
{
    // The cause, when given, goes before the caller's arguments.
    LogArgs all;
    if (error)
        all.emplace_back(QStringLiteral("cause"), *error);
    all.insert(all.end(), args.begin(), args.end());
    _saveLog({QStringLiteral("[WARN][") + category + QStringLiteral("] ") + message, all});
}

void ZvLogger::error(const QString &message, const QString &category, const std::optional<QString> &error,
                     const std::optional<QString> &stackTrace, const LogArgs &args)
{
    // The cause comes first, then the caller's arguments, and the stack trace last.
    LogArgs all;
    if (error)
        all.emplace_back(QStringLiteral("cause"), *error);
    all.insert(all.end(), args.begin(), args.end());
    if (stackTrace)
        all.emplace_back(QStringLiteral("where it happened"), *stackTrace);
    _saveLog({QStringLiteral("[ERROR][") + category + QStringLiteral("] ") + message, all});
}

void ZvLogger::logApi(const QString &message) { _saveLogApi({message, {}}); }

void ZvLogger::_saveLog(const LogModel &model)
{
    try {
        // The time is taken before any waiting, so the stamp shows when the call was made, not
        // when the context files finished.
        const QString line = model.toString(nowMicros());
        // Echoed before the wait below, so the live console shows the line even while the context
        // files are still being written.
        _publishLive(line);
        // Waits for a task started by prepareContextFiles. The task stays stored, so later lines
        // find it finished and go on at once.
        if (const std::shared_future<void> task = contextTask(); task.valid())
            task.wait();
        // Only the first general line of a process, or the first after
        // rewriteContextFilesAtNextLine, writes them here; writingContextFiles stops a line logged
        // during that write from starting another.
        if (!state().contextFilesWritten && !state().writingContextFiles)
            _writeContextFiles();
        // A failed append loses only this line; the appender opens the file again for the next
        // one.
        if (!appendLine(dailyFile(QStringLiteral("log")), line))
            debugPrint(QStringLiteral("log line lost"));
    } catch (const std::exception &e) {
        // No exception leaves the logger; unknown ones are swallowed without output.
        debugPrint(QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

// API lines neither wait for nor trigger the context files, and they carry no time stamp.
void ZvLogger::_saveLogApi(const LogModel &model)
{
    try {
        const QString line = model.toStringForApi();
        _publishLive(line);
        if (!appendLine(dailyFile(QStringLiteral("logApi")), line))
            debugPrint(QStringLiteral("api log line lost"));
    } catch (const std::exception &e) {
        debugPrint(QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

void ZvLogger::_publishLive(const QString &text)
{
    // Nothing is echoed unless the environment's console flag is true.
    if (!verbose())
        return;
    QString trimmed = text;
    // The formatted line ends in a newline; it is trimmed so the sink or debugPrint adds its own.
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    if (state().liveSink)
        state().liveSink(trimmed);
    else
        debugPrint(trimmed);
}

// Runs the steps on the calling thread. contextFilesWritten is set even when a step failed, so the
// files are not retried until rewriteContextFilesAtNextLine.
void ZvLogger::_writeContextFiles()
{
    state().writingContextFiles = true;
    writeContextFiles(contextFilePaths());
    state().writingContextFiles = false;
    state().contextFilesWritten = true;
}

void ZvLogger::prepareContextFiles()
{
    // Returns when the files are written, being written synchronously, or already handed to a
    // task.
    if (state().contextFilesWritten || state().writingContextFiles)
        return;
    // The paths are read here, on the caller's thread; the thread only writes files.
    const ContextFilePaths paths = contextFilePaths();
    std::lock_guard lock(state().contextTaskMutex);
    // launch::async runs the writing on its own thread, and share lets several lines wait on it.
    // The flag is set at once, so the next general line waits on this task instead of writing the
    // files itself.
    state().contextTask = std::async(std::launch::async, [paths] { writeContextFiles(paths); }).share();
    state().contextFilesWritten = true;
}

// ---- other operations ----

void ZvLogger::initLogger() { cleanUp(); }

void ZvLogger::cleanUp()
{
    try {
        const QDir dir(logFolder());
        // No folder yet means nothing to clean.
        if (!dir.exists())
            return;
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden);
        // For logApi_ and log_ separately, files are ordered newest first by modification time,
        // and every one after the tenth is removed; twelve log_ files lose the two oldest. The
        // context files start with an underscore and match neither prefix.
        for (const QString prefix : {QStringLiteral("logApi_"), QStringLiteral("log_")}) {
            QFileInfoList kind;
            for (const QFileInfo &f : files)
                if (f.fileName().startsWith(prefix))
                    kind << f;
            std::sort(kind.begin(), kind.end(),
                      [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
            for (int i = 10; i < kind.size(); ++i)
                QFile::remove(kind[i].absoluteFilePath());
        }
    } catch (const std::exception &e) {
        debugPrint(QStringLiteral("Cant Clean Up ==>  ") + QString::fromUtf8(e.what()));
    }
}

namespace {
LoggerEnvironment &environment()
{
    // Default-constructed with empty callbacks, so logLocation, verbose and logArchivePassword use
    // their fallbacks until setEnvironment is called.
    static LoggerEnvironment env;
    return env;
}
} // namespace

void ZvLogger::setEnvironment(LoggerEnvironment env) { environment() = std::move(env); }

QString ZvLogger::logLocation()
{
    // An installed data-folder callback wins. Otherwise the folder is the platform's generic data
    // location, or ~/.local/share when Qt reports none, plus a korvel subfolder.
    if (const auto &folder = environment().dataFolder)
        return folder();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/korvel");
}

QString ZvLogger::logFolder() { return logLocation() + QStringLiteral("/log"); }

bool ZvLogger::verbose()
{
    try {
        const auto &enabled = environment().liveConsoleEnabled;
        // An unset callback means off, and a throwing one is also treated as off.
        return enabled && enabled();
    } catch (...) {
        return false;
    }
}

QString ZvLogger::formatBytes(qint64 bytes)
{
    static const char *units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    // Zero and negative sizes both show 0 B.
    if (bytes < 1)
        return QStringLiteral("0 B");
    // The unit is the largest power of 1024 not above the size, found exactly (a logarithm
    // in doubles puts 1048576 a hair below 2 and shows it in KB).
    int index = 0;
    qint64 unit = 1;
    // index stops at 6 (EB). For example, 1536 bytes passes once (1536/1024 = 1 ≥ 1) and shows
    // 1.50 KB, while 1048576 passes twice and shows 1.00 MB.
    while (index < 6 && bytes / 1024 >= unit) {
        unit *= 1024;
        ++index;
    }
    return QStringLiteral("%1 %2").arg(double(bytes) / double(unit), 0, 'f', 2).arg(QLatin1String(units[index]));
}

QString ZvLogger::timeStamp(const QString &pattern) { return stamp(nowMicros(), pattern); }

void ZvLogger::printDocumentTree(const QString &filePath)
{
    appendDocumentTree(logLocation(), filePath);
}

QString ZvLogger::logArchivePassword()
{
    try {
        const auto &password = environment().archivePassword;
        // An unset or throwing callback gives the empty string, which shareLogs refuses.
        return password ? password() : QString();
    } catch (...) {
        return QString();
    }
}

Result<QString> ZvLogger::shareLogs()
{
    const QString password = logArchivePassword();
    if (password.isEmpty())
        return FailureModel(QStringLiteral("The log archive password is not configured"));
    // Checked before touching the file system, so a build without AES support leaves any previous
    // archive in place.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        return FailureModel(QStringLiteral("AES encryption is not available for the log archive"));

    // The archive sits in the data folder, outside the log folder, so the walk below never packs
    // it into itself.
    const QString archivePath = logLocation() + QStringLiteral("/korvel_log.zip");
    QFile::remove(archivePath);
    PrivateFiles::ensureDir(logFolder());
    int err = 0;
    zip_t *zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip)
        return FailureModel(QStringLiteral("Cannot create %1").arg(archivePath));
    const QByteArray pass = password.toUtf8();
    const QDir root(logFolder());
    // Every entry name is the path relative to the log folder under a log/ prefix, so unpacking
    // recreates one log folder.
    bool ok = zip_dir_add(zip, "log", ZIP_FL_ENC_UTF_8) >= 0;
    QDirIterator it(logFolder(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString path = it.next();
        const QByteArray name = (QStringLiteral("log/") + root.relativeFilePath(path)).toUtf8();
        if (it.fileInfo().isDir()) {
            ok = zip_dir_add(zip, name.constData(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        // Start 0 and length -1 take the whole file.
        zip_source_t *src = zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
        if (!src) {
            ok = false;
            break;
        }
        const zip_int64_t index = zip_file_add(zip, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // When zip_file_add fails, the source still belongs to the caller and is freed here;
            // on success the archive owns it.
            zip_source_free(src);
            ok = false;
            break;
        }
        // Each file entry is encrypted on its own; folder entries carry no data and get no
        // encryption.
        ok = zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_AES_256, pass.constData()) == 0;
    }
    // On any failure the unfinished archive is discarded and its file removed, so no partial
    // archive is left behind.
    if (!ok) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        QFile::remove(archivePath);
        return FailureModel(QStringLiteral("Cannot build the log archive: %1").arg(why));
    }
    // If zip_close fails, the handle stays open and is discarded here.
    if (zip_close(zip) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        QFile::remove(archivePath);
        return FailureModel(QStringLiteral("Cannot write the log archive: %1").arg(why));
    }
    // Readable and writable by the owner only.
    QFile::setPermissions(archivePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return archivePath;
}

void ZvLogger::setLiveConsoleSink(std::function<void(const QString &)> sink) { state().liveSink = std::move(sink); }
void ZvLogger::setClock(std::function<qint64()> clock) { state().clock = std::move(clock); }
void ZvLogger::setAssetsRoot(const QString &path) { state().assetsRoot = path; }
void ZvLogger::rewriteContextFilesAtNextLine()
{
    // Waits for a running task so it cannot still be writing after the flag is reset, then forgets
    // the task so later lines do not wait on it.
    if (const std::shared_future<void> task = contextTask(); task.valid())
        task.wait();
    {
        std::lock_guard lock(state().contextTaskMutex);
        state().contextTask = {};
    }
    // The next general line sees the flag false and writes the files for the data folder as it is
    // then.
    state().contextFilesWritten = false;
}

// ---- device facts ----

std::vector<std::pair<QString, QString>> &ZvDeviceLogger::deviceParameters()
{
    // Shared list, refilled by loadDeviceInfo and read by writeDeviceFile.
    static std::vector<std::pair<QString, QString>> params;
    return params;
}

void ZvDeviceLogger::loadDeviceInfo()
{
    auto &p = deviceParameters();
    // Cleared first, so repeated loads do not pile up duplicate entries.
    p.clear();
#ifdef NDEBUG
    p.emplace_back(QStringLiteral("environment"), QStringLiteral("release"));
#else
    p.emplace_back(QStringLiteral("environment"), QStringLiteral("debug"));
#endif
    // The program's version text is "<version>+<build number>".
    const QString full = QCoreApplication::applicationVersion();
    // For example, "1.2.3+45" gives version 1.2.3 and build number 45; without a + the build
    // number is empty.
    p.emplace_back(QStringLiteral("version"), full.section(QLatin1Char('+'), 0, 0));
    p.emplace_back(QStringLiteral("appName"), QCoreApplication::applicationName());
    p.emplace_back(QStringLiteral("buildNumber"), full.section(QLatin1Char('+'), 1));
    // The organization domain when it is set, else the application name.
    p.emplace_back(QStringLiteral("packageName"), QCoreApplication::organizationDomain().isEmpty()
                                                      ? QCoreApplication::applicationName()
                                                      : QCoreApplication::organizationDomain());
    p.emplace_back(QStringLiteral("computerName"), QSysInfo::machineHostName());
    p.emplace_back(QStringLiteral("numberOfCores"), QString::number(QThread::idealThreadCount()));
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // Total physical memory in MiB; left out when sysconf reports an error or zero.
    if (pages > 0 && pageSize > 0)
        p.emplace_back(QStringLiteral("systemMemoryInMegabytes"),
                       QString::number(qint64(pages) * qint64(pageSize) / (1024 * 1024)));
}

} // namespace korvel
