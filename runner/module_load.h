#pragma once
// The app module (data/libkorvel_app.so beside the program) with the libraries it needs, mapped
// and relocated on a thread of its own: begun before the application object connects to the
// display, the two overlap instead of following each other.
#include <QLibrary>
#include <QString>
#include <thread>

namespace korvel::runner {

class ModuleLoad {
public:
    // Begins loading the module at modulePath (the name without prefix or suffix, as QLibrary takes it).
    explicit ModuleLoad(const QString &modulePath);
    ~ModuleLoad();
    ModuleLoad(const ModuleLoad &) = delete;
    ModuleLoad &operator=(const ModuleLoad &) = delete;

    // The module's path, as given.
    QString path() const { return _path; }

    // Waits until the load has ended, then the exported symbol, or null when the module could not
    // be loaded or lacks the symbol (errorString() says why).
    QFunctionPointer resolve(const char *symbol);
    QString errorString() const { return _library.errorString(); }

    // The app module's path for a program at programPath: data/korvel_app in the program's folder.
    static QString modulePathFor(const QString &programPath);
    // The running program's own path, read before the application object exists (empty when unknown).
    static QString runningProgramPath();

private:
    void wait();

    QString _path;
    QLibrary _library;
    std::thread _thread;
};

} // namespace korvel::runner
