/*
 * Sends JSON POST requests to the backend inside a coroutine and turns every outcome into a Result
 * holding the parsed body or a FailureModel. post traces the request through HttpLogRedactor,
 * checks connectivity, builds the request and awaits the reply. It then checks in turn the HTTP
 * status, JSON parsing and the body's "status" field. Each failing step goes through onError or
 * _defaultExceptionHandler, which log and build a FailureModel with the generic message. The
 * connectivity check is one process-wide function shared by all clients.
 */
#include "http/app_http_client.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroNetworkReply>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

#include "global/korvel_global.h"
#include "http/api_status_code_handler.h"
#include "http/http_log_redactor.h"
#include "logger/zv_logger.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// A function-local static, so the check exists before first use whatever order statics are
// initialised in. It stays empty until setConnectivityCheck installs one.
std::function<bool()> &connectivityCheck()
{
    static std::function<bool()> check;
    return check;
}

const QString kSeparator = QString(47, QLatin1Char('-')) + QLatin1Char('\n');

QString statusText(std::optional<int> code) { return code ? QString::number(*code) : QStringLiteral("null"); }

QUrl joinUrl(const QString &base, const QString &path)
{
    if (base.isEmpty())
        return QUrl();
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return QUrl(b + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
}

} // namespace

QString AppHttpClient::genericErrorMessage() { return S::current().serverRequestFailed(); }

AppHttpClient::AppHttpClient(QString baseUrl, QString apiKey)
    : _baseUrl(std::move(baseUrl)), _apiKey(std::move(apiKey)), _network(std::make_unique<QNetworkAccessManager>())
{
}

AppHttpClient::~AppHttpClient() = default;

void AppHttpClient::setTimeouts(int connectMs, int receiveMs)
{
    _connectTimeoutMs = connectMs;
    _receiveTimeoutMs = receiveMs;
}

void AppHttpClient::setConnectivityCheck(std::function<bool()> check) { connectivityCheck() = std::move(check); }

