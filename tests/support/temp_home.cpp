#include "support/temp_home.h"

#include <QDir>
#include <QStandardPaths>

namespace korvel::test {

static const QByteArray kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                   "XDG_RUNTIME_DIR"};

TempHome::TempHome()
{
    for (const auto &v : kVars) {
        _wasSet[v] = qEnvironmentVariableIsSet(v.constData());
        _saved[v] = qgetenv(v.constData());
    }
    const QString root = _dir.path();
    QDir().mkpath(root + "/.local/share");
    QDir().mkpath(root + "/.config");
    QDir().mkpath(root + "/.cache");
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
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

} // namespace korvel::test
