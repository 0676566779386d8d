/*
 * Sends JSON POST requests to the account backend and turns every outcome into either a response
 * or a PaymentFailure. Each post builds a request and passes it through a logging interceptor and
 * a header-and-status interceptor, then sends it with QNetworkAccessManager. Statuses outside 2xx,
 * network errors and non-zero integer body statuses all become failures through failureOf. The two
 * interceptors share per-request state in request.extra: the start time used for elapsed logging,
 * and a flag recording that a handler already showed the error, which failureOf copies into
 * alreadySurfaced. Secret-looking fields are redacted before anything is logged.
 */
#include "hollbex_payment/hollbex_http_client.h"

#include "generated/l10n.h"

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "hollbex_payment/api_error_message_extractor.h"
#include "hollbex_payment/payment_log.h"
#include "http/app_http_client.h"
#include "http/http_log_redactor.h"

namespace korvel {

namespace {

using Json = nlohmann::ordered_json;

// Keys into request.extra. The interceptors write them; elapsedOf and failureOf read them back.
const QString kStartedAt = QStringLiteral("hollbexLogInterceptor.startedAtMs");
const QString kSurfaced = QStringLiteral("hollbex.errorSurfaced");
// kMaxText caps each logged string value and kMaxBody caps the whole logged body, both counted in
// characters.
constexpr int kMaxText = 120;
constexpr int kMaxBody = 4000;

// A process-wide clock override for log timing, set through HollbexLogInterceptor::setClock; while
// it is empty, nowMs uses the wall clock.
std::function<qint64()> &logClock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 nowMs() { return logClock() ? logClock()() : QDateTime::currentMSecsSinceEpoch(); }

// Drops every trailing slash of base and puts exactly one slash before path, e.g. base "x/api//"
// and path "v1" give "x/api/v1".
QString joinUrl(const QString &base, const QString &path)
{
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
}

// Empty bytes give JSON null. Bytes that do not parse are kept as a JSON string, so text error
// pages still reach the message extractors.
Json parseBody(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (parsed.is_discarded())
        return Json(bytes.toStdString());
    return parsed;
}

// A text status counts when it parses as an integer after trimming, e.g. " 7 " gives 7. Floats,
// booleans and non-numeric text give none.
std::optional<int> integerStatus(const Json &object)
{
    if (!object.is_object() || !object.contains("status"))
        return std::nullopt;
    const Json &s = object["status"];
    if (s.is_number_integer())
        return s.get<int>();
    if (s.is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(s.get<std::string>()).trimmed().toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    }
    return std::nullopt;
}

// The body status: an integer, or a numeric text; else the same in a nested "response" object.
std::optional<int> apiStatusOf(const Json &body)
{
    if (!body.is_object())
        return std::nullopt;
    if (auto s = integerStatus(body))
        return s;
    if (body.contains("response") && body["response"].is_object())
        return integerStatus(body["response"]);
    return std::nullopt;
}

// With a response, the log shows its HTTP status code instead of the message.
QString statusOrMessage(const HollbexHttpError &error)
{
    return error.response ? QString::number(error.response->statusCode) : error.message;
}

} // namespace

// No status, as on a transport failure without a response, shows a message. 0 and -131 give none,
// -122 and HTTP 401 give logout, and every other code shows a message.
HollbexApiAction HollbexStatusCodes::getAction(std::optional<int> statusCode)
{
    if (!statusCode)
        return HollbexApiAction::showMessage;
    switch (*statusCode) {
    case 0:
    case -131:
        return HollbexApiAction::none;
    case -122:
    case 401:
        return HollbexApiAction::logout;
    default:
        return HollbexApiAction::showMessage;
    }
}

// Gives each error kind a fixed name, used in log lines and in the fallback failure text.
QString hollbexErrorKindName(HollbexErrorKind kind)
{
    switch (kind) {
    case HollbexErrorKind::connectionTimeout: return QStringLiteral("connectionTimeout");
    case HollbexErrorKind::sendTimeout: return QStringLiteral("sendTimeout");
    case HollbexErrorKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case HollbexErrorKind::badCertificate: return QStringLiteral("badCertificate");
    case HollbexErrorKind::badResponse: return QStringLiteral("badResponse");
    case HollbexErrorKind::cancel: return QStringLiteral("cancel");
    case HollbexErrorKind::connectionError: return QStringLiteral("connectionError");
    case HollbexErrorKind::unknown: break;
    }
    return QStringLiteral("unknown");
}

// ---- log interceptor ----

void HollbexLogInterceptor::setClock(std::function<qint64()> clock) { logClock() = std::move(clock); }

// The sink is optional. Empty lines, such as bodyLine returns for a null body, are skipped.
void HollbexLogInterceptor::write(const QString &line) const
{
    if (_sink && !line.isEmpty())
        _sink(line);
}

// Under a key that matches one of the token names in any letter case, or that HttpLogRedactor
// judges secret, every leaf is hidden while nested keys stay visible. A hidden string becomes its
// length, e.g. "abc" gives "<redacted:3 chars>"; any other hidden value becomes its JSON type
// name. Arrays become an object holding "<count>" and "<items>". Visible strings longer than
// kMaxText are cut, with their full length appended.
Json HollbexLogInterceptor::redact(const Json &value, bool hidden)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto &[key, v] : value.items()) {
            const QString k = QString::fromStdString(key);
            const QString lower = k.toLower();
            const bool hide = hidden || lower == QLatin1String("apitoken") || lower == QLatin1String("authtoken")
                              || lower == QLatin1String("firebasetoken") || HttpLogRedactor::isSecretKey(k);
            out[key] = redact(v, hide);
        }
        return out;
    }
    if (value.is_array()) {
        Json items = Json::array();
        for (const Json &e : value)
            items.push_back(redact(e, hidden));
        Json out = Json::object();
        out["<count>"] = value.size();
        out["<items>"] = std::move(items);
        return out;
    }
    if (hidden) {
        if (value.is_string()) {
            const QString text = QString::fromStdString(value.get<std::string>());
            return text.isEmpty() ? Json("<redacted:empty>")
                                  : Json(QStringLiteral("<redacted:%1 chars>").arg(text.size()).toStdString());
        }
        return Json((QStringLiteral("<redacted:") + QString::fromLatin1(value.type_name()) + QLatin1Char('>')).toStdString());
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (text.size() > kMaxText)
            return Json((text.left(kMaxText) + QStringLiteral("… <%1 chars>").arg(text.size())).toStdString());
    }
    return value;
}

