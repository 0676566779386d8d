#pragma once
// Points HOME and the XDG folders at a fresh temporary folder for as long as it lives, and puts
// the previous values back afterwards.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

namespace korvel::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return _dir.path(); }
    QString dataHome() const { return _dir.path() + "/.local/share"; }
    QString configHome() const { return _dir.path() + "/.config"; }
    // Everything the file logger wrote to its daily general logs under this home, oldest first.
    QString generalLog() const;

private:
    QTemporaryDir _dir;
    std::map<QByteArray, QByteArray> _saved;
    std::map<QByteArray, bool> _wasSet;
};

} // namespace korvel::test
