#pragma once
// The report server on the loopback interface: serves the rendered report and the files beside
// it in the template's folder, and offers the page two endpoints, "/api/sql-query" (read-only SQL
// over the workspace database, with the groups' raas as computed columns) and "/api/cors-proxy"
// (a relay that fetches a public http(s) resource). Every request must come to the loopback
// address and port in its Host and carry the render's access token in "X-Report-Token".
#include "report/report_query_executor.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

namespace korvel {

// One answer; written once, whatever happens to the request meanwhile.
struct ReportHttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType;
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    static ReportHttpAnswer json(int status, const nlohmann::ordered_json &value);
    static ReportHttpAnswer text(int status, const QString &text);
    static ReportHttpAnswer empty(int status) { return {status, {}, {}, {}}; }
};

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
    ReportHttpAnswer handleSqlQuery(const ReportHttpRequest &request);

private:
    std::shared_ptr<ReportQueryExecutor> _executor;
};

class ReportServerCorsProxy : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxAnswerBytes = 20ll * 1024 * 1024;
    static constexpr int receiveTimeoutMs = 15000;

    explicit ReportServerCorsProxy(QObject *parent = nullptr);
    QCoro::Task<ReportHttpAnswer> handle(ReportHttpRequest request, QUrl target);

    // Whether an address may be fetched: by default public addresses only (no loopback, private,
    // link-local, multicast or unspecified address).
    static bool isPublicAddress(const QHostAddress &address);
    void setAddressFilter(std::function<bool(const QHostAddress &)> filter) { _addressAllowed = std::move(filter); }

signals:
    void hostLookedUp(int lookupId, const QHostInfo &info);

private:
    QCoro::Task<std::optional<QList<QHostAddress>>> resolve(const QString &host);

    QNetworkAccessManager *_client;
    std::function<bool(const QHostAddress &)> _addressAllowed = isPublicAddress;
};

class ReportLocalServer : public QObject {
    Q_OBJECT
public:
    ReportLocalServer(std::shared_ptr<ReportQueryExecutor> executor, QObject *parent = nullptr);
    ~ReportLocalServer() override;

    // Replaces a running server; throws std::runtime_error when the port cannot be bound.
    void start(quint16 port = 0);
    bool isRunning() const { return _port != 0; }
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>", nothing when not running.
    std::optional<QString> baseUrl() const;

    QString setBasePath(const QString &folder);
    std::optional<QString> basePath() const { return _basePath; }
    void setAccessToken(const QString &token) { _accessToken = token.toLatin1(); }
    QString accessToken() const { return QString::fromLatin1(_accessToken); }
    // 32 random bytes as 64 lower-case hex digits.
    static QString newAccessToken();

    ReportServerCorsProxy &corsProxy() { return *_proxy; }

    static QByteArray contentTypeFor(const QString &path);

private:
    class HttpServer;
    friend class HttpServer;
    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    ReportHttpAnswer serveFile(const QUrl &url) const;
    bool hostAllowed(const QByteArray &host) const;
    bool tokenMatches(const QByteArray &token) const;

    std::unique_ptr<HttpServer> _server;
    quint16 _port = 0;
    std::optional<QString> _basePath;
    QByteArray _accessToken;
    ReportServerRouter _router;
    ReportServerCorsProxy *_proxy;
};

} // namespace korvel
