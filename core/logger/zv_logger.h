#pragma once
// The application's one file logger. Every call appends a line to the day's log file and never
// fails: anything that goes wrong inside is printed to the debug output and swallowed, so callers
// never need to handle it. All members are static.
//
// Files, under <data folder>/log: log_yyyy-MM-dd.txt (general lines), logApi_yyyy-MM-dd.txt
// (HTTP traffic), and the context files _deviceInfo.txt, _directoryMap.txt and _assetsMap.txt,
// rewritten at the first general line of a process.
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "shared/failure_model.h"

namespace korvel {

// Named arguments of a log line, in the order they are written.
using LogArgs = std::vector<std::pair<QString, QString>>;

// One record to write: the complete message and its arguments.
struct LogModel {
    QString title;
    LogArgs arguments;

    // "\n <key>: <value>" per argument.
    QString body() const;
    // "{<local ISO time with ms[+µs]>} {Korvel Logger} ===> <title><body>\n"
    QString toString(qint64 epochMicros) const;
    // "<title><body>\n"
    QString toStringForApi() const;
};

// What the logger reads from the layers above it: the data folder, whether the live console is
// on, and the log archive password. The live settings install it; until then the logger writes
// under the production data folder with the console off and no archive password.
struct LoggerEnvironment {
    std::function<QString()> dataFolder;
    std::function<bool()> liveConsoleEnabled;
    std::function<QString()> archivePassword;
};

class ZvLogger {
public:
    static void setEnvironment(LoggerEnvironment environment);

    // A general line whose title is the message unchanged. Messages carry their category in
    // brackets, e.g. "[Nav] open /home" or "[ERROR][App] ...".
    static void log(const QString &message, const LogArgs &args = {});
    // "[<category>] <message>"
    static void event(const QString &message, const QString &category, const LogArgs &args = {});
    // "[WARN][<category>] <message>"; "cause" first when an error is given.
    static void warning(const QString &message, const QString &category, const std::optional<QString> &error = {},
                        const LogArgs &args = {});
    // "[ERROR][<category>] <message>"; "cause", the arguments, then "where it happened".
    static void error(const QString &message, const QString &category, const std::optional<QString> &error = {},
                      const std::optional<QString> &stackTrace = {}, const LogArgs &args = {});
    // A line of the HTTP log, no time stamp. Callers redact secrets before.
    static void logApi(const QString &message);

    // Once per process after the first frame: keeps the ten newest files of each daily kind.
    static void initLogger();
    static void cleanUp();

    // The data folder (the log folder is its "log" subfolder).
    static QString logLocation();
    static QString logFolder();
    // Whether the live log console is on.
    static bool verbose();
    static QString formatBytes(qint64 bytes);
    // The logger's clock as local time in the given pattern, followed by three more digits for
    // the microseconds unless they are zero (e.g. "yyyy-MM-dd HH:mm:ss.zzz").
    static QString timeStamp(const QString &pattern);
    // Appends the tree of the data folder to the given file.
    static void printDocumentTree(const QString &filePath);

    // Packs the log folder into korvel_log.zip beside it, every entry encrypted with AES-256
    // under the log-archive password setting, and returns the archive's path once it is closed.
    // Fails (and writes nothing) when no password is configured: the logs are never shared
    // unprotected.
    static Result<QString> shareLogs();
    // The log-archive password: the preference "logArchivePassword" (a build/deployment setting,
    // never prefixed; support staff hold the same value). Empty when not configured.
    static QString logArchivePassword();

    // Where echoed lines go while the live console is on (the debug console by default).
    static void setLiveConsoleSink(std::function<void(const QString &)> sink);
    // The clock, in epoch microseconds; replaceable so day changes can be tested.
    static void setClock(std::function<qint64()> clock);
    // The assets folder described in _assetsMap.txt (data/assets beside the program by default).
    static void setAssetsRoot(const QString &path);
    // Makes the next general line write the context files again (after the data folder changed).
    static void rewriteContextFilesAtNextLine();
    // Begins writing the context files (device file, directory map, asset map) on a thread of
    // their own, for the data folder as it is now, instead of at the first general line; that
    // line and every later one wait until they are written. Nothing when they are written or
    // being written already.
    static void prepareContextFiles();

private:
    static void _saveLog(const LogModel &model);
    static void _saveLogApi(const LogModel &model);
    static void _publishLive(const QString &text);
    static void _writeContextFiles();
};

// Device and application facts written into _deviceInfo.txt.
class ZvDeviceLogger {
public:
    static std::vector<std::pair<QString, QString>> &deviceParameters();
    static void loadDeviceInfo();
};

} // namespace korvel
