#pragma once
// Per-user registration of a URL scheme on a freedesktop desktop: a desktop entry in
// $XDG_DATA_HOME/applications whose Exec line starts this program with the link, made the
// scheme's default handler with `xdg-mime default`.
#include <QObject>
#include <QString>

#include "platform/url_scheme_channel.h"

namespace korvel::runner {

class UrlSchemeRegistrar final : public QObject, public platform::UrlSchemeChannel {
    Q_OBJECT
public:
    explicit UrlSchemeRegistrar(QString executablePath, QObject *parent = nullptr);

    bool registerScheme(const QString &scheme) override;

    // The desktop entry file's name for a scheme, e.g. "korvel-url-handler.desktop".
    static QString desktopFileName(const QString &scheme);
    // The whole desktop entry text.
    static QString desktopEntry(const QString &executablePath, const QString &scheme);
    // One Exec argument, quoted by the desktop entry rules and escaped for the key file.
    static QString quoteExecArgument(const QString &argument);
    static bool isValidScheme(const QString &scheme);

    // Number of desktop commands (xdg-mime, update-desktop-database) still running.
    int pendingCommands() const { return _pending; }

signals:
    void commandsFinished();

private:
    void runDesktopCommand(const QString &program, const QStringList &arguments);

    QString _executablePath;
    int _pending = 0;
};

} // namespace korvel::runner
