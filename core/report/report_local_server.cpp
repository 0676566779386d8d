#include "report/report_local_server.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <sodium.h>

namespace korvel {

using Json = nlohmann::ordered_json;

ReportHttpAnswer ReportHttpAnswer::json(int status, const Json &value)
{
    return {status, QByteArray::fromStdString(value.dump()), QByteArrayLiteral("application/json; charset=utf-8"), {}};
}

ReportHttpAnswer ReportHttpAnswer::text(int status, const QString &text)
{
    return {status, text.toUtf8(), QByteArrayLiteral("text/plain; charset=utf-8"), {}};
}

namespace {

Json failureJson(const QString &message)
{
    Json o = Json::object();
    o["status"] = -1;
    o["message"] = message.toStdString();
    return o;
}

void writeAnswer(QHttpServerResponder &responder, const ReportHttpAnswer &answer)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    if (!answer.contentType.isEmpty())
        responder.writeHeader("Content-Type", answer.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    // The page's address holds nothing secret, but it is nobody else's business either.
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Cache-Control", "no-store");
    for (const auto &[k, v] : answer.headers)
        responder.writeHeader(k, v);
    responder.writeBody(answer.body);
}

QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[k, v] : request.headers())
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

} // namespace

// ---- query endpoint ----

ReportHttpAnswer ReportServerRouter::handleSqlQuery(const ReportHttpRequest &request)
{
    const bool batch = QUrlQuery(request.url).queryItemValue(QStringLiteral("isBatch")).toLower() == QLatin1String("true");
    if (request.body.size() > maxBodyBytes)
        return ReportHttpAnswer::json(413, failureJson(QStringLiteral("Request body too large")));
    const QString body = QString::fromUtf8(request.body);
    if (body.isEmpty())
        return ReportHttpAnswer::json(400, failureJson(QStringLiteral("Empty request body")));
    QString sql = body;
    const auto parsed = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        if (!parsed.contains("query") || !parsed["query"].is_string() || parsed["query"].get<std::string>().empty())
            return ReportHttpAnswer::json(400, failureJson(QStringLiteral("Missing or invalid \"query\" field")));
        sql = QString::fromStdString(parsed["query"].get<std::string>());
    }
    try {
        if (!_executor)
            throw std::runtime_error("No query executor");
        if (batch) {
            _executor->customStatement(sql);
            return ReportHttpAnswer::json(200, Json{{"status", 0}, {"message", "Batch executed"}});
        }
        Json rows = Json::array();
        for (auto &row : _executor->customSelect(sql))
            rows.push_back(std::move(row));
        Json o = Json::object();
        o["status"] = 0;
        o["result"] = std::move(rows);
        return ReportHttpAnswer::json(200, o);
    } catch (const ReportQueryRefused &e) {
        return ReportHttpAnswer::json(400, failureJson(QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        return ReportHttpAnswer::json(200, failureJson(QString::fromUtf8(e.what())));
    }
}

// ---- fetch relay ----

ReportServerCorsProxy::ReportServerCorsProxy(QObject *parent) : QObject(parent), _client(new QNetworkAccessManager(this)) {}

bool ReportServerCorsProxy::isPublicAddress(const QHostAddress &address)
{
    if (address.isNull() || address.isLoopback() || address.isMulticast() || address.isLinkLocal() ||
        address.isSiteLocal() || address.isUniqueLocalUnicast() || address.isBroadcast() ||
        address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return false;
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4); // also unwraps IPv4-mapped IPv6
    if (v4) {
        const auto in = [ip4](quint32 net, int bits) { return (ip4 >> (32 - bits)) == (net >> (32 - bits)); };
        if (in(0x00000000, 8) || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) || in(0xAC100000, 12) ||
            in(0xC0A80000, 16) || in(0x64400000, 10) || in(0xE0000000, 4) || in(0xF0000000, 4))
            return false;
    }
    return true;
}

QCoro::Task<std::optional<QList<QHostAddress>>> ReportServerCorsProxy::resolve(const QString &host)
{
    const QHostAddress literal(host);
    if (!literal.isNull())
        co_return QList<QHostAddress>{literal};
    static int nextId = 0;
    const int id = ++nextId;
    QHostInfo::lookupHost(host, this, [this, id](const QHostInfo &info) { emit hostLookedUp(id, info); });
    for (;;) {
        const auto result = co_await qCoro(this, &ReportServerCorsProxy::hostLookedUp, std::chrono::milliseconds(receiveTimeoutMs));
        if (!result)
            co_return std::nullopt;
        const auto &[gotId, info] = *result;
        if (gotId != id)
            continue;
        if (info.error() != QHostInfo::NoError)
            co_return std::nullopt;
        co_return info.addresses();
    }
}

