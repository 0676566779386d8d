// A stand-in app module for the runner's process tests. It reports on standard output what the
// runner gives it, and behaves as asked through KORVEL_PROBE_* variables.
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

#include "platform/host_services.h"

namespace {

// Every report line starts with "probe: " and is flushed at once, so a test reading the piped
// output sees it before the process exits.
void say(const QString &line)
{
    std::fprintf(stdout, "probe: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

// C linkage keeps this exact unmangled symbol name. The return value is read from
// KORVEL_PROBE_EXIT_CODE, which gives zero when the variable is unset.
extern "C" Q_DECL_EXPORT int korvel_app_entry(korvel::platform::HostServices *host)
{
    using namespace korvel::platform;
    // Set first, so any use of HostServices::current() during the calls below sees this host.
    HostServices::setCurrent(host);
    QMainWindow *window = host->mainWindow();
    window->setCentralWidget(new QLabel("probe", window));
    // The arguments are joined with | so that a test can compare the whole list on a single line.
    say("started title=" + window->windowTitle() + " args=" + host->arguments().join('|'));
    say(QString("webview folder=%1").arg(qEnvironmentVariable("WEBVIEW2_USER_DATA_FOLDER")));
    // As the app module's window step does: the runner itself registers no scheme.
    host->urlScheme().registerScheme("korvel");

    if (const auto link = host->appLinks().initialLink())
        say("initial link " + *link);
    // Each link delivered later is reported on its own line.
    host->appLinks().listen([](const QString &link) { say("link " + link); });

    const QString flushFile = qEnvironmentVariable("KORVEL_PROBE_FLUSH_FILE");
    const int asyncMs = qEnvironmentVariableIntValue("KORVEL_PROBE_ASYNC_SHUTDOWN_MS");
    // A positive delay takes precedence: shutdown completes only when the timer calls finished,
    // and the flush file is written just before that.
    if (asyncMs > 0) {
        host->setAsyncShutdownHandler([asyncMs, flushFile](std::function<void()> finished) {
            say("shutdown started");
            QTimer::singleShot(asyncMs, [finished, flushFile] {
                if (!flushFile.isEmpty()) {
                    if (FILE *f = std::fopen(flushFile.toLocal8Bit().constData(), "w")) {
                        std::fputs("flushed", f);
                        std::fclose(f);
                    }
                }
                say("shutdown finished");
                finished();
            });
        });
    } else if (!flushFile.isEmpty()) {
        host->setShutdownHandler([flushFile] {
            if (FILE *f = std::fopen(flushFile.toLocal8Bit().constData(), "w")) {
                std::fputs("flushed", f);
                std::fclose(f);
            }
            say("shutdown finished");
        });
    }

    if (qEnvironmentVariableIntValue("KORVEL_PROBE_PREVENT_CLOSE") == 1) {
        WindowManagerChannel &wm = host->windowManager();
        wm.setPreventClose(true);
        // As the app's close dialog does: asked once, then the window really closes.
        wm.addListener([&wm](WindowEvent event) {
            if (event != WindowEvent::Close)
                return;
            say("close blocked");
            wm.setPreventClose(false);
            // The first Close unblocks closing and retries after 200 ms, so the output shows one
            // blocked close followed by a real one.
            QTimer::singleShot(200, [&wm] { wm.close(); });
        });
    }
    // These timers use window as their context, so they are dropped if the window is destroyed
    // first.
    if (qEnvironmentVariableIntValue("KORVEL_PROBE_CLOSE_AFTER_MS") > 0)
        QTimer::singleShot(qEnvironmentVariableIntValue("KORVEL_PROBE_CLOSE_AFTER_MS"), window,
                           [window] { window->close(); });
    if (qEnvironmentVariableIntValue("KORVEL_PROBE_MINIMIZE") == 1)
        QTimer::singleShot(50, window, [host] {
            host->windowManager().minimize();
            say(QString("minimized=%1").arg(host->windowManager().isMinimized()));
        });
    if (qEnvironmentVariableIntValue("KORVEL_PROBE_MAXIMIZE") == 1)
        QTimer::singleShot(50, window, [host] {
            host->windowManager().maximize();
            say(QString("maximized=%1").arg(host->windowManager().isMaximized()));
        });
    if (qEnvironmentVariableIntValue("KORVEL_PROBE_THROW_IN_EVENT") == 1) {
        host->setUncaughtErrorHandler([](const QString &error, const QString &where) {
            say("uncaught " + error + " in " + where);
        });
        // A timer's handler that throws; the loop must go on to the next one.
        QTimer::singleShot(50, window, [] { throw std::runtime_error("probe boom"); });
        // This line is reported only if the event loop survived the throw.
        QTimer::singleShot(150, window, [] { say("still running"); });
    }
    return qEnvironmentVariableIntValue("KORVEL_PROBE_EXIT_CODE");
}
