#include "runner_main.h"

#include "app_icon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include "command_line.h"
#include "font_warm_up.h"
#include "host_window.h"
#include "module_load.h"
#include "platform/host_services.h"
#include "plugins/app_links_plugin.h"
#include "plugins/app_plugins.h"
#include "runner_application.h"
#include "runner_host.h"
#include "runner_trace.h"
#include "single_instance.h"
#include "termination_signals.h"
#include "url_scheme_registrar.h"
#include "webview_data_folder.h"

namespace korvel::runner {

namespace {

QtMessageHandler gPreviousHandler = nullptr;

// How long the desktop's icon copy waits for a first frame at most.
constexpr int kIconInstallLimitMs = 3000;

// Until the main window exists, a fatal Qt error (no display, no platform plugin) means the window
// cannot be created: exit code 1 instead of an abort.
void windowCreationMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "korvel: the main window cannot be created: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

[[noreturn]] void endProcess(int code, SingleInstance &instance)
{
    instance.release();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

int runnerMain(int argc, char **argv)
{
    const QStringList arguments = commandLineArguments(argc, argv);

    // One instance per user: a later start hands its link over and ends.
    SingleInstance instance;
    const SingleInstance::Role role = instance.claim(arguments);
    if (role == SingleInstance::Role::HandedOver) {
        trace("instance: handed over");
        return 0;
    }
    if (role == SingleInstance::Role::Refused) {
        // Never a second instance on the same workspace and preferences.
        trace("instance: refused");
        std::fprintf(stderr, "%s\n", qPrintable(instance.refusal()));
        return 2;
    }
    trace("instance: primary");

    // Fontconfig's configuration and the font database are read meanwhile, before the first text
    // is measured.
    FontWarmUp fonts;
    // The app module and its libraries load on a thread of their own while the application
    // object connects to the display and the window is made; its entry is taken below.
    std::unique_ptr<ModuleLoad> module;
    if (const QString program = ModuleLoad::runningProgramPath(); !program.isEmpty())
        module = std::make_unique<ModuleLoad>(ModuleLoad::modulePathFor(program));

    prepareWebViewDataFolder();

    gPreviousHandler = qInstallMessageHandler(windowCreationMessageHandler);
    // No Qt::AA_ShareOpenGLContexts here: it would make an OpenGL context (and load the OpenGL
    // driver) in the application's constructor. The app module's report preview makes the shared
    // context itself when its web engine is first loaded.
    RunnerApplication app(argc, argv);
    fonts.applicationReady();
    QApplication::setApplicationName("korvel");
    QApplication::setOrganizationName("Quenloft");
    // The program's version resource: name and build number, read back by the footer and the logs.
    QApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION_TEXT));
    // Closing the window goes through the shutdown handler; only that path ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);

    // The program's own icon, for the window and for the desktop entry the scheme registration
    // writes. Its sizes are decoded on a thread of their own; the window gets them once its first
    // frame is on screen, which does not show them.
    const QString dataFolder = QDir(QApplication::applicationDirPath()).filePath("data");
    std::shared_future<QList<QImage>> iconImages =
        std::async(std::launch::async, [dataFolder] { return AppIcon::loadImages(dataFolder); }).share();

    HostWindow window;
    window.move(10, 10);
    window.resize(1280, 720);
    window.winId(); // the native window, now, so that a failure shows here
    qInstallMessageHandler(gPreviousHandler);
    if (!window.windowHandle()) {
        std::fprintf(stderr, "korvel: the main window cannot be created\n");
        // Ended at once, as every later exit: the threads begun above may still be at work.
        endProcess(1, instance);
    }
    // The window's icon and the desktop's copy of it (compared file by file, copied when it
    // differs) are brought up to date once the first frame is on screen: nothing on that frame
    // needs them.
    afterFirstFrame(
        &window,
        [dataFolder, iconImages] {
            QApplication::setWindowIcon(AppIcon::fromImages(iconImages.get()));
            AppIcon::installForUser(dataFolder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        },
        kIconInstallLimitMs);
    // Watched after the icon's step, so that its mark is taken first: the frame is painted when
    // the window is exposed, and the icon's upload that follows is no part of it.
    traceFirstFrame(&window);

    if (role == SingleInstance::Role::Primary && !instance.listen())
        std::fprintf(stderr, "korvel: cannot answer later starts at %s\n", qPrintable(instance.socketPath()));

    const QString executable = QFileInfo(QApplication::applicationFilePath()).absoluteFilePath();
    // The URL scheme is registered by the app module's window step, through the host's channel.
    AppPlugins plugins = registerAppPlugins(&window, arguments, executable);
    RunnerHost host(&window, arguments, plugins);

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window,
                     [&window, links = plugins.appLinks](const QStringList &handedOver) {
                         window.bringToFront();
                         links->handOver(handedOver);
                     });

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                     [&window](int number) {
                         trace(QString("signal %1").arg(number));
                         window.requestShutdown();
                     });
    QObject::connect(&window, &HostWindow::shutdownRequested, &window,
                     [&host] { host.runShutdown([] { QCoreApplication::exit(0); }); });

    // The app module lives in data/ beside the program.
    if (!module)
        module = std::make_unique<ModuleLoad>(ModuleLoad::modulePathFor(QApplication::applicationFilePath()));
    const auto entry = reinterpret_cast<KorvelAppEntryFn>(module->resolve(KORVEL_APP_ENTRY_SYMBOL));
    if (!entry) {
        std::fprintf(stderr, "korvel: cannot load the app module %s: %s\n", qPrintable(module->path()),
                     qPrintable(module->errorString()));
        endProcess(1, instance);
    }
    trace("app module loaded");
    if (const int rc = entry(&host); rc != 0) {
        std::fprintf(stderr, "korvel: the app module failed to start (%d)\n", rc);
        endProcess(rc, instance);
    }

    // Shown once the app module's first content is in place, on the loop's first turn.
    QTimer::singleShot(0, &window, [&window] {
        if (!window.isShuttingDown())
            window.show();
        trace("window shown");
    });

    const int rc = app.exec();
    trace(QString("exit %1").arg(rc));
    // The app module has flushed in its shutdown handler; nothing may run after it.
    endProcess(rc, instance);
}

} // namespace korvel::runner
