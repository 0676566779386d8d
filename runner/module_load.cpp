/*
 * Loads the app module library on a thread started by the constructor. resolve and the destructor
 * both join that thread before going on, so _library is used by one thread at a time.
 */
#include "module_load.h"

#include <QDir>
#include <QFileInfo>

namespace korvel::runner {

ModuleLoad::ModuleLoad(const QString &modulePath) : _path(modulePath), _library(modulePath)
{
    // The thread captures this, which is why the destructor joins it before _library is destroyed.
    _thread = std::thread([this] { _library.load(); });
}

ModuleLoad::~ModuleLoad()
{
    wait();
}

void ModuleLoad::wait()
{
    if (_thread.joinable())
        _thread.join();
}

QFunctionPointer ModuleLoad::resolve(const char *symbol)
{
    wait();
    return _library.resolve(symbol);
}

QString ModuleLoad::modulePathFor(const QString &programPath)
{
    return QFileInfo(programPath).absoluteDir().filePath(QStringLiteral("data/korvel_app"));
}

QString ModuleLoad::runningProgramPath()
{
    // The same link QCoreApplication::applicationFilePath() reads on this system.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace korvel::runner
