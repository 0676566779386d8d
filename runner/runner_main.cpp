#include "runner_main.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMainWindow>
#include <cstdio>

#include "platform/host_services.h"

namespace korvel::runner {

namespace {

class RunnerHost final : public platform::HostServices {
public:
    RunnerHost(QMainWindow *window, QStringList args) : _window(window), _args(std::move(args)) {}
    QMainWindow *mainWindow() override { return _window; }
    QStringList arguments() const override { return _args; }
    QObject *plugin(const QString &) const override { return nullptr; }

private:
    QMainWindow *_window;
    QStringList _args;
};

} // namespace

int runnerMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvel");
    QApplication::setOrganizationName("Quenloft");

    QMainWindow window;
    window.setWindowTitle("Korvel");
    window.resize(1280, 720);
    window.move(10, 10);

    QStringList args = QApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    RunnerHost host(&window, args);

    const QString modulePath = QDir(QApplication::applicationDirPath()).filePath("data/korvel_app");
    QLibrary module(modulePath);
    auto entry = reinterpret_cast<KorvelAppEntryFn>(module.resolve(KORVEL_APP_ENTRY_SYMBOL));
    if (!entry) {
        std::fprintf(stderr, "korvel: cannot load the app module: %s\n",
                     qPrintable(module.errorString()));
        return 1;
    }
    if (const int rc = entry(&host); rc != 0)
        return rc;
    window.show();
    return app.exec();
}

} // namespace korvel::runner
