// The app module's entry point, called by the runner once the application object exists.
#include <QMainWindow>
#include <QWidget>

#include "platform/host_services.h"

extern "C" Q_DECL_EXPORT int korvel_app_entry(korvel::platform::HostServices *host)
{
    QMainWindow *window = host->mainWindow();
    window->setWindowTitle(QStringLiteral("Korvel"));
    window->setCentralWidget(new QWidget(window));
    return 0;
}
