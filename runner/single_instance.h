#pragma once
// One running instance per user. The first start takes a lock file and listens on a local socket
// in the user's runtime folder; a later start connects to that socket, hands over its arguments
// and ends. The lock closes the gap between "nobody listens yet" and "I listen", so two starts at
// the same moment cannot both become the running instance.
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace korvel::runner {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,    // this process is the running instance; call listen() once the app exists
        HandedOver, // another instance took the arguments; end with exit code 0
        Unguarded,  // no usable runtime folder or no answer in time: run without the guard
    };

    // `folder` holds the socket and the lock; empty means the default (runtimeFolder()).
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The folder for the socket and lock: "korvel" in $XDG_RUNTIME_DIR, else a private
    // "korvel-<uid>" folder in the temporary folder. Created with owner-only access; empty when it
    // cannot be made safe (exists with other owner or wider rights).
    static QString runtimeFolder();

    // Hands `arguments` to a running instance or takes the lock. Blocks at most `timeoutMs`.
    // Needs no application object.
    Role claim(const QStringList &arguments, int timeoutMs = 10000);

    // Starts answering later starts (Primary only); false when the socket cannot be opened.
    bool listen();

    QString socketPath() const;

    // Stops answering, removes the socket and frees the lock (before the process ends at once).
    void release();

signals:
    // Arguments handed over by a later start, already acknowledged to it.
    void argumentsReceived(const QStringList &arguments);

private:
    bool tryHandOver(const QStringList &arguments, int timeoutMs);
    void onNewConnection();

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer *_server = nullptr;
};

} // namespace korvel::runner
