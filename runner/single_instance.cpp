#include "single_instance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::runner {

namespace {

constexpr quint32 kMagic = 0x4b525631; // "KRV1"
constexpr char kAck = 0x06;
constexpr qint64 kMaxMessageBytes = SingleInstance::maxHandOverBytes;
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

// A folder we own and nobody else may enter; anything else could let another user plant a socket.
bool ensurePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), _folder(folder.isEmpty() ? runtimeFolder() : std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (_server)
        _server->close();
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString path = QDir(runtime).filePath("korvel");
        if (ensurePrivateFolder(path))
            return path;
    }
    const QString fallback = QDir(QDir::tempPath()).filePath(QString("korvel-%1").arg(::getuid()));
    if (ensurePrivateFolder(fallback))
        return fallback;
    // Last resort inside the user's own home: the lock still works there even where a socket
    // path would be too long, and then a later start is refused rather than run unguarded.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + "/.cache";
    QDir().mkpath(cache);
    const QString own = QDir(cache).filePath("korvel-instance");
    return ensurePrivateFolder(own) ? own : QString();
}

QString SingleInstance::socketPath() const
{
    return _folder.isEmpty() ? QString() : QDir(_folder).filePath("instance");
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments, int timeoutMs)
{
    _refusal.clear();
    static const QString lead = QStringLiteral("korvel is already running for this user");
    if (_folder.isEmpty() || !ensurePrivateFolder(_folder)) {
        // Without a private lock nothing would keep a second instance off the same data.
        _refusal = QStringLiteral("korvel cannot start: no private folder for its single-instance lock");
        return Role::Refused;
    }
    _lock = std::make_unique<QLockFile>(QDir(_folder).filePath("instance.lock"));
    // Held for the whole run: only a dead holder makes it stale, never its age.
    _lock->setStaleLockTime(0);

    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << kMagic << arguments;
    }

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (_lock->tryLock(0))
            return Role::Primary;
        // A live instance holds the lock from here on: this start never runs the application.
        if (message.size() > kMaxMessageBytes) {
            _refusal = lead + QStringLiteral(", and the arguments of this start are too long to hand over to it "
                                             "(%1 bytes, at most %2)")
                                  .arg(message.size())
                                  .arg(kMaxMessageBytes);
            break;
        }
        if (tryHandOver(message, int(qBound(qint64(100), deadline.remainingTime(), qint64(2000)))))
            return Role::HandedOver;
        if (deadline.hasExpired()) {
            _refusal = lead + QStringLiteral(", but it did not take over this start in %1 s; try again when it "
                                             "responds")
                                  .arg(qMax(1, timeoutMs / 1000));
            break;
        }
        // The running instance is still starting up or busy: ask again shortly.
        QThread::msleep(50);
    }
    _lock.reset();
    return Role::Refused;
}

bool SingleInstance::tryHandOver(const QByteArray &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Only an acknowledgement proves the running instance took the arguments.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char ack = 0;
    socket.getChar(&ack);
    socket.disconnectFromServer();
    return ack == kAck;
}

void SingleInstance::release()
{
    if (_server) {
        _server->close(); // also removes the socket file
        delete _server;
        _server = nullptr;
    }
    if (_lock)
        _lock->unlock();
}

bool SingleInstance::listen()
{
    if (!_lock || !_lock->isLocked())
        return false;
    if (!_server) {
        _server = new QLocalServer(this);
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    // We hold the lock, so a socket file left there belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    return _server->listen(socketPath());
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its message is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.setVersion(kStreamVersion);
            in.startTransaction();
            quint32 magic = 0;
            QStringList arguments;
            in >> magic >> arguments;
            if (!in.commitTransaction()) {
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
                return;
            }
            if (magic != kMagic) {
                socket->abort();
                return;
            }
            socket->write(&kAck, 1);
            socket->flush();
            socket->disconnectFromServer();
            emit argumentsReceived(arguments);
        });
    }
}

} // namespace korvel::runner
