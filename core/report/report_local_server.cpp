#include "report/report_local_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <sodium.h>

#include <cstring>

namespace korvel {

using Json = nlohmann::ordered_json;

// Serialises any JSON value as the UTF-8 body with a JSON content type; the last two answer
// members are left empty.
ReportHttpAnswer jsonAnswer(int status, const Json &value)
{
    return {status, QByteArray::fromStdString(value.dump()), QByteArrayLiteral("application/json; charset=utf-8"), {}, {}};
}

// Text bodies are encoded as UTF-8 and wrapped by ReportHttpAnswer::plain.
ReportHttpAnswer textAnswer(int status, const QString &text) { return ReportHttpAnswer::plain(status, text.toUtf8()); }

namespace {

// Error body shared by the query endpoint: status -1 beside a message, so a page can tell it apart
// from a success, which carries status 0.
Json failureJson(const QString &message)
{
    Json o = Json::object();
    o["status"] = -1;
    o["message"] = message.toStdString();
    return o;
}

} // namespace

// ---- query endpoint ----

ReportHttpAnswer ReportServerRouter::handleSqlQuery(const ReportHttpRequest &request)
{
    // isBatch is lower-cased before the comparison, so "True" or "TRUE" also select batch mode;
    // any other value, or none, means a select.
    const bool batch = QUrlQuery(request.url).queryItemValue(QStringLiteral("isBatch")).toLower() == QLatin1String("true");
    // The size is checked on the raw bytes before any decoding or parsing, so a body over
    // maxBodyBytes (1 MiB) gets 413 without further work.
    if (request.body.size() > maxBodyBytes)
        return jsonAnswer(413, failureJson(QStringLiteral("Request body too large")));
    const QString body = QString::fromUtf8(request.body);
    if (body.isEmpty())
        return jsonAnswer(400, failureJson(QStringLiteral("Empty request body")));
    // The body counts as plain SQL unless it parses as a JSON object; invalid JSON, or a JSON
    // array, number or string, is still sent as SQL text exactly as received.
    QString sql = body;
    Json params = Json::array();
    // With exceptions turned off, bad input yields a discarded value instead of throwing, which is
    // what lets plain SQL fall through to the default above.
    const auto parsed = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        // An object must carry a non-empty string "query"; for example, {"query": ""} or {"query":
        // 5} gets 400 rather than being run as SQL text.
        if (!parsed.contains("query") || !parsed["query"].is_string() || parsed["query"].get<std::string>().empty())
            return jsonAnswer(400, failureJson(QStringLiteral("Missing or invalid \"query\" field")));
        sql = QString::fromStdString(parsed["query"].get<std::string>());
        // Values for the statement's parameters, in order (a selection's ids, for one).
        if (parsed.contains("params")) {
            // params must be an array, and batch mode takes none at all: customStatement receives
            // only the SQL, so a batch with params is refused rather than run without them.
            if (!parsed["params"].is_array() || batch)
                return jsonAnswer(400, failureJson(QStringLiteral("Invalid \"params\" field")));
            params = parsed["params"];
        }
    }
    try {
        // A missing executor is thrown so that it ends in the generic handler below and reaches
        // the page like any other failure.
        if (!_executor)
            throw std::runtime_error("No query executor");
        if (batch) {
            _executor->customStatement(sql);
            return jsonAnswer(200, Json{{"status", 0}, {"message", "Batch executed"}});
        }
        Json rows = Json::array();
        // Rows are moved into the result array in the order customSelect returns them; an empty
        // result gives "result": [].
        for (auto &row : _executor->customSelect(sql, params))
            rows.push_back(std::move(row));
        Json o = Json::object();
        o["status"] = 0;
        o["result"] = std::move(rows);
        return jsonAnswer(200, o);
    } catch (const ReportQueryRefused &e) {
        // A refused query answers 400 with the refusal's text.
        return jsonAnswer(400, failureJson(QString::fromUtf8(e.what())));
    } catch (const ReportQueryLimitExceeded &e) {
        // A limit overrun answers with the HTTP status carried by the exception itself.
        return jsonAnswer(e.status, failureJson(QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        // Any other failure answers HTTP 200 with status -1 in the body, so the page reads the
        // error from the JSON rather than from the status line.
        return jsonAnswer(200, failureJson(QString::fromUtf8(e.what())));
    }
}

// ---- fetch relay ----

ReportServerCorsProxy::ReportServerCorsProxy(QObject *parent) : QObject(parent), _client(new QNetworkAccessManager(this)) {}

// Tests Qt's address classes first, then raw prefixes, and returns true only when no rule matched.
bool ReportServerCorsProxy::isPublicAddress(const QHostAddress &address)
{
    if (address.isNull() || address.isLoopback() || address.isMulticast() || address.isLinkLocal() ||
        address.isSiteLocal() || address.isUniqueLocalUnicast() || address.isBroadcast() ||
        address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return false;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        // Forms that carry an IPv4 address inside, which the IPv4 rules below would not see:
        // NAT64 (64:ff9b::/96), 6to4 (2002::/16) and the old IPv4-compatible ::a.b.c.d.
        const Q_IPV6ADDR six = address.toIPv6Address();
        // Comparing the first 12 bytes covers the 96-bit NAT64 prefix, and the two-byte test
        // covers the 16-bit 6to4 prefix. Twelve zero bytes mark the IPv4-compatible form, which
        // also takes in "::" itself.
        static constexpr quint8 nat64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
        static constexpr quint8 zeros[12] = {};
        if (std::memcmp(six.c, nat64, sizeof nat64) == 0 || (six[0] == 0x20 && six[1] == 0x02) ||
            std::memcmp(six.c, zeros, sizeof zeros) == 0)
            return false;
    }
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4); // also unwraps IPv4-mapped IPv6
    if (v4) {
        // in() compares only the top bits bits. For bits 12, both values are shifted right by 20,
        // so any address whose first 12 bits equal those of the network constant matches, whatever
        // its other 20 bits.
        const auto in = [ip4](quint32 net, int bits) { return (ip4 >> (32 - bits)) == (net >> (32 - bits)); };
        // A match with any one of these prefixes makes the address non-public; overlaps with Qt's
        // classes above do no harm.
        if (in(0x00000000, 8) || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) || in(0xAC100000, 12) ||
            in(0xC0A80000, 16) || in(0x64400000, 10) || in(0xE0000000, 4) || in(0xF0000000, 4))
            return false;
    }
    return true;
}

