#pragma once
// What the runner offers the app module. The two sides share only the headers in this folder:
// the runner implements these interfaces, the app module calls them.
#include <QString>
#include <QStringList>

class QMainWindow;
class QObject;

namespace korvel::platform {

class HostServices {
public:
    virtual ~HostServices() = default;

    // The program's main window; the app module puts its root view into it.
    virtual QMainWindow *mainWindow() = 0;

    // The command-line arguments without the program path.
    virtual QStringList arguments() const = 0;

    // A platform facility by channel name ("app_links", "notifications", ...), or nullptr when
    // the runner registered none under that name.
    virtual QObject *plugin(const QString &channel) const = 0;
};

} // namespace korvel::platform

// The app module's entry point, looked up by name in the loaded library. It runs on the event
// loop's thread after the QApplication exists and returns once its start-up has been scheduled;
// a non-zero result makes the runner exit with that code.
extern "C" {
typedef int (*KorvelAppEntryFn)(korvel::platform::HostServices *host);
}
#define KORVEL_APP_ENTRY_SYMBOL "korvel_app_entry"