// A null body logs nothing. A std::exception thrown while redacting or dumping becomes an
// "<unloggable: ...>" line instead of propagating.
QString HollbexLogInterceptor::bodyLine(const QString &label, const Json &body)
{
    if (body.is_null())
        return {};
    try {
        const QString text = QString::fromStdString(redact(body).dump(-1, ' ', false, Json::error_handler_t::replace));
        if (text.size() > kMaxBody)
            return label + QLatin1Char(' ') + text.left(kMaxBody) + QStringLiteral("… <truncated, %1 chars total>").arg(text.size());
        return label + QLatin1Char(' ') + text;
    } catch (const std::exception &e) {
        return label + QStringLiteral(" <unloggable: ") + QString::fromUtf8(e.what()) + QLatin1Char('>');
    }
}

void HollbexLogInterceptor::onRequest(HollbexRequest &request) const
{
    // Must run before the request is sent, because elapsedOf reads this timestamp; without it the
    // log shows "?" ms.
    request.extra.insert(kStartedAt, nowMs());
    // Only the method and the address: the api-key header never reaches the log.
    write(QStringLiteral("→ ") + request.method + QLatin1Char(' ') + request.uri);
    write(bodyLine(QStringLiteral("  ↳ body"), request.body));
}

namespace {
QString elapsedOf(const HollbexRequest &request)
{
    const QVariant started = request.extra.value(kStartedAt);
    return started.isValid() ? QString::number(nowMs() - started.toLongLong()) : QStringLiteral("?");
}
} // namespace

void HollbexLogInterceptor::onResponse(const HollbexRequest &request, const HollbexResponse &response) const
{
    write(QStringLiteral("← ") + QString::number(response.statusCode) + QLatin1Char(' ') + request.method + QLatin1Char(' ')
          + request.uri + QStringLiteral(" (") + elapsedOf(request) + QStringLiteral("ms)"));
    write(bodyLine(QStringLiteral("  ↳ response"), response.data));
}

