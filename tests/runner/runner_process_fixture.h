#pragma once
// Runs real korvel processes in a private HOME and runtime folder and reads their trace lines.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace korvel::test {

class RunnerProcesses {
public:
    // `withProbeModule`: a copy of the program beside the probe app module that reports on
    // standard output; otherwise the built program with the real app module.
    explicit RunnerProcesses(bool withProbeModule = true);
    ~RunnerProcesses();

    QString root() const { return _dir.path(); }
    QString home() const { return _dir.path() + "/home"; }
    QString dataHome() const { return home() + "/.local/share"; }
    QString program() const { return _program; }
    QProcessEnvironment &environment() { return _env; }

    QProcess *start(const QStringList &arguments);
    // Waits until the process has printed a line containing `text`; false on time-out or exit.
    static bool waitForLine(QProcess *process, const QString &text, int timeoutMs = 15000);
    static QString output(QProcess *process);
    // Exit code of a finished process, or -1 when it did not end normally within the time.
    static int waitForExit(QProcess *process, int timeoutMs = 15000);

private:
    QTemporaryDir _dir;
    QString _program;
    QProcessEnvironment _env;
    std::vector<std::unique_ptr<QProcess>> _processes;
};

} // namespace korvel::test