bool AppHttpClient::isOnline()
{
    if (connectivityCheck())
        return connectivityCheck()();
    // The static makes QNetworkInformation::load run once per process. Only Disconnected counts as
    // offline, so any other reachability still lets requests go out.
    static const bool loaded = QNetworkInformation::load(QNetworkInformation::Feature::Reachability);
    if (!loaded || !QNetworkInformation::instance())
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

FailureModel AppHttpClient::_defaultExceptionHandler(std::optional<int> statusCode, const QString &path) const
{
    // Every failure carries the same generic message; only the status code differs between
    // failures.
    FailureModel failure(genericErrorMessage(), statusCode);
    ZvLogger::log(QStringLiteral("Error Message :") + failure.message() + QStringLiteral(" |  statusCode : ")
                  + statusText(statusCode) + QStringLiteral(" ==> Api: ") + path);
    // The table's action is looked up for every failed status; acting on it is the caller's part.
    (void)ApiStatusCodeHandler::getAction(statusCode);
    return failure;
}

QCoro::Task<Result<AppHttpClient::Json>> AppHttpClient::post(QString path, Json body)
{
    const QUrl url = joinUrl(_baseUrl, path);
    const QByteArray bodyBytes = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    const QString urlText = HttpLogRedactor::urlForLog(url);
    const QString bodyText = HttpLogRedactor::bodyForLog(bodyBytes);

    // onRequest
    ZvLogger::logApi(QStringLiteral("========================") + ZvLogger::timeStamp(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    ZvLogger::logApi(QStringLiteral("=========== OnRequest Method POST ") + urlText);
    ZvLogger::logApi(QStringLiteral("Body => ") + bodyText);
    ZvLogger::logApi(kSeparator);
    // An offline call fails before any request is built, with no status code, and skips the
    // onError trace.
    if (!isOnline())
        co_return _defaultExceptionHandler(std::nullopt, path);

    const auto onError = [&](std::optional<int> status, const QString &statusMessage) {
        ZvLogger::logApi(QStringLiteral("========== onError Method POST ") + urlText);
        ZvLogger::logApi(QStringLiteral("Body => ") + bodyText);
        ZvLogger::logApi(QStringLiteral("Message Error => ") + path + QStringLiteral(" statusCode=") + statusText(status)
                         + QStringLiteral("  ") + (statusMessage.isEmpty() ? QStringLiteral("null") : statusMessage));
        ZvLogger::logApi(kSeparator);
        ZvLogger::log(QStringLiteral("Api CALLED : ") + path + QStringLiteral(" statusCode=") + statusText(status)
                      + QStringLiteral("  ") + (statusMessage.isEmpty() ? QStringLiteral("null") : statusMessage));
        return _defaultExceptionHandler(status, path);
    };

    // A base without a scheme yields an empty scheme; it fails here, before anything is sent.
    if (!url.isValid() || url.scheme().isEmpty())
        co_return onError(std::nullopt, QStringLiteral("no backend address configured"));

    QNetworkRequest request(url);
    // Exactly these four headers, whatever else a caller might have wanted.
    request.setRawHeader("Content-type", "application/json");
    request.setRawHeader("accept-language", KorvelGlobal::instance()->appLocale().toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("api-key", _apiKey.toUtf8());
    // Dropped when nothing moves for this long, while connecting or while receiving.
    request.setTransferTimeout(std::max(_connectTimeoutMs, _receiveTimeoutMs));

    QPointer<QNetworkReply> reply = _network->post(request, bodyBytes);
    co_await reply.get();
    if (!reply)
        co_return onError(std::nullopt, QStringLiteral("request dropped"));
    // From here the reply is released with deleteLater when post returns, on every later path.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> httpStatus = statusAttr.isValid() ? std::optional<int>(statusAttr.toInt()) : std::nullopt;
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QByteArray answer = reply->readAll();

    // Without an HTTP status the failure happened in the network layer, so Qt's error text is
    // logged. Otherwise the server's reason phrase is logged, such as "Not Found" for 404.
    if (!httpStatus || *httpStatus < 200 || *httpStatus > 299 || reply->error() != QNetworkReply::NoError)
        co_return onError(httpStatus, httpStatus ? reason : reply->errorString());

    // Parses without exceptions: a body that is not JSON comes back discarded instead of throwing.
    const Json parsed = Json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    if (parsed.is_discarded())
        co_return onError(httpStatus, QStringLiteral("answer is not JSON"));

    // onResponse
    ZvLogger::logApi(QStringLiteral("======== onResponse Method POST ") + urlText);
    ZvLogger::logApi(QStringLiteral("Body => ") + bodyText);
    ZvLogger::logApi(kSeparator);

    // "status" counts when it is an integer, or a float with no fraction such as 0.0. A missing or
    // otherwise typed status leaves serverStatus empty, which is not 0 and so fails.
    std::optional<int> serverStatus;
    if (parsed.is_object() && parsed.contains("status") && parsed["status"].is_number_integer())
        serverStatus = parsed["status"].get<int>();
    else if (parsed.is_object() && parsed.contains("status") && parsed["status"].is_number_float()
             && parsed["status"].get<double>() == double(int(parsed["status"].get<double>())))
        serverStatus = int(parsed["status"].get<double>());
    // Only a body status of exactly 0 is a success, and the whole parsed body is returned.
    if (serverStatus == 0) {
        ZvLogger::log(QStringLiteral("Success : ") + path);
        co_return parsed;
    }
    QString serverError;
    if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_string())
        serverError = QString::fromStdString(parsed["error"].get<std::string>());
    ZvLogger::log(QStringLiteral("Api CALLED : ") + path + QStringLiteral(" statusCode=") + statusText(serverStatus)
                  + QStringLiteral("  ") + serverError);
    // A failed body status is logged with the server's "error" text, but the FailureModel still
    // carries only the generic message.
    co_return _defaultExceptionHandler(serverStatus, path);
}

} // namespace korvel