void HollbexLogInterceptor::onError(const HollbexRequest &request, const HollbexHttpError &error) const
{
    write(QStringLiteral("✖ ") + request.method + QLatin1Char(' ') + request.uri + QStringLiteral(" (") + elapsedOf(request)
          + QStringLiteral("ms) — ") + hollbexErrorKindName(error.kind) + QStringLiteral(": ") + statusOrMessage(error));
    // A transport error without a response logs only the one summary line.
    if (error.response)
        write(bodyLine(QStringLiteral("  ↳ response"), error.response->data));
}

// ---- status interceptor ----

HollbexInterceptor::HollbexInterceptor(QString apiKey, QString headerName, std::function<QString()> language,
                                       HollbexErrorToastHandler actionHandlerOfException,
                                       HollbexNoConnectionHandler actionHandlerOfNetworkConnection)
    : _apiKey(std::move(apiKey)), _headerName(std::move(headerName)), _language(std::move(language)),
      _onException(std::move(actionHandlerOfException)), _onNoConnection(std::move(actionHandlerOfNetworkConnection))
{
}

void HollbexInterceptor::onRequest(HollbexRequest &request) const
{
    request.headers.insert(QStringLiteral("Content-type"), QStringLiteral("application/json"));
    request.headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.insert(_headerName, _apiKey);
    // With no language callback set, Accept-Language falls back to "fa".
    request.headers.insert(QStringLiteral("Accept-Language"), _language ? _language() : QStringLiteral("fa"));
}

std::optional<HollbexHttpError> HollbexInterceptor::onResponse(HollbexRequest &request, HollbexResponse &response) const
{
    const Json &body = response.data;
    // Only an integer status counts here; a status sent as text passes as it stands.
    if (!body.is_object() || !body.contains("status") || !body["status"].is_number_integer())
        return std::nullopt;
    const int status = body["status"].get<int>();
    // Status 0 passes. Any other integer becomes a badResponse rejection that carries the whole
    // response, after the toast handler has had its chance to show the message.
    if (status == 0)
        return std::nullopt;
    const QString message = ApiErrorMessageExtractor::serverResponseMessage(body);
    // handelAction does nothing for actions other than showMessage, so a logout or none status
    // only produces the rejection.
    handelAction(HollbexStatusCodes::getAction(status), message, request, status);
    HollbexHttpError rejection;
    rejection.kind = HollbexErrorKind::badResponse;
    rejection.message = message;
    rejection.error = message.toStdString();
    rejection.response = response;
    return rejection;
}

QString HollbexInterceptor::transportMessage(const HollbexHttpError &error)
{
    // Tries, in order: a non-empty string response body; the body's keyed message from mapMessage;
    // the error payload read the same two ways; the error's message; and last a fixed English
    // text.
    if (error.response) {
        const Json &data = error.response->data;
        if (data.is_string() && !data.get<std::string>().empty())
            return QString::fromStdString(data.get<std::string>());
        if (data.is_object()) {
            const QString m = ApiErrorMessageExtractor::mapMessage(data);
            if (!m.isEmpty())
                return m;
        }
    }
    if (error.error.is_string() && !error.error.get<std::string>().empty())
        return QString::fromStdString(error.error.get<std::string>());
    if (error.error.is_object()) {
        const QString m = ApiErrorMessageExtractor::mapMessage(error.error);
        if (!m.isEmpty())
            return m;
    }
    return error.message.isEmpty() ? QStringLiteral("There is a problem.") : error.message;
}

