#pragma once
// The application's client for JSON POST calls to the backend. Every call returns either the
// answer's JSON body or a FailureModel; nothing from the HTTP layer is thrown at callers. An
// answer counts as a success only with HTTP 2xx and a body whose "status" is 0. Requests, answers
// and errors are traced in the HTTP log, with secrets masked; the API key is never written.
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "shared/failure_model.h"

namespace korvel {

class AppHttpClient {
public:
    using Json = nlohmann::ordered_json;

    // The message of every failed call ("a problem has occurred").
    static QString genericErrorMessage();

    // baseUrl: the backend's base address (KorvelGlobal::korvelBaseUrl()); apiKey: the key of the
    // selected backend (KorvelGlobal::backendApiKey()). Both come from settings.
    AppHttpClient(QString baseUrl, QString apiKey);
    ~AppHttpClient();

    // POSTs the body as JSON to the base address joined with path.
    QCoro::Task<Result<Json>> post(QString path, Json body);

    // Time-outs (10 s each by default). Without progress for this long a transfer is dropped.
    void setTimeouts(int connectMs, int receiveMs);

    // Whether the machine has a network connection. The application installs the host's
    // connectivity channel at start; a process without a host (tools, tests) asks Qt's network
    // information backend, and without one the machine counts as online.
    static void setConnectivityCheck(std::function<bool()> check);
    static bool isOnline();

private:
    FailureModel _defaultExceptionHandler(std::optional<int> statusCode, const QString &path) const;

    QString _baseUrl;
    QString _apiKey;
    int _connectTimeoutMs = 10000;
    int _receiveTimeoutMs = 10000;
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace korvel
