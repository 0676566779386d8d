#pragma once
// Crash capture: uncaught errors are written to the file log in the category "Crash" and, unless
// the silent mode is on, reported on a page the user confirms. Nothing is sent anywhere.
// Failures of network vector images while offline are neither logged nor reported.
#include <QCoro/QCoroTask>
#include <QHash>
#include <exception>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvel {

namespace platform {
class HostServices;
}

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

    // Installs the process hooks: an exception that escapes an event handler is caught at the
    // event loop by the host and reported as a platform error, and the program goes on; one that
    // would still end the process (thrown where nothing can catch it) is logged first. Call once
    // after init(). Without a host only the last hook is installed.
    static void installErrorHooks(platform::HostServices *host);

    // Builds a screen; when the builder throws, the failure is reported as a UI error and the
    // error view takes the screen's place. `where` names the screen in the report.
    static QWidget *buildOrErrorView(const std::function<QWidget *()> &build, const QString &where);
    // The view that replaces a screen that failed to build, in the current language.
    static QWidget *errorView(const QString &details);

    // The text of a caught exception: its message, or "unknown error".
    static QString errorText(std::exception_ptr e);

    // Runs a task nobody waits for; a failure it ends with is reported as a platform error
    // instead of vanishing with the task.
    static void runInBackground(QCoro::Task<void> task, const QString &what);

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
