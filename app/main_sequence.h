#pragma once
// The start-up of the app module in its fixed order: preferences, workspace, global state,
// parameters and language, crash capture, window, hot keys, install source, the root view, the
// diagnostics line and the app links. Each step waits for the one before unless it is marked as
// running in the background; a guarded step's failure is logged and start-up goes on, any other
// failure is logged and ends the start-up there.
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

class QWidget;
#include <functional>

namespace korvel {

namespace platform {
class HostServices;
}

class MyApp;

struct StartupStep {
    QString name;
    std::function<QCoro::Task<void>()> run;
    bool awaited = true;
    bool guarded = false;
};

class MainSequence {
public:
    // The steps of this application, in order, for the given host (none: no window steps).
    static QList<StartupStep> steps(platform::HostServices *host);

    // Runs the steps in order. Completes with the name of the step that stopped the start-up, or
    // an empty text when every step ran. onStep sees each step's name as it starts.
    static QCoro::Task<QString> run(QList<StartupStep> steps, std::function<void(const QString &)> onStep = {});

    // The module entry's work: records the host, registers the shutdown handler and schedules
    // the steps on the event loop. Returns 0.
    static int start(platform::HostServices *host);

    // What the process does before it exits after the main window closed: the buffered
    // operation-log entries are written into the still mounted workspace, then the workspace is
    // unmounted (its database closed). The preferences store writes each change through.
    static void shutdown();

    // The mounted root view, or none before step "rootView".
    static MyApp *rootView();

    // Reloads the start-up parameters: the theme bound to the global state and applied, the
    // development-backend flag and the PIN lock read again from the preferences.
    static void initParameters();

    // "WebView2 diagnostics: runtime=… userDataFolderEnv=… exe=… os=…"
    static QString webViewDiagnosticsLine();

    // Completes once window has been exposed and has painted its first frame, or after timeoutMs
    // when that has not happened by then (a window that is never shown).
    static QCoro::Task<void> firstFrame(QWidget *window, int timeoutMs);
};

} // namespace korvel
