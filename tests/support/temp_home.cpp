/*
 * Gives a test its own home: the constructor saves each variable in kVars, makes the folders
 * inside the temporary folder and points the variables at them. The destructor puts each saved
 * value back and unsets those that were unset before. generalLog joins the log files it finds
 * under the data folder.
 */
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace korvel::test {

// The session bus too: without it the account's secrets go to the private folder's credentials
// file instead of the developer's own secret service.
static const QByteArray kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                   "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"};

TempHome::TempHome()
{
    for (const auto &v : kVars) {
        // qgetenv alone cannot tell an unset variable from one set to nothing, so both facts are
        // kept.
        _wasSet[v] = qEnvironmentVariableIsSet(v.constData());
        _saved[v] = qgetenv(v.constData());
    }
    const QString root = _dir.path();
    QDir().mkpath(root + "/.local/share");
    QDir().mkpath(root + "/.config");
    QDir().mkpath(root + "/.cache");
    QDir().mkpath(root + "/runtime");
    // The runtime folder is left usable by its owner only.
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // QStandardPaths then answers from the variables just set, not from its test-mode folders.
    QStandardPaths::setTestModeEnabled(false);
}

TempHome::~TempHome()
{
    for (const auto &v : kVars) {
        if (_wasSet[v])
            qputenv(v.constData(), _saved[v]);
        else
            qunsetenv(v.constData());
    }
}

QString TempHome::generalLog() const
{
    QString all;
    const QDir dir(dataHome() + "/korvel/log");
    // Files are joined in name order; any that cannot be opened is skipped.
    for (const QString &name : dir.entryList({"log_*.txt"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    return all;
}

} // namespace korvel::test