QCoro::Task<ReportHttpAnswer> ReportServerCorsProxy::handle(ReportHttpRequest request, QUrl target)
{
    Q_UNUSED(request); // the page's method, headers and body are never forwarded
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || target.host().isEmpty())
        co_return ReportHttpAnswer::text(400, QStringLiteral("Only http and https URLs are relayed"));
    const QString host = target.host();
    const auto addresses = co_await resolve(host);
    if (!addresses)
        co_return ReportHttpAnswer::text(500, QStringLiteral("CORS proxy error: Host not found: ") + host);
    if (addresses->isEmpty())
        co_return ReportHttpAnswer::text(500, QStringLiteral("CORS proxy error: Host not found: ") + host);
    for (const QHostAddress &a : *addresses)
        if (!_addressAllowed(a))
            co_return ReportHttpAnswer::text(403, QStringLiteral("Target address not allowed"));

    QUrl fetchUrl = target;
    QNetworkRequest req;
    if (scheme == QLatin1String("http")) {
        // Pin the checked address so a second lookup cannot lead somewhere else.
        const QHostAddress pinned = addresses->first();
        fetchUrl.setHost(pinned.protocol() == QAbstractSocket::IPv6Protocol ? pinned.toString() : pinned.toString());
        req.setRawHeader("Host", (target.port() > 0 ? host + QLatin1Char(':') + QString::number(target.port()) : host).toUtf8());
    }
    req.setUrl(fetchUrl);
    req.setTransferTimeout(receiveTimeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = _client->get(req);
    bool tooLarge = false;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        if (received > maxAnswerBytes || total > maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    if (tooLarge)
        co_return ReportHttpAnswer::text(502, QStringLiteral("Upstream answer too large for: ") + target.toString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        const QString error = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                        : QStringLiteral("HTTP status ") + QString::number(status);
        co_return ReportHttpAnswer::text(500, QStringLiteral("CORS proxy error: ") + error);
    }
    if (status != 200)
        co_return ReportHttpAnswer::text(502, QStringLiteral("Upstream returned ") + QString::number(status) +
                                                  QStringLiteral(" for: ") + target.toString());
    ReportHttpAnswer answer;
    answer.status = 200;
    answer.body = reply->readAll();
    if (answer.body.size() > maxAnswerBytes)
        co_return ReportHttpAnswer::text(502, QStringLiteral("Upstream answer too large for: ") + target.toString());
    const QByteArray type = reply->rawHeader("Content-Type");
    if (!type.isEmpty() && !type.contains(','))
        answer.contentType = type;
    co_return answer;
}

// ---- server ----

class ReportLocalServer::HttpServer final : public QAbstractHttpServer {
public:
    explicit HttpServer(ReportLocalServer *owner) : _owner(owner) {}
    using QAbstractHttpServer::makeResponder;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        _owner->handle(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        auto responder = makeResponder(request, socket);
        writeAnswer(responder, ReportHttpAnswer::empty(404));
    }

private:
    ReportLocalServer *_owner;
};

ReportLocalServer::ReportLocalServer(std::shared_ptr<ReportQueryExecutor> executor, QObject *parent)
    : QObject(parent), _router(std::move(executor)), _proxy(new ReportServerCorsProxy(this))
{
}

ReportLocalServer::~ReportLocalServer() = default;

void ReportLocalServer::start(quint16 port)
{
    _server.reset();
    _port = 0;
    auto server = std::make_unique<HttpServer>(this);
    const quint16 bound = server->listen(QHostAddress::LocalHost, port);
    if (bound == 0)
        throw std::runtime_error(("Report server could not bind 127.0.0.1:" + QString::number(port)).toStdString());
    _server = std::move(server);
    _port = bound;
}

std::optional<QString> ReportLocalServer::baseUrl() const
{
    if (!isRunning())
        return std::nullopt;
    return QStringLiteral("http://127.0.0.1:") + QString::number(_port);
}

QString ReportLocalServer::setBasePath(const QString &folder)
{
    _basePath = QDir::cleanPath(QDir(folder).absolutePath());
    return *_basePath;
}

QString ReportLocalServer::newAccessToken()
{
    if (sodium_init() < 0)
        throw std::runtime_error("The secure random source is unavailable");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    const QString token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

QByteArray ReportLocalServer::contentTypeFor(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    static const QHash<QString, QByteArray> types = {
        {"png", "image/png"},         {"webp", "image/webp"},       {"heic", "image/heic"},
        {"gif", "image/gif"},         {"html", "text/html"},        {"htm", "text/html"},
        {"css", "text/css"},          {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"json", "application/json"}, {"svg", "image/svg+xml"},     {"woff", "font/woff"},
        {"woff2", "font/woff2"},      {"ttf", "font/ttf"},          {"otf", "font/otf"},
        {"pdf", "application/pdf"},   {"csv", "text/csv"}};
    return types.value(ext, QByteArrayLiteral("image/jpeg"));
}

bool ReportLocalServer::hostAllowed(const QByteArray &host) const
{
    return host == "127.0.0.1:" + QByteArray::number(_port);
}

bool ReportLocalServer::tokenMatches(const QByteArray &token) const
{
    if (_accessToken.isEmpty() || token.size() != _accessToken.size())
        return false;
    return sodium_memcmp(token.constData(), _accessToken.constData(), size_t(token.size())) == 0;
}

ReportHttpAnswer ReportLocalServer::serveFile(const QUrl &url) const
{
    if (!_basePath)
        return ReportHttpAnswer::empty(503);
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toUtf8();
    const QString decoded = QUrl::fromPercentEncoding(encoded);
    // After the one leading slash: no second slash (an absolute path), no backslash, no NUL and
    // no ".." segment, whether written plainly or percent-encoded.
    QString relative = decoded.startsWith(QLatin1Char('/')) ? decoded.mid(1) : decoded;
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')) || relative.contains(QChar(0)) ||
        relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return ReportHttpAnswer::empty(403);
    const QString base = *_basePath;
    const QString target = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (target != base && !target.startsWith(base + QLatin1Char('/')))
        return ReportHttpAnswer::empty(403);
    const QFileInfo info(target);
    if (!info.exists() || !info.isFile())
        return ReportHttpAnswer::empty(404);
    // A symbolic link (anywhere on the way) must not lead out of the folder.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    if (canonicalBase.isEmpty() || !canonical.startsWith(canonicalBase + QLatin1Char('/')))
        return ReportHttpAnswer::empty(403);
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly))
        return ReportHttpAnswer::empty(404);
    return {200, file.readAll(), contentTypeFor(canonical), {}};
}