// Yields the host's addresses, or nothing when the lookup fails or its wait times out; handle
// treats both an empty optional and an empty list as not found.
QCoro::Task<std::optional<QList<QHostAddress>>> ReportServerCorsProxy::resolve(const QString &host)
{
    // A literal IP address skips any lookup and goes to the address filter exactly as written.
    const QHostAddress literal(host);
    if (!literal.isNull())
        co_return QList<QHostAddress>{literal};
    // An injected resolver is called synchronously; its empty list is turned into nullopt so it
    // matches the system path's failure.
    if (_resolver) {
        const QList<QHostAddress> found = _resolver(host);
        if (found.isEmpty())
            co_return std::nullopt;
        co_return found;
    }
    // Each lookup gets a fresh id because hostLookedUp is one signal shared by every pending
    // lookup on this object; without the id, a coroutine could take another host's answer.
    static int nextId = 0;
    const int id = ++nextId;
    QHostInfo::lookupHost(host, this, [this, id](const QHostInfo &info) { emit hostLookedUp(id, info); });
    for (;;) {
        // Each wait is limited to receiveTimeoutMs (15 s). A signal carrying another lookup's id
        // is skipped, and the wait starts again with a fresh limit.
        const auto result = co_await qCoro(this, &ReportServerCorsProxy::hostLookedUp, std::chrono::milliseconds(receiveTimeoutMs));
        if (!result)
            co_return std::nullopt;
        const auto &[gotId, info] = *result;
        if (gotId != id)
            continue;
        // A lookup error reads as not found; a successful lookup may still return an empty list,
        // which handle checks separately.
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
        co_return textAnswer(400, QStringLiteral("Only http and https URLs are relayed"));
    const QString host = target.host();
    const auto addresses = co_await resolve(host);
    if (!addresses)
        co_return textAnswer(500, QStringLiteral("CORS proxy error: Host not found: ") + host);
    if (addresses->isEmpty())
        co_return textAnswer(500, QStringLiteral("CORS proxy error: Host not found: ") + host);
    // Every resolved address must pass the filter, not only the first. If one of two addresses is
    // refused, the whole request gets 403, even though only the first would be fetched.
    for (const QHostAddress &a : *addresses)
        if (!_addressAllowed(a))
            co_return textAnswer(403, QStringLiteral("Target address not allowed"));

    // Connect to the checked address, for https too, so a second lookup cannot lead somewhere
    // else; the name still goes in Host and, for https, in the TLS server name and the
    // certificate check.
    QUrl fetchUrl = target;
    QNetworkRequest req;
    // Only the host part is replaced by the first checked address; the path, query and port stay
    // as in target.
    fetchUrl.setHost(addresses->first().toString());
    req.setRawHeader("Host", (target.port() > 0 ? host + QLatin1Char(':') + QString::number(target.port()) : host).toUtf8());
    if (scheme == QLatin1String("https"))
        req.setPeerVerifyName(host);
    req.setUrl(fetchUrl);
    req.setTransferTimeout(receiveTimeoutMs);
    // Redirects are not followed. A 3xx answer falls outside 2xx and is reported as an error
    // below, so a redirect can never lead the fetch to an address that skipped the filter.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = _client->get(req);
    // The transfer time-out only notices silence; a trickle is cut off here.
    QTimer::singleShot(totalTimeoutMs, reply, &QNetworkReply::abort);
    bool tooLarge = false;
    // Aborts once either the bytes received so far or the announced total exceeds maxAnswerBytes
    // (20 MiB). An unknown total is reported as -1 and never trips the check. tooLarge lives in
    // the coroutine frame, which outlives the wait.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        if (received > maxAnswerBytes || total > maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    co_await qCoro(reply).waitForFinished();
    // deleteLater rather than delete, because the reply is still read below; it is freed once
    // control returns to the event loop.
    reply->deleteLater();
    // The size check comes before the error check, because the abort would otherwise surface as a
    // network error.
    if (tooLarge)
        co_return textAnswer(502, QStringLiteral("Upstream answer too large for: ") + target.toString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Network errors and statuses outside 2xx answer 500 with the reason; for example, an upstream
    // 404 gives "CORS proxy error: HTTP status 404".
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        const QString error = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                        : QStringLiteral("HTTP status ") + QString::number(status);
        co_return textAnswer(500, QStringLiteral("CORS proxy error: ") + error);
    }
    // A 2xx status other than 200, such as 204 or 206, answers 502 naming the status and the
    // target.
    if (status != 200)
        co_return textAnswer(502, QStringLiteral("Upstream returned ") + QString::number(status) +
                                                  QStringLiteral(" for: ") + target.toString());
    ReportHttpAnswer answer;
    answer.status = 200;
    answer.body = reply->readAll();
    // The body is measured again after it is read, so an answer over maxAnswerBytes is refused
    // even when no progress signal reported the excess.
    if (answer.body.size() > maxAnswerBytes)
        co_return textAnswer(502, QStringLiteral("Upstream answer too large for: ") + target.toString());
    const QByteArray type = reply->rawHeader("Content-Type");
    // A Content-Type containing a comma, which means several header values were folded together,
    // is not passed on to the page.
    if (!type.isEmpty() && !type.contains(','))
        answer.contentType = type;
    co_return answer;
}

// ---- server ----

ReportLocalServer::ReportLocalServer(std::shared_ptr<ReportQueryExecutor> executor, QObject *parent, ReportHttpLimits limits)
    : QObject(parent), _limits(limits), _router(std::move(executor)), _proxy(new ReportServerCorsProxy(this)), _hop(_proxy)
{
}

// Stopping here ends the transport's threads while the router, proxy and hop they use still exist.
ReportLocalServer::~ReportLocalServer() { stop(); }

void ReportLocalServer::stop()
{
    // Waits on the window's thread and running queries end first, so the threads can be joined.
    _hop.cancel();
    if (ReportQueryExecutor *executor = _router.executor())
        executor->cancel();
    // Destroying the transport is where the server threads end. _port drops to 0 only afterwards,
    // so isRunning stays true until then.
    _transport.reset();
    _port = 0;
    // resume undoes the cancel above so that the hop and executor take work again after a later
    // start; without it they would stay cancelled.
    _hop.resume();
    if (ReportQueryExecutor *executor = _router.executor())
        executor->resume();
}

void ReportLocalServer::start(quint16 port)
{
    // A server that is already running is stopped first, which drops its connections and its port.
    stop();
    auto transport = std::make_unique<ReportHttpTransport>(
        _limits, QByteArrayLiteral("/api/sql-query"),
        [this](const ReportHttpRequestHead &head) { return screen(head); },
        [this](const ReportHttpRequestHead &head, const QByteArray &body) { return dispatch(head, body); });
    // Known before the first request can come: the Host check needs it.
    _port = transport->bind(port);
    // Should bind throw, stop has already run and _port stays 0, so isRunning reports false.
    transport->serve();
    _transport = std::move(transport);
}

std::optional<QString> ReportLocalServer::baseUrl() const
{
    if (!isRunning())
        return std::nullopt;
    // Always the IPv4 loopback literal, which is also the exact authority screen demands; a
    // "localhost" URL would be refused.
    return QStringLiteral("http://127.0.0.1:") + QString::number(_port);
}

QString ReportLocalServer::setBasePath(const QString &folder)
{
    // A relative folder resolves against the current directory. The cleaned absolute form is
    // stored and returned so that serveFile's prefix tests work on a normalised path.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    std::lock_guard lock(_mutex);
    _basePath = clean;
    return clean;
}

std::optional<QString> ReportLocalServer::basePath() const
{
    std::lock_guard lock(_mutex);
    return _basePath;
}

void ReportLocalServer::setAccessToken(const QString &token)
{
    std::lock_guard lock(_mutex);
    // Held as Latin-1 bytes so tokenMatches can compare it byte for byte with the header value.
    _accessToken = token.toLatin1();
}

QString ReportLocalServer::accessToken() const
{
    std::lock_guard lock(_mutex);
    return QString::fromLatin1(_accessToken);
}

// Reports 0 while no server is running.
int ReportLocalServer::openConnections() const { return _transport ? _transport->openConnections() : 0; }

QString ReportLocalServer::newAccessToken()
{
    // sodium_init may be called again after it has succeeded; only a negative result means
    // failure.
    if (sodium_init() < 0)
        throw std::runtime_error("The secure random source is unavailable");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    const QString token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
    // The raw random bytes are wiped from the stack once the hex text exists.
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
    // The suffix is lower-cased, so "A.PNG" gets image/png. A file with no suffix or an unlisted
    // one, such as "README", is served as image/jpeg.
    return types.value(ext, QByteArrayLiteral("image/jpeg"));
}

bool ReportLocalServer::tokenMatches(const QByteArray &token) const
{
    std::lock_guard lock(_mutex);
    // With no token set, every request is refused. A length mismatch returns before comparing;
    // sodium_memcmp then takes the same time whichever byte differs.
    if (_accessToken.isEmpty() || token.size() != _accessToken.size())
        return false;
    return sodium_memcmp(token.constData(), _accessToken.constData(), size_t(token.size())) == 0;
}

std::optional<ReportHttpAnswer> ReportLocalServer::screen(const ReportHttpRequestHead &head) const
{
    const QByteArray authority = "127.0.0.1:" + QByteArray::number(_port.load());
    // A request names one host; with none or several it is malformed.
    const QList<QByteArray> hosts = head.values("Host");
    if (hosts.size() != 1)
        return ReportHttpAnswer::empty(400);
    // An absolute-form target names the host itself, and that is the one that counts.
    if (!head.target.startsWith('/')) {
        if (head.target.left(7).toLower() != "http://")
            return ReportHttpAnswer::empty(400);
        const QByteArray rest = head.target.mid(7);
        qsizetype end = rest.size();
        for (const char stop : {'/', '?', '#'})
            if (const qsizetype at = rest.indexOf(stop); at >= 0)
                end = std::min(end, at);
        if (rest.left(end) != authority)
            return ReportHttpAnswer::empty(400);
    }
    // Another site's page could reach a loopback port through a rebound name; only requests
    // addressed to this very address and port are ours.
    if (hosts.front().trimmed() != authority)
        return ReportHttpAnswer::empty(403);
    // The token in the query string is not accepted: addresses end up in logs and history.
    const QList<QByteArray> tokens = head.values("X-Report-Token");
    // Exactly one token header is accepted, and surrounding whitespace is trimmed before the
    // comparison.
    if (tokens.size() != 1 || !tokenMatches(tokens.front().trimmed()))
        return ReportHttpAnswer::empty(403);
    return std::nullopt;
}

ReportHttpAnswer ReportLocalServer::dispatch(const ReportHttpRequestHead &head, const QByteArray &body)
{
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(_port.load());
    QByteArray origin = head.target;
    if (!origin.startsWith('/')) {
        origin = origin.mid(qsizetype(base.size())); // screen() has checked the scheme and authority
        if (!origin.startsWith('/'))
            origin.prepend('/');
    }
    ReportHttpRequest copy;
    copy.method = head.method;
    copy.url = QUrl(base + QString::fromUtf8(origin));
    copy.body = body;
    const QString path = copy.url.path();
    if (path == QLatin1String("/api/sql-query")) {
        // Only POST runs a query; other methods on this path get 405 before the body is looked at.
        if (copy.method != "POST")
            return ReportHttpAnswer::empty(405);
        return _router.handleSqlQuery(copy);
    }
    if (path == QLatin1String("/api/cors-proxy")) {
        // The url parameter is fully decoded, so a percent-encoded target arrives as an ordinary
        // URL string.
        const QString target = QUrlQuery(copy.url).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
        if (target.isEmpty())
            return textAnswer(400, QStringLiteral("Missing \"url\" query parameter"));
        return relay(copy, target);
    }
    // Every other path is looked up as a file, whatever the method.
    return serveFile(copy.url);
}

ReportHttpAnswer ReportLocalServer::relay(const ReportHttpRequest &request, const QString &target)
{
    // Each relay holds a server thread while it waits: one thread always stays for the rest.
    struct Slot {
        std::atomic<int> &running;
        bool taken;
        ~Slot()
        {
            if (taken)
                --running;
        }
    } slot{_relaysRunning, ++_relaysRunning <= std::max(1, _limits.workers - 1)};
    // The cap is workers - 1, but at least 1. With 4 workers the count may reach 3, and a relay
    // that would push it higher gets 503.
    if (!slot.taken)
        return textAnswer(503, QStringLiteral("CORS proxy error: too many relays at once"));
    // The proxy is a child of this server and may be gone by the time the hop runs the lambda; the
    // QPointer then reads null and the answer is 503.
    QPointer<ReportServerCorsProxy> proxy(_proxy);
    // The lambda runs on the proxy's thread while this server thread waits. The limit, 15 s + 60 s
    // + 5 s = 80 s, covers one lookup wait plus the whole download, with 5 s to spare.
    const auto answer = _hop.call<ReportHttpAnswer>(
        [proxy, request, target](std::function<void(ReportHttpAnswer)> done) {
            if (!proxy)
                return done(ReportHttpAnswer::empty(503));
            // Starts the task and hands its answer to done; with proxy.data() as the context, the
            // callback is dropped if the proxy is destroyed first.
            QCoro::connect(proxy->handle(request, QUrl(target)), proxy.data(), [done](const ReportHttpAnswer &a) { done(a); });
        },
        std::chrono::milliseconds(ReportServerCorsProxy::receiveTimeoutMs + ReportServerCorsProxy::totalTimeoutMs + 5000));
    // When the hop yields no answer, the page gets 503.
    if (!answer)
        return textAnswer(503, QStringLiteral("CORS proxy error: the relay did not finish"));
    return *answer;
}

ReportHttpAnswer ReportLocalServer::serveFile(const QUrl &url) const
{
    // Until a base path is set, every file request answers 503.
    const std::optional<QString> basePath = this->basePath();
    if (!basePath)
        return ReportHttpAnswer::empty(503);
    // The path is taken fully encoded and decoded once here, so "%2e%2e" and ".." look alike to
    // the checks below; "%252e" decodes only to the literal text "%2e".
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toUtf8();
    const QString decoded = QUrl::fromPercentEncoding(encoded);
    // After the one leading slash: no second slash (an absolute path), no backslash, no NUL and
    // no ".." segment, whether written plainly or percent-encoded.
    QString relative = decoded.startsWith(QLatin1Char('/')) ? decoded.mid(1) : decoded;
    // For example, "/a/../b" leaves "a/../b", whose segments include "..", so it gets 403; "//etc"
    // leaves "/etc" and also gets 403.
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')) || relative.contains(QChar(0)) ||
        relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return ReportHttpAnswer::empty(403);
    const QString base = *basePath;
    // The target must equal base or lie under base + '/'; the slash stops a sibling such as base +
    // "-old" from passing on a shared prefix.
    const QString target = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (target != base && !target.startsWith(base + QLatin1Char('/')))
        return ReportHttpAnswer::empty(403);
    const QFileInfo info(target);
    // Missing paths and folders answer 404; that includes the base folder itself.
    if (!info.exists() || !info.isFile())
        return ReportHttpAnswer::empty(404);
    // A symbolic link (anywhere on the way) must not lead out of the folder.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    if (canonicalBase.isEmpty() || !canonical.startsWith(canonicalBase + QLatin1Char('/')))
        return ReportHttpAnswer::empty(403);
    // The opened file goes into the answer with an empty body, and its type is taken from the
    // canonical name.
    auto file = std::make_shared<QFile>(canonical);
    if (!file->open(QIODevice::ReadOnly))
        return ReportHttpAnswer::empty(404);
    ReportHttpAnswer answer{200, {}, contentTypeFor(canonical), {}, std::move(file)};
    return answer;
}

} // namespace korvel