void HollbexInterceptor::onError(HollbexRequest &request, HollbexHttpError &error) const
{
    // The HTTP status when a response exists, else none, which getAction maps to showMessage.
    const std::optional<int> httpStatus = error.response ? std::optional<int>(error.response->statusCode) : std::nullopt;
    const auto act = [&] {
        handelAction(HollbexStatusCodes::getAction(httpStatus), transportMessage(error), request, httpStatus);
    };
    switch (error.kind) {
    // A missing connection goes to its own handler, not to the toast. It counts as surfaced only
    // when that handler exists, so a silent call leaves the flag unset.
    case HollbexErrorKind::connectionError:
        if (_onNoConnection) {
            _onNoConnection();
            request.extra.insert(kSurfaced, true);
        }
        break;
    case HollbexErrorKind::connectionTimeout:
    case HollbexErrorKind::sendTimeout:
    case HollbexErrorKind::receiveTimeout:
    case HollbexErrorKind::cancel:
    case HollbexErrorKind::unknown:
        act();
        break;
    case HollbexErrorKind::badResponse:
    case HollbexErrorKind::badCertificate:
        // Without a response, a placeholder 400 answer with a generic error is attached so
        // failureOf has a body to read, and no handler runs. With a response, badResponse always
        // acts, while badCertificate acts only for HTTP 400 to 500 inclusive.
        if (!error.response) {
            error.response = HollbexResponse{400, Json{{"error", "There is a problem."}}};
        } else if (error.kind == HollbexErrorKind::badResponse || (*httpStatus >= 400 && *httpStatus <= 500)) {
            act();
        }
        break;
    }
}

void HollbexInterceptor::handelAction(HollbexApiAction action, const QString &message, HollbexRequest &request,
                                      std::optional<int> status) const
{
    // failureOf copies this flag into the failure's alreadySurfaced.
    if (action != HollbexApiAction::showMessage || !_onException)
        return;
    _onException(message, status);
    request.extra.insert(kSurfaced, true);
}

// ---- client ----

HollbexHttpClient::HollbexHttpClient(Options options)
    : _options(std::move(options)), _network(std::make_unique<QNetworkAccessManager>())
{
}

HollbexHttpClient::~HollbexHttpClient() = default;

// Reads messages from the response body when it is not null, else from the error payload. When
// none are found, a generic text names the kind and the message, e.g. a null payload with message
// "x" and kind unknown gives "Something went wrong. (unknown: x)". Input errors go only into the
// log context, not into failure.errors.
PaymentFailure HollbexHttpClient::failureOf(const HollbexRequest &request, const HollbexHttpError &error)
{
    QStringList errors;
    const Json source = error.response && !error.response->data.is_null() ? error.response->data : error.error;
    ApiErrorMessageExtractor::collect(source, errors);
    if (errors.isEmpty())
        errors << QStringLiteral("Something went wrong. (") + hollbexErrorKindName(error.kind) + QStringLiteral(": ")
                      + (error.message.isEmpty() ? ApiErrorMessageExtractor::textOf(error.error) : error.message)
                      + QLatin1Char(')');
    PaymentFailure failure;
    failure.errors = errors;
    failure.statusCode = error.response ? std::optional<int>(error.response->statusCode) : std::nullopt;
    // The body status comes from the same source, at its top level or in a nested "response"
    // object.
    failure.apiStatus = apiStatusOf(source);
    failure.alreadySurfaced = request.extra.value(kSurfaced).toBool();
    PaymentLog::Details details;
    details.statusCode = failure.statusCode;
    details.apiStatus = failure.apiStatus;
    details.note = hollbexErrorKindName(error.kind);
    const QStringList inputs = ApiErrorMessageExtractor::collectInputErrors(source);
    if (!inputs.isEmpty())
        details.context.insert(QStringLiteral("error_inputs"), inputs.join(QStringLiteral(" | ")));
    PaymentLog::error(QStringLiteral("HTTP ") + request.method + QLatin1Char(' ') + request.path,
                      errors.join(QStringLiteral(" | ")), details);
    return failure;
}

