// The app module's entry point, called by the runner once the application object exists.
#include <QMainWindow>
#include <QWidget>

#include "_core/handlers/catcher_handler.h"
#include "_core/handlers/hot_key_handler.h"
#include "_core/korvel_global.h"
#include "_core/preferences/korvel_preference.h"
#include "_core/workspace/workspace_startup.h"
#include "_zv_shared/logger/zv_logger.h"
#include "platform/host_services.h"

extern "C" Q_DECL_EXPORT int korvel_app_entry(korvel::platform::HostServices *host)
{
    // Services created later reach the platform channels through the recorded host.
    korvel::platform::HostServices::setCurrent(host);
    // Settings first: everything after this reads them, the data folder included.
    const korvel::Result<void> prefs = korvel::KorvelPreference::initSP();
    if (prefs.isFailure()) {
        korvel::ZvLogger::error(QStringLiteral("preferences could not be opened"), QStringLiteral("App"),
                                prefs.failure().message());
        return 1;
    }
    korvel::ZvLogger::initLogger();
    korvel::ZvLogger::event(QStringLiteral("Start App"), QStringLiteral("App"));
    // Crash lines from here on; the global state registers and drops the workspace services at
    // every mount; the shortcuts table for the screens.
    korvel::CatcherHandler::init();
    korvel::CatcherHandler::installErrorHooks();
    korvel::KorvelGlobal::installWorkspaceHooks();
    // The start workspace is mounted before anything touches the database.
    if (const QString error = korvel::WorkspaceStartup::bootstrapNow(); !error.isEmpty())
        return 1;
    korvel::HotKeyHandler::instance().readHotKeyJson();

    QMainWindow *window = host->mainWindow();
    window->setWindowTitle(QStringLiteral("Korvel"));
    window->setCentralWidget(new QWidget(window));
    // First run of a personal workspace: the sample groups.
    korvel::WorkspaceStartup::scheduleSampleData();
    return 0;
}
