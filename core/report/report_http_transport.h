#pragma once
// The HTTP layer under the report server, on threads of its own. cpp-httplib reads the requests;
// this transport owns the sockets, so that no client can hold it: a connection waits on one
// poller thread, not on a worker, until its request's headers have arrived; the owner's gate sees
// the headers before any body is read, and a refused request's body is never read (its connection
// is closed); bodies, the time a request may take, idle time and the number of open connections
// are capped. Only 127.0.0.1 is listened on.
#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFile;

namespace korvel {

// One answer; written once, whatever happens to the request meanwhile.
struct ReportHttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // When set (open for reading), the body is this file's bytes as they are when the answer is
    // made, read in pieces as it is written instead of held whole: a long report's page starts
    // going out at once, without two copies of it in memory first.
    std::shared_ptr<QFile> file;

    static ReportHttpAnswer empty(int status) { return {status, {}, {}, {}, {}}; }
    static ReportHttpAnswer plain(int status, const QByteArray &utf8)
    {
        return {status, utf8, QByteArrayLiteral("text/plain; charset=utf-8"), {}, {}};
    }
};

// A request as its headers came, before its body.
struct ReportHttpRequestHead {
    QByteArray method;
    QByteArray target; // the request target exactly as sent
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    // Every value of a header, its name compared without case.
    QList<QByteArray> values(const QByteArray &name) const;
    QByteArray value(const QByteArray &name) const { return values(name).value(0); }
};

struct ReportHttpLimits {
    qint64 maxBodyBytes = 1024 * 1024;
    // From the connection's start (or its previous answer) until its request's headers are all there.
    int headerWaitMs = 5000;
    // A kept-alive connection with no next request is closed after this long.
    int idleTimeoutMs = 5000;
    // Reading one request's body; and any write of an answer that makes no progress.
    int requestTimeoutMs = 15000;
    // Beyond this the connection idle for the longest is closed to make room; when none is idle the
    // new connection is answered 503.
    int maxConnections = 256;
    int workers = 4;
    int maxRequestsPerConnection = 100;
};

class ReportHttpTransport {
public:
    // Decides from the headers alone; an answer refuses the request without reading its body.
    using Gate = std::function<std::optional<ReportHttpAnswer>(const ReportHttpRequestHead &)>;
    using Handler = std::function<ReportHttpAnswer(const ReportHttpRequestHead &, const QByteArray &body)>;

    // Only a POST to bodyPath has its body read (up to the cap) and handed over; any other request
    // gets an empty body, and when it came with one its connection is closed after the answer.
    // Gate and handler run on the transport's worker threads.
    ReportHttpTransport(ReportHttpLimits limits, QByteArray bodyPath, Gate gate, Handler handler);
    ~ReportHttpTransport(); // closes every connection and joins the threads
    ReportHttpTransport(const ReportHttpTransport &) = delete;
    ReportHttpTransport &operator=(const ReportHttpTransport &) = delete;

    // Binds 127.0.0.1 on the port (0: the system picks) and returns the bound port; throws
    // std::runtime_error when the port cannot be bound. serve() then starts taking connections.
    quint16 bind(quint16 port);
    void serve();
    int openConnections() const;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace korvel
