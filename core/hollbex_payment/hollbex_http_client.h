#pragma once
// Every call of the application to the account backend: a JSON POST under the backend base URL
// with the account api key, answering either a PaymentFailure or the response. Two interceptors
// run on each call: HollbexLogInterceptor traces the exchange with secrets redacted, and
// HollbexInterceptor sets the headers, turns a non-zero body status into an error and decides
// through the status table whether the user is told.
#include <QCoro/QCoroTask>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "hollbex_payment/payment_failure.h"

namespace korvel {

enum class HollbexApiAction { none, showMessage, logout };

// The account's status table: none for 0 and -131, logout for -122 and 401, showMessage for
// every other code and for no code. Used for body statuses and HTTP statuses alike.
class HollbexStatusCodes {
public:
    static HollbexApiAction getAction(std::optional<int> statusCode);
};

enum class HollbexErrorKind { connectionTimeout, sendTimeout, receiveTimeout, badCertificate, badResponse, cancel, connectionError, unknown };
QString hollbexErrorKindName(HollbexErrorKind kind);

struct HollbexRequest {
    using Json = nlohmann::ordered_json;
    QString method = QStringLiteral("POST");
    QString path;
    QString uri;
    QMap<QString, QString> headers;
    Json body;
    QVariantMap extra; // per request, in memory only
};

struct HollbexResponse {
    using Json = nlohmann::ordered_json;
    int statusCode = 0;
    Json data; // parsed JSON, or the text as a JSON string when it is not JSON
};

struct HollbexHttpError {
    using Json = nlohmann::ordered_json;
    HollbexErrorKind kind = HollbexErrorKind::unknown;
    QString message;
    Json error; // the error value (the rejection's message, a transport description)
    std::optional<HollbexResponse> response;
};

using HollbexLogSink = std::function<void(const QString &)>;
using HollbexErrorToastHandler = std::function<void(const QString &message, std::optional<int> statusCode)>;
using HollbexNoConnectionHandler = std::function<void()>;

class HollbexLogInterceptor {
public:
    using Json = nlohmann::ordered_json;
    explicit HollbexLogInterceptor(HollbexLogSink sink) : _sink(std::move(sink)) {}
    void onRequest(HollbexRequest &request) const;
    void onResponse(const HollbexRequest &request, const HollbexResponse &response) const;
    void onError(const HollbexRequest &request, const HollbexHttpError &error) const;

    // Secrets hidden ("apiToken", "authToken", "firebaseToken" and every other secret name), lists
    // shown as count and items, long texts cut at 120 characters.
    static Json redact(const Json &value, bool hidden = false);
    // "<label> <json>", cut at 4000 characters; empty for a null body.
    static QString bodyLine(const QString &label, const Json &body);

    // The clock of the elapsed times (milliseconds since the epoch); replaceable for tests.
    static void setClock(std::function<qint64()> clock);

private:
    void write(const QString &line) const;
    HollbexLogSink _sink;
};

class HollbexInterceptor {
public:
    HollbexInterceptor(QString apiKey, QString headerName, std::function<QString()> language,
                       HollbexErrorToastHandler actionHandlerOfException, HollbexNoConnectionHandler actionHandlerOfNetworkConnection);
    void onRequest(HollbexRequest &request) const;
    // A non-zero integer body status gives the rejection; none lets the response through.
    std::optional<HollbexHttpError> onResponse(HollbexRequest &request, HollbexResponse &response) const;
    void onError(HollbexRequest &request, HollbexHttpError &error) const;
    void handelAction(HollbexApiAction action, const QString &message, HollbexRequest &request, std::optional<int> status) const;

    // The transport-error message.
    static QString transportMessage(const HollbexHttpError &error);

private:
    QString _apiKey;
    QString _headerName;
    std::function<QString()> _language;
    HollbexErrorToastHandler _onException;
    HollbexNoConnectionHandler _onNoConnection;
};

class HollbexHttpClient {
public:
    using Json = nlohmann::ordered_json;
    struct Options {
        QString baseUrl;
        QString apiKey;
        HollbexLogSink onLog;
        std::function<QString()> language;
        HollbexErrorToastHandler actionHandlerOfException;
        HollbexNoConnectionHandler actionHandlerOfNetworkConnection;
        int connectTimeoutMs = 10000;
        int receiveTimeoutMs = 10000;
    };
    explicit HollbexHttpClient(Options options);
    ~HollbexHttpClient();

    QCoro::Task<PaymentEither<HollbexResponse>> post(QString path, Json body, bool silentError = false);

    const Options &options() const { return _options; }
    void setBaseUrl(const QString &url) { _options.baseUrl = url; }

    // The failure of a raised error (the default exception handler).
    static PaymentFailure failureOf(const HollbexRequest &request, const HollbexHttpError &error);

private:
    Options _options;
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace korvel
