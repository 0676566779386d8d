/*
 * Serves canned HTTP/1.1 answers to tests over a local TCP listener. onConnection gives each
 * accepted socket its own byte buffer and parses a request once the header block and the body
 * length it declares have arrived; the request is recorded in _requests and passed to handle.
 * handle picks the answer by path in a fixed order: silence, then HTTP failure, then status
 * failure, then a registered handler, else 404. It writes the answer at once or after the path's
 * delay through write, which closes the connection after the answer. Switches and handlers are
 * hashes keyed by the path without its query, so a switch overrides a handler on the same path
 * until clearSwitches.
 */
#include "support/fake_backend.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace korvel::test {

FakeBackend::Json FakeBackend::Request::json() const
{
    // Parses with exceptions turned off, so a body that is not JSON yields a discarded value
    // instead of throwing; callers test is_object() or contains() before reading members.
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

FakeBackend::FakeBackend(QObject *parent) : QObject(parent)
{
    // The handler below reads _updateData on each request, so setUpdateData affects later requests
    // without registering the path again.
    _updateData = Json{{"latestVersionName", "5.2.0"},
                       {"latestVersionCode", "500200000"},
                       {"minVersion", nullptr},
                       {"updateLink", "https://example.invalid/download"},
                       {"updateStatus", "updated"}};
    on(QStringLiteral("/public/check-update"), [this](const Request &) {
        return json(Json{{"status", 0}, {"data", _updateData}});
    });
    connect(&_server, &QTcpServer::newConnection, this, &FakeBackend::onConnection);
}

FakeBackend::~FakeBackend() = default;

// Port 0 lets the system pick a free port; port() and baseUrl() only mean something after this
// returns true.
bool FakeBackend::start() { return _server.listen(QHostAddress::LocalHost, 0); }
quint16 FakeBackend::port() const { return _server.serverPort(); }
QString FakeBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

// QHash::insert replaces an earlier handler for the same path, so the last call for a path wins.
void FakeBackend::on(const QString &path, Handler handler) { _handlers.insert(path, std::move(handler)); }

FakeBackend::Response FakeBackend::json(const Json &body, int httpStatus)
{
    Response r;
    r.httpStatus = httpStatus;
    // The reason phrase is only "OK" or "Error": a 201 or 404 built here goes out as "201 Error"
    // or "404 Error".
    r.reason = httpStatus == 200 ? "OK" : "Error";
    r.body = QByteArray::fromStdString(body.dump());
    return r;
}

void FakeBackend::failWithHttpStatus(const QString &path, int httpStatus, const QByteArray &reason)
{
    // Setting a switch again for the same path replaces its earlier value.
    _httpFailures.insert(path, {httpStatus, reason});
}
void FakeBackend::answerWithStatus(const QString &path, int status, const QString &error)
{
    _statusFailures.insert(path, {status, error});
}
void FakeBackend::delayAnswers(const QString &path, int ms) { _delays.insert(path, ms); }
void FakeBackend::neverAnswer(const QString &path) { _silent.insert(path, true); }
// Handlers added with on() and the recorded requests stay; only the four per-path switch tables
// are emptied.
void FakeBackend::clearSwitches()
{
    _httpFailures.clear();
    _statusFailures.clear();
    _delays.clear();
    _silent.clear();
}

// Linear scan in arrival order; the result holds copies, so it stays valid while later requests
// grow _requests.
std::vector<FakeBackend::Request> FakeBackend::requestsTo(const QString &path) const
{
    std::vector<Request> out;
    for (const Request &r : _requests)
        if (r.path == path)
            out.push_back(r);
    return out;
}

void FakeBackend::onConnection()
{
    // Drains every pending connection, since one newConnection signal may stand for several queued
    // sockets.
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        // Shared through a pointer so that each run of the readyRead lambda, one per chunk of
        // arriving bytes, appends to the same buffer for this socket.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Nothing is parsed until the blank line that ends the header block has arrived.
            const int headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            Request req;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            // The request line is split on spaces: item 0 is the method and item 1 the target,
            // whose path without the query becomes req.path.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.url = QUrl(QString::fromUtf8(first.value(1)));
            req.path = req.url.path();
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                // Lines without a colon, or with one in the first position, are skipped; names are
                // lower-cased so lookups use "content-length" and "content-type".
                if (colon > 0)
                    req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = req.headers.value("content-length", "0").toLongLong();
            // Example: a header block ending at offset 100 with Content-Length 20 needs 124
            // buffered bytes (100, plus 4 for the blank line, plus 20); until then the headers are
            // parsed again on every readyRead.
            if (buffer->size() < headerEnd + 4 + length)
                return; // wait for the rest of the body
            req.body = buffer->mid(headerEnd + 4, length);
            // Emptied so a further request on the same socket starts fresh; any bytes past the
            // declared body are dropped with it.
            buffer->clear();
            _requests.push_back(req);
            handle(socket, req);
        });
    }
}

void FakeBackend::handle(QTcpSocket *socket, const Request &req)
{
    // The request is already recorded by the caller; nothing is written and the connection stays
    // open without an answer.
    if (_silent.value(req.path))
        return;
    Response response;
    // An HTTP failure wins over a status failure, which wins over a handler; a path with none of
    // these gets 404.
    if (_httpFailures.contains(req.path)) {
        const auto &[code, reason] = _httpFailures.value(req.path);
        response.httpStatus = code;
        response.reason = reason;
        response.body = R"({"status":-1,"error":"server failure"})";
    } else if (_statusFailures.contains(req.path)) {
        const auto &[status, error] = _statusFailures.value(req.path);
        response = json(Json{{"status", status}, {"error", error.toStdString()}});
    } else if (_handlers.contains(req.path)) {
        response = _handlers.value(req.path)(req);
    } else {
        response.httpStatus = 404;
        response.reason = "Not Found";
        response.body = R"({"status":-1,"error":"no such endpoint"})";
    }
    // The delay applies to whichever answer was chosen, failures included.
    const int delay = _delays.value(req.path, 0);
    if (delay <= 0) {
        write(socket, response);
        return;
    }
    // The socket may disconnect and be deleted before the timer fires; the QPointer is then null
    // and the write is skipped.
    QPointer<QTcpSocket> guarded(socket);
    // The response is captured by value because the local is gone by the time the timer runs;
    // using this as context drops the timer if the backend is destroyed first.
    QTimer::singleShot(delay, this, [guarded, response] {
        if (guarded)
            write(guarded, response);
    });
}

void FakeBackend::write(QTcpSocket *socket, const Response &r)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.httpStatus) + ' ' + r.reason + "\r\n";
    out += "Content-Type: " + r.contentType + "\r\n";
    // Without Content-Length, and with Connection: close, the client can only tell where the body
    // ends when the connection closes.
    if (!r.omitContentLength)
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    socket->write(out);
    socket->write(r.body); // on its own: large bodies are not copied once more
    // Each connection carries one request and one answer.
    socket->disconnectFromHost();
}

} // namespace korvel::test