void ReportLocalServer::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto responder = std::make_shared<QHttpServerResponder>(HttpServer::makeResponder(request, socket));
    const QPointer<QTcpSocket> alive(socket);
    auto reply = [responder, alive](const ReportHttpAnswer &answer) {
        if (alive)
            writeAnswer(*responder, answer);
    };

    // Another site's page could reach a loopback port through a rebound name; only requests
    // addressed to this very address and port are ours.
    if (!hostAllowed(headerValue(request, "Host")))
        return reply(ReportHttpAnswer::empty(403));
    if (!tokenMatches(headerValue(request, "X-Report-Token")))
        return reply(ReportHttpAnswer::empty(403));

    ReportHttpRequest copy;
    copy.url = request.url();
    copy.body = request.body();
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: copy.method = "GET"; break;
    case QHttpServerRequest::Method::Post: copy.method = "POST"; break;
    case QHttpServerRequest::Method::Head: copy.method = "HEAD"; break;
    case QHttpServerRequest::Method::Options: copy.method = "OPTIONS"; break;
    default: copy.method = "OTHER"; break;
    }
    // A request target such as "//etc/passwd" reads as another authority: not a file of ours.
    if (!copy.url.host().isEmpty() && copy.url.host() != QLatin1String("127.0.0.1"))
        return reply(ReportHttpAnswer::empty(403));
    const QString path = copy.url.path();
    if (path == QLatin1String("/api/sql-query")) {
        if (copy.method != "POST")
            return reply(ReportHttpAnswer::empty(405));
        return reply(_router.handleSqlQuery(copy));
    }
    if (path == QLatin1String("/api/cors-proxy")) {
        const QString target = QUrlQuery(copy.url).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
        if (target.isEmpty())
            return reply(ReportHttpAnswer::text(400, QStringLiteral("Missing \"url\" query parameter")));
        QCoro::connect(_proxy->handle(copy, QUrl(target)), this, [reply](const ReportHttpAnswer &answer) { reply(answer); });
        return;
    }
    reply(serveFile(copy.url));
}

} // namespace korvel
