#pragma once
// One running instance per user. The first start takes a lock file and listens on a local socket
// in the user's runtime folder; a later start connects to that socket, hands over its arguments
// and ends. The lock closes the gap between "nobody listens yet" and "I listen", so two starts at
// the same moment cannot both become the running instance. While a live process holds the lock
// no other start runs the application: a start that cannot hand over is refused.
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
        Refused,    // another instance runs but did not take this start (refusal()); end non-zero
    };

    // The largest hand-over message (the arguments as sent) the running instance accepts.
    static constexpr qint64 maxHandOverBytes = 256 * 1024;

    // `folder` holds the socket and the lock; empty means the default (runtimeFolder()).
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The folder for the socket and lock: "korvel" in $XDG_RUNTIME_DIR, else a private
    // "korvel-<uid>" folder in the temporary folder, else "korvel-instance" in the user's cache
    // folder. Created with owner-only access; empty when none can be made safe (exists with
    // another owner or wider rights that cannot be narrowed).
    static QString runtimeFolder();

    // Takes the lock, or hands `arguments` to the live instance that holds it, retrying until
    // `timeoutMs` has passed. Arguments over maxHandOverBytes are refused at once while another
    // instance runs. Needs no application object.
    Role claim(const QStringList &arguments, int timeoutMs = 10000);

    // Why the last claim() was refused, as one line for the user.
    QString refusal() const { return _refusal; }

    // Starts answering later starts (Primary only); false when the socket cannot be opened.
    bool listen();

    QString socketPath() const;

    // Stops answering, removes the socket and frees the lock (before the process ends at once).
    void release();

signals:
    // Arguments handed over by a later start, already acknowledged to it.
    void argumentsReceived(const QStringList &arguments);

private:
    bool tryHandOver(const QByteArray &message, int timeoutMs);
    void onNewConnection();

    QString _folder;
    QString _refusal;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer *_server = nullptr;
};

} // namespace korvel::runner