QCoro::Task<PaymentEither<HollbexResponse>> HollbexHttpClient::post(QString path, Json body, bool silentError)
{
    // The interceptors of this call; a silent call has no handlers at all.
    const HollbexLogInterceptor log(_options.onLog);
    const HollbexInterceptor interceptor(_options.apiKey, QStringLiteral("api-key"), _options.language,
                                         silentError ? HollbexErrorToastHandler() : _options.actionHandlerOfException,
                                         silentError ? HollbexNoConnectionHandler() : _options.actionHandlerOfNetworkConnection);
    HollbexRequest request;
    request.path = path;
    request.uri = joinUrl(_options.baseUrl, path);
    request.body = std::move(body);
    log.onRequest(request);
    interceptor.onRequest(request);

    // The shared failure path. onError may run handlers and attach a placeholder response to
    // error, so failureOf must come after it to see those changes and the surfaced flag.
    const auto fail = [&](HollbexHttpError error) {
        log.onError(request, error);
        interceptor.onError(request, error);
        return PaymentEither<HollbexResponse>(failureOf(request, error));
    };

    const QUrl url(request.uri);
    // A missing base URL, or a URI without a scheme, fails before any network use. Only the log
    // interceptor sees it, so no handler fires and alreadySurfaced stays false.
    if (_options.baseUrl.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        // Not a passing network fault: no short-lived toast. The caller shows the reason where the user
        // acts, in the interface language, until the next attempt.
        const QString text = S::current().accountServerAddressMissing();
        HollbexHttpError error{HollbexErrorKind::unknown, text, Json(text.toStdString()), std::nullopt};
        log.onError(request, error);
        co_return PaymentEither<HollbexResponse>(failureOf(request, error));
    }
    // Offline is reported as a connectionError without sending anything, so the no-connection
    // handler runs unless the call is silent.
    if (!AppHttpClient::isOnline()) {
        HollbexHttpError error{HollbexErrorKind::connectionError, QStringLiteral("No internet connection."),
                               Json("No internet connection."), std::nullopt};
        co_return fail(error);
    }

    QNetworkRequest qreq(url);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        qreq.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // A request has one transfer timeout, so the larger of the connect and receive options serves
    // for both.
    qreq.setTransferTimeout(std::max(_options.connectTimeoutMs, _options.receiveTimeoutMs));
    const QByteArray bytes = QByteArray::fromStdString(request.body.dump(-1, ' ', false, Json::error_handler_t::replace));

    // Set once the reply's metadata, its headers, arrives; used below to tell a connect timeout
    // from a receive timeout.
    bool headersSeen = false;
    QPointer<QNetworkReply> reply = _network->post(qreq, bytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&headersSeen] { headersSeen = true; });
    // The QPointer becomes null if the reply is destroyed during the await, which is reported as
    // cancel.
    co_await reply.get();
    if (!reply) {
        HollbexHttpError error{HollbexErrorKind::cancel, QStringLiteral("The request was dropped."),
                               Json("The request was dropped."), std::nullopt};
        co_return fail(error);
    }
    // From here the reply is released with deleteLater on every exit path. The metaDataChanged
    // connection, whose lambda captures a local by reference, is dropped right after.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    QObject::disconnect(reply, &QNetworkReply::metaDataChanged, reply, nullptr);

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray answer = reply->readAll();
    const QNetworkReply::NetworkError netError = reply->error();

    // A valid HTTP status means the server answered. A non-2xx status fails as badResponse with
    // the parsed body. A 2xx with no network error goes through the status interceptor. A 2xx with
    // a network error falls through to the classification below.
    if (statusAttr.isValid()) {
        HollbexResponse response{statusAttr.toInt(), parseBody(answer)};
        if (response.statusCode < 200 || response.statusCode > 299) {
            HollbexHttpError error{HollbexErrorKind::badResponse,
                                   QStringLiteral("The server answered with status %1.").arg(response.statusCode),
                                   Json(reply->errorString().toStdString()), response};
            co_return fail(error);
        }
        if (netError == QNetworkReply::NoError) {
            log.onResponse(request, response);
            // A non-zero body status turns a 2xx into a failure. The interceptor has already run
            // the handlers, so this rejection skips onError.
            if (auto rejection = interceptor.onResponse(request, response))
                co_return PaymentEither<HollbexResponse>(failureOf(request, *rejection));
            co_return response;
        }
    }

    HollbexHttpError error;
    error.message = reply->errorString();
    error.error = Json(error.message.toStdString());
    // Maps the network error to a kind. Connection kinds reach the no-connection handler through
    // onError; timeouts, cancel and unknown reach the toast.
    switch (netError) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // A transfer time-out cancels the reply: before any answer header it was the connection.
        error.kind = headersSeen ? HollbexErrorKind::receiveTimeout : HollbexErrorKind::connectionTimeout;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        error.kind = HollbexErrorKind::badCertificate;
        break;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        error.kind = HollbexErrorKind::connectionError;
        break;
    default:
        error.kind = HollbexErrorKind::unknown;
        break;
    }
    co_return fail(error);
}

} // namespace korvel
