#pragma once
// The report server on the loopback interface: serves the rendered report and the files beside
// it in the template's folder, and offers the page two endpoints, "/api/sql-query" (read-only SQL
// over the workspace database, with the groups' raas as computed columns) and "/api/cors-proxy"
// (a relay that fetches a public http(s) resource). Every request must come to the loopback
// address and port in its Host and carry the render's access token in "X-Report-Token"; both are
// checked from the headers before any body is read. Requests are served on the server's own
// threads (ReportHttpTransport), so nothing a page or another local process sends can stall or
// fill the window; the relay's download runs on the window's thread, which it never blocks.
#include "report/report_http_transport.h"
#include "report/report_query_executor.h"
#include "report/report_thread_hop.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace korvel {

ReportHttpAnswer jsonAnswer(int status, const nlohmann::ordered_json &value);
ReportHttpAnswer textAnswer(int status, const QString &text);

// What the endpoints need of a request, copied so it outlives the server's request object.
struct ReportHttpRequest {
    QByteArray method;
    QUrl url;
    QByteArray body;
};

class ReportServerRouter {
public:
    explicit ReportServerRouter(std::shared_ptr<ReportQueryExecutor> executor) : _executor(std::move(executor)) {}
    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    // Runs on a server thread.
    ReportHttpAnswer handleSqlQuery(const ReportHttpRequest &request);
    ReportQueryExecutor *executor() const { return _executor.get(); }

private:
    std::shared_ptr<ReportQueryExecutor> _executor;
};

class ReportServerCorsProxy : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxAnswerBytes = 20ll * 1024 * 1024;
    static constexpr int receiveTimeoutMs = 15000;
    // The longest a download may take, however steadily its bytes come.
    static constexpr int totalTimeoutMs = 60000;

    explicit ReportServerCorsProxy(QObject *parent = nullptr);
    // On the proxy's (the window's) thread.
    QCoro::Task<ReportHttpAnswer> handle(ReportHttpRequest request, QUrl target);

    // Whether an address may be fetched: by default public addresses only (no loopback, private,
    // link-local, multicast or unspecified address, nor one of those inside an IPv6 translation or
    // tunnelling form).
    static bool isPublicAddress(const QHostAddress &address);
    void setAddressFilter(std::function<bool(const QHostAddress &)> filter) { _addressAllowed = std::move(filter); }
    // Looks names up instead of the system resolver (none found: an empty list).
    using Resolver = std::function<QList<QHostAddress>(const QString &host)>;
    void setResolver(Resolver resolver) { _resolver = std::move(resolver); }

signals:
    void hostLookedUp(int lookupId, const QHostInfo &info);

private:
    QCoro::Task<std::optional<QList<QHostAddress>>> resolve(const QString &host);

    QNetworkAccessManager *_client;
    std::function<bool(const QHostAddress &)> _addressAllowed = isPublicAddress;
    Resolver _resolver;
};

class ReportLocalServer : public QObject {
    Q_OBJECT
public:
    ReportLocalServer(std::shared_ptr<ReportQueryExecutor> executor, QObject *parent = nullptr,
                      ReportHttpLimits limits = {});
    ~ReportLocalServer() override;

    // Replaces a running server (its connections are dropped); throws std::runtime_error when the
    // port cannot be bound.
    void start(quint16 port = 0);
    bool isRunning() const { return _port != 0; }
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>", nothing when not running.
    std::optional<QString> baseUrl() const;

    QString setBasePath(const QString &folder);
    std::optional<QString> basePath() const;
    void setAccessToken(const QString &token);
    QString accessToken() const;
    // 32 random bytes as 64 lower-case hex digits.
    static QString newAccessToken();

    ReportServerCorsProxy &corsProxy() { return *_proxy; }
    // Connections open now (for the connection cap's tests).
    int openConnections() const;

    static QByteArray contentTypeFor(const QString &path);

private:
    void stop();
    // From the headers alone, on a server thread.
    std::optional<ReportHttpAnswer> screen(const ReportHttpRequestHead &head) const;
    ReportHttpAnswer dispatch(const ReportHttpRequestHead &head, const QByteArray &body);
    ReportHttpAnswer relay(const ReportHttpRequest &request, const QString &target);
    ReportHttpAnswer serveFile(const QUrl &url) const;
    bool tokenMatches(const QByteArray &token) const;

    const ReportHttpLimits _limits;
    std::unique_ptr<ReportHttpTransport> _transport;
    std::atomic<quint16> _port{0};
    mutable std::mutex _mutex; // the base path and the token, read by the server's threads
    std::optional<QString> _basePath;
    QByteArray _accessToken;
    ReportServerRouter _router;
    ReportServerCorsProxy *_proxy;
    ReportThreadHop _hop;
    std::atomic<int> _relaysRunning{0};
};

} // namespace korvel
