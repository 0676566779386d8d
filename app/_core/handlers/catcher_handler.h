#pragma once
// Crash capture: uncaught errors are written to the file log in the category "Crash" and, unless
// the silent mode is on, reported on a page the user confirms. Nothing is sent anywhere.
// Failures of network vector images while offline are neither logged nor reported.
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

struct CatcherTexts {
    QString pageTitle, pageDescription, accept, cancel;
};

struct CatcherOptions {
    int reportHandlersTimeoutMs = 5000;
    bool reportSilentErrors = true;
    QString screenshotsPath;           // none
    int repeatedReportIntervalMs = 3000;
    bool silent = true;                // silent: nothing shown; otherwise the report page with the trace
    bool consoleHandler = false;       // debug builds print accepted reports to the console
    QHash<QString, CatcherTexts> texts; // by language code
};

class CatcherHandler {
public:
    // Builds both option sets from the silent-mode settings as they are now; a change takes
    // effect at the next start.
    static void init();
    static const CatcherOptions &releaseOptions();
    static const CatcherOptions &debugOptions();
    // The set in force for this build.
    static const CatcherOptions &options();

    // Installs the process hooks: an uncaught exception that would end the process is logged
    // first. Call once after init().
    static void installErrorHooks();

    // An error caught while a screen was built or updated, with the library that caught it.
    static void reportUiError(const QString &error, const QString &library, const std::optional<QString> &stackTrace);
    // An error that reached the event loop (an uncaught asynchronous failure).
    static void reportPlatformError(const QString &error, const std::optional<QString> &stackTrace);

    // A socket failure of a network vector image while offline.
    static bool _isOfflineNetworkSvg(const std::optional<QString> &error, const std::optional<QString> &stackTrace);

    // How the report page is shown (title, description, accept, cancel, trace); replaceable for
    // tests and by the root view. Counts of pages shown so far.
    static void setReportPage(std::function<void(const CatcherTexts &, const QString &trace)> page);
    static void setClock(std::function<qint64()> msClock);

private:
    static void fileReport(const QString &error, const std::optional<QString> &stackTrace);
};

} // namespace korvel
