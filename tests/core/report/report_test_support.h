/*
 * Sends one hand-built HTTP/1.1 request over a QTcpSocket and collects the answer by pumping the
 * event loop, so a server on the same thread can answer meanwhile. rawHttp writes the whole
 * request at once, then repeatedly processes events, re-parses the header block once it is
 * complete, and returns when the body reaches the declared Content-Length. RawAnswer holds the
 * status, the headers keyed by lower-case name, and the body.
 */
#pragma once
// Plain HTTP over a socket to the report server (so paths and the Host header go out exactly as
// written), waiting on the event loop for the whole answer.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <map>

namespace korvel::test {

struct RawAnswer {
    int status = 0;
    std::map<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    // The lookup name is lower-cased, as the stored keys are, so any case finds the header. An
    // absent header gives an empty array.
    QByteArray header(const char *name) const
    {
        const auto it = headers.find(QByteArray(name).toLower());
        return it == headers.end() ? QByteArray() : it->second;
    }
};

inline RawAnswer rawHttp(quint16 port, const QByteArray &method, const QByteArray &path,
                         const std::vector<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body = {},
                         const QByteArray &host = {})
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: " +
                         (host.isNull() ? "127.0.0.1:" + QByteArray::number(port) : host) + "\r\nConnection: close\r\n";
    for (const auto &[k, v] : headers)
        request += k + ": " + v + "\r\n";
    // A POST always declares a length, 0 for an empty body. Other methods declare one only when
    // they carry a body.
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    socket.write(request);
    QByteArray data;
    RawAnswer answer;
    QDeadlineTimer deadline(20000);
    // After 20 s it gives up and returns what was parsed so far with an empty body. The status
    // stays 0 if no header block ever came.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        data += socket.readAll();
        const int end = data.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const QList<QByteArray> lines = data.left(end).split('\n');
        answer.status = lines.value(0).split(' ').value(1).toInt();
        answer.headers.clear();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                answer.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        // A missing Content-Length reads as 0, so the answer ends at the blank line. With a length
        // of 15 and only 10 body bytes so far, the loop runs again.
        const qsizetype length = answer.header("content-length").toLongLong();
        if (data.size() - end - 4 >= length) {
            answer.body = data.mid(end + 4, length);
            return answer;
        }
    }
    return answer;
}

} // namespace korvel::test
