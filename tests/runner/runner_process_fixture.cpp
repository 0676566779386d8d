/*
 * Starts the runner as real child processes for tests, each in a scratch home with its own XDG
 * folders, an offscreen display and tracing on. The constructor prepares the folders, the program
 * path and the environment once; start() launches a process with them and keeps ownership of it,
 * and the destructor kills any that are still running. waitForLine, output and waitForExit all
 * read through buffered(), which stores everything read on the process object, so text taken by
 * one call is still there for the next. With the probe module, the runner binary is copied beside
 * a data folder holding the probe library.
 */
#include "runner_process_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace korvel::test {

RunnerProcesses::RunnerProcesses(bool withProbeModule)
{
    const QString root = _dir.path();
    QDir().mkpath(home() + "/.local/share");
    QDir().mkpath(home() + "/.config");
    QDir().mkpath(home() + "/runtime");
    // The runtime folder is limited to its owner, as XDG runtime directories are required to be.
    QFile::setPermissions(home() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (withProbeModule) {
        QDir().mkpath(root + "/bin/data");
        QFile::copy(QString(KORVEL_BIN_DIR) + "/korvel", root + "/bin/korvel");
        // The copied binary is made executable for its owner.
        QFile::setPermissions(root + "/bin/korvel", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner);
        QFile::copy(QString(KORVEL_BIN_DIR) + "/../runner_probe/libkorvel_app.so",
                    root + "/bin/data/libkorvel_app.so");
        _program = root + "/bin/korvel";
    } else {
        _program = QString(KORVEL_BIN_DIR) + "/korvel";
    }
    _env = QProcessEnvironment::systemEnvironment();
    _env.insert("HOME", home());
    _env.insert("XDG_DATA_HOME", home() + "/.local/share");
    _env.insert("XDG_CONFIG_HOME", home() + "/.config");
    _env.insert("XDG_CACHE_HOME", home() + "/.cache");
    _env.insert("XDG_RUNTIME_DIR", home() + "/runtime");
    _env.insert("QT_QPA_PLATFORM", "offscreen");
    _env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    _env.insert("KORVEL_RUNNER_TRACE", "1");
    // Removed so that the runner chooses the webview data folder itself, under the scratch home.
    _env.remove("WEBVIEW2_USER_DATA_FOLDER");
    // Without a session bus address, the child does not reach the desktop's D-Bus session.
    _env.remove("DBUS_SESSION_BUS_ADDRESS");
}

RunnerProcesses::~RunnerProcesses()
{
    // Children still running are killed and waited for, up to 5 s each, so none outlives the test.
    for (auto &p : _processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QProcess *RunnerProcesses::start(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(_env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(_program, arguments);
    // The process is kept even if it failed to start; callers see that failure through its state
    // or its exit code.
    process->waitForStarted(5000);
    _processes.push_back(std::move(process));
    return _processes.back().get();
}

// Everything read so far is kept on the process object, so repeated waits see earlier lines.
static QString buffered(QProcess *process)
{
    QString out = process->property("korvelOut").toString()
        + QString::fromUtf8(process->readAllStandardOutput());
    process->setProperty("korvelOut", out);
    QString err = process->property("korvelErr").toString()
        + QString::fromUtf8(process->readAllStandardError());
    process->setProperty("korvelErr", err);
    return out + err;
}

// Polls in 50 ms steps until the text appears in standard output or error, the deadline passes, or
// the process has ended. After an exit, one last read catches output written just before it.
bool RunnerProcesses::waitForLine(QProcess *process, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (buffered(process).contains(text))
            return true;
        if (process->state() == QProcess::NotRunning)
            return buffered(process).contains(text);
        process->waitForReadyRead(50);
    }
    return false;
}

QString RunnerProcesses::output(QProcess *process)
{
    return buffered(process);
}

int RunnerProcesses::waitForExit(QProcess *process, int timeoutMs)
{
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(timeoutMs))
        return -1;
    buffered(process);
    // A crash or kill gives -1, the same as a timeout, so a code is returned only for a normal
    // exit.
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

} // namespace korvel::test
