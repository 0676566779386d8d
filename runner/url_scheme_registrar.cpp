#include "url_scheme_registrar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "runner_trace.h"

namespace korvel::runner {

UrlSchemeRegistrar::UrlSchemeRegistrar(QString executablePath, QObject *parent)
    : QObject(parent), _executablePath(std::move(executablePath))
{
}

bool UrlSchemeRegistrar::isValidScheme(const QString &scheme)
{
    // Lower case only: the scheme becomes part of a file name and of a MIME type.
    static const QRegularExpression pattern("^[a-z][a-z0-9+.-]{0,63}$");
    return pattern.match(scheme).hasMatch();
}

QString UrlSchemeRegistrar::desktopFileName(const QString &scheme)
{
    return scheme + "-url-handler.desktop";
}

QString UrlSchemeRegistrar::quoteExecArgument(const QString &argument)
{
    // Inside a quoted Exec argument these four are escaped with a backslash.
    QString quoted;
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    // A literal percent sign would otherwise read as a field code.
    quoted.replace('%', "%%");
    // The key file's own escapes come last: its reader undoes them first.
    QString escaped;
    for (const QChar c : quoted) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

QString UrlSchemeRegistrar::desktopEntry(const QString &executablePath, const QString &scheme)
{
    QString scheme1 = scheme;
    if (!scheme1.isEmpty())
        scheme1[0] = scheme1[0].toUpper();
    return QString("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=%1\n"
                   "Comment=URL:%1\n"
                   "Exec=%2 %u\n"
                   "Icon=korvel\n"
                   "Terminal=false\n"
                   "NoDisplay=true\n"
                   "MimeType=x-scheme-handler/%3;\n")
        .arg(scheme1, quoteExecArgument(executablePath), scheme);
}

bool UrlSchemeRegistrar::registerScheme(const QString &scheme)
{
    if (!isValidScheme(scheme) || _executablePath.isEmpty())
        return false;
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath("applications");
    if (!QDir().mkpath(folder))
        return false;
    // Checked at every start and written again when it differs, so a moved or updated program is
    // registered again; an entry that is up to date is left alone (no replacement, no sync to disk,
    // and the desktop database, made from the entries, needs no update).
    const QString path = QDir(folder).filePath(desktopFileName(scheme));
    const QByteArray entry = desktopEntry(_executablePath, scheme).toUtf8();
    QFile current(path);
    const bool upToDate = current.open(QIODevice::ReadOnly) && current.size() == entry.size() && current.readAll() == entry;
    current.close();
    if (upToDate) {
        trace("url scheme desktop entry up to date: " + path);
    } else {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(entry);
        if (!file.commit())
            return false;
        trace("url scheme desktop entry written: " + file.fileName());
    }

    // The scheme's default handler is claimed at every start.
    runDesktopCommand("xdg-mime", {"default", desktopFileName(scheme), "x-scheme-handler/" + scheme});
    if (!upToDate)
        runDesktopCommand("update-desktop-database", {folder});
    return true;
}

void UrlSchemeRegistrar::runDesktopCommand(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        trace(program + " not found; skipped");
        return;
    }
    // An argument list, never a shell; start-up does not wait for it.
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    ++_pending;
    auto done = [this, process, program] {
        trace(program + " finished");
        process->deleteLater();
        if (--_pending == 0)
            emit commandsFinished();
    };
    connect(process, &QProcess::finished, this, done);
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            done();
    });
    process->start(path, arguments);
}

} // namespace korvel::runner
