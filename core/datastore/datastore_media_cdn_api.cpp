/*
 * Sends the media store's requests: JSON posts for quota and deletion, and a multipart form for
 * upload. Every request goes through send(), which adds the api-key header and a transfer timeout
 * and logs the start, the answer or the error through the interceptor. send() returns the status,
 * body and a transport-failure flag rather than throwing. The public coroutines then judge the
 * body: success is a numeric "status" of 0, or for the quota a "data" object. Other answers are
 * thrown as DatastoreException, with text that errorMessage() picks from the body.
 */
#include "datastore/datastore_media_cdn_api.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QCoro/QCoroNetworkReply>
#include <QMetaEnum>

#include "datastore/datastore_exception.h"

namespace korvel {

using Json = nlohmann::ordered_json;

namespace {

// Both limits go to setTransferTimeout, so a transfer that moves no bytes for this long is
// aborted. Uploads get 30 s against 10 s for JSON posts.
constexpr int kJsonTimeoutMs = 10'000;
constexpr int kUploadTimeoutMs = 30'000;

// get<std::string>() throws on a non-string, so every caller checks is_string() first.
QString str(const Json &v) { return QString::fromStdString(v.get<std::string>()); }

Json parseObject(const QByteArray &body)
{
    // Parsing without exceptions turns a bad or empty body into a discarded value, returned as
    // null so callers' is_object() tests fail instead of throwing.
    Json j = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return j.is_discarded() ? Json() : j;
}

// A missing, null or non-numeric key reads as 0, so a partial quota answer yields zeros rather
// than an error.
double number(const Json &data, const char *key)
{
    auto it = data.find(key);
    if (it == data.end() || it->is_null() || !it->is_number())
        return 0.0;
    return it->get<double>();
}

} // namespace

MediaStatModel MediaStatModel::fromJson(const Json &data)
{
    MediaStatModel m;
    // The cast truncates, e.g. 12.9 becomes 12.
    m.currentFileCount = qint64(number(data, "currentFileCount"));
    m.maxFileCount = qint64(number(data, "maxFileCount"));
    m.totalSizeMB = number(data, "totalSizeMB");
    m.maxTotalSizeMB = number(data, "maxTotalSizeMB");
    return m;
}

Json MediaApiRequest::toJson() const
{
    Json j = Json::object();
    j["appKey"] = appKey.toStdString();
    j["apiToken"] = apiToken.toStdString();
    return j;
}

Json MediaDeleteRequest::toJson() const
{
    Json j = Json::object();
    j["appKey"] = appKey.toStdString();
    j["apiToken"] = apiToken.toStdString();
    // Set to an empty array first, so an empty key list is sent as [] rather than as null.
    j["hollbexMediaKeys"] = Json::array();
    for (const QString &k : hollbexMediaKeys)
        j["hollbexMediaKeys"].push_back(k.toStdString());
    return j;
}

// ---- interceptor ----

qint64 DatastoreLogInterceptor::onRequest(const QString &method, const QUrl &url) const
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (_log)
        _log(QStringLiteral("→ ") + method + QLatin1Char(' ') + url.toString());
    return now;
}

namespace {
// "?" when no start time was recorded.
QString elapsed(std::optional<qint64> startedAtMs)
{
    return startedAtMs ? QString::number(QDateTime::currentMSecsSinceEpoch() - *startedAtMs) : QStringLiteral("?");
}
} // namespace

void DatastoreLogInterceptor::onResponse(const QString &method, const QUrl &url, int status,
                                         std::optional<qint64> startedAtMs) const
{
    if (_log)
        _log(QStringLiteral("← %1 %2 %3 (%4ms)").arg(status).arg(method, url.toString(), elapsed(startedAtMs)));
}

void DatastoreLogInterceptor::onError(const QString &method, const QUrl &url, const QString &errorKind,
                                      std::optional<int> status, const QString &message,
                                      std::optional<qint64> startedAtMs) const
{
    if (_log)
        _log(QStringLiteral("✖ %1 %2 (%3ms) — %4: %5")
                 .arg(method, url.toString(), elapsed(startedAtMs), errorKind, status ? QString::number(*status) : message));
}

// ---- client ----

DatastoreMediaCdnApi::DatastoreMediaCdnApi(DatastoreConfig config, std::function<void(const QString &)> log)
    : _config(std::move(config)), _interceptor(std::move(log)), _network(std::make_unique<QNetworkAccessManager>())
{
}

DatastoreMediaCdnApi::~DatastoreMediaCdnApi() = default;

QString DatastoreMediaCdnApi::mediaBase() const
{
    // The last path segment is dropped, so a sync URL ending in "/api/sync" gives "/api/media". A
    // URL without any "/" gets "/media" appended whole.
    const qsizetype cut = _config.syncUrl.lastIndexOf(QLatin1Char('/'));
    return (cut < 0 ? _config.syncUrl : _config.syncUrl.left(cut)) + QStringLiteral("/media");
}

QString DatastoreMediaCdnApi::errorMessage(const QByteArray &body)
{
    const QString fallback = QStringLiteral("Request failed. Please try again.");
    const Json j = parseObject(body);
    if (!j.is_object())
        return fallback;
    // The first present, non-null key wins, even when its text is empty: that gives the fallback,
    // not the next key. A non-text value is used as its JSON text, e.g. {"code":5}.
    for (const char *key : {"error_localized", "error", "message"}) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null())
            continue;
        const QString t = it->is_string() ? str(*it) : QString::fromStdString(it->dump());
        return t.isEmpty() ? fallback : t;
    }
    return fallback;
}

QCoro::Task<DatastoreMediaCdnApi::Answer> DatastoreMediaCdnApi::send(QNetworkRequest request, QByteArray body,
                                                                      std::unique_ptr<QHttpMultiPart> form,
                                                                      int sendReceiveMs)
{
    request.setRawHeader("api-key", _config.apiKey.toUtf8());
    request.setTransferTimeout(sendReceiveMs);
    const QUrl url = request.url();
    const qint64 started = _interceptor.onRequest(QStringLiteral("POST"), url);
    // A QPointer becomes null if the reply is deleted while awaited, which the check after the
    // await reports as a dropped request.
    QPointer<QNetworkReply> reply = form ? _network->post(request, form.get()) : _network->post(request, body);
    // The form, and the file parented to it, now live as long as the reply and are deleted with
    // it.
    if (form)
        form.release()->setParent(reply.data());
    co_await reply.get();
    Answer answer;
    if (!reply) {
        answer.transportFailed = true;
        answer.errorDescription = QStringLiteral("request dropped");
        co_return answer;
    }
    // From here on, every return schedules the reply's deletion.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        answer.status = status.toInt();
    // The body is read even on error: Qt reports HTTP error statuses as reply errors, and their
    // bodies carry the server's error text.
    answer.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        answer.transportFailed = true;
        answer.errorDescription = reply->errorString();
        // valueToKey may return null for an unnamed code, hence the "UnknownError" fallback.
        const char *kind = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        _interceptor.onError(QStringLiteral("POST"), url, QString::fromLatin1(kind ? kind : "UnknownError"), answer.status,
                             reply->errorString(), started);
    } else {
        // A missing status attribute is logged as 0.
        _interceptor.onResponse(QStringLiteral("POST"), url, answer.status.value_or(0), started);
    }
    co_return answer;
}

QCoro::Task<DatastoreMediaCdnApi::Answer> DatastoreMediaCdnApi::postJson(const QString &path, const Json &body)
{
    QNetworkRequest request(QUrl(mediaBase() + path));
    request.setRawHeader("Content-Type", "application/json");
    // Arguments are built before the await: temporaries inside an awaited expression are not
    // safe with this compiler.
    QByteArray bytes = QByteArray::fromStdString(body.dump());
    auto sending = send(request, std::move(bytes), nullptr, kJsonTimeoutMs);
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<MediaUploadResult>> DatastoreMediaCdnApi::uploadMedia(QString apiToken, QString filePath)
{
    // The file is opened before the form is built, so an unreadable path throws before any request
    // is made.
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw DatastoreException(QStringLiteral("Upload failed: cannot read ") + QFileInfo(filePath).fileName());
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(filePath).fileName()));
    filePart.setBodyDevice(file.get());
    // Ownership chain: the file belongs to the form, and send() hands the form to the reply.
    file.release()->setParent(form.get());
    form->append(filePart);
    for (const auto &[name, value] : {std::pair<QString, QString>{QStringLiteral("appKey"), QStringLiteral("korvel")},
                                      std::pair<QString, QString>{QStringLiteral("apiToken"), apiToken}}) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QNetworkRequest uploadRequest(QUrl(mediaBase() + QStringLiteral("/upload")));
    auto sending = send(uploadRequest, QByteArray(), std::move(form), kUploadTimeoutMs);
    const Answer answer = co_await std::move(sending);
    // HTTP error statuses arrive here too. With an empty body the detail stays empty, e.g. "Upload
    // failed:  (timeout text)".
    if (answer.transportFailed) {
        QString detail;
        if (!answer.body.isEmpty())
            detail = errorMessage(answer.body);
        throw DatastoreException(QStringLiteral("Upload failed: ") + detail + QStringLiteral(" (") + answer.errorDescription
                                 + QLatin1Char(')'));
    }
    const Json j = parseObject(answer.body);
    // Success needs a numeric status of exactly 0 and a "data" object. Anything else is thrown
    // with the body's error text.
    if (j.is_object() && j.contains("status") && j["status"].is_number() && j["status"].get<double>() == 0.0
        && j.contains("data") && j["data"].is_object()) {
        const Json data = j["data"];
        auto key = data.find("hollbexMediaKey");
        auto url = data.find("url");
        // A missing or null key or URL is reported as no result. Present but non-text values
        // throw.
        if (key == data.end() || key->is_null() || url == data.end() || url->is_null())
            co_return std::nullopt;
        if (!key->is_string() || !url->is_string())
            throw DatastoreException(QStringLiteral("Upload failed: the answer's media key or URL is not text"));
        co_return MediaUploadResult{str(*key), str(*url)};
    }
    throw DatastoreException(errorMessage(answer.body));
}

QCoro::Task<std::optional<MediaStatModel>> DatastoreMediaCdnApi::fetchMediaStat(QString apiToken)
{
    const Json body = MediaApiRequest{QStringLiteral("korvel"), apiToken}.toJson();
    auto posting = postJson(QStringLiteral("/stat"), body);
    const Answer answer = co_await std::move(posting);
    if (answer.transportFailed)
        throw DatastoreException(errorMessage(answer.body));
    const Json j = parseObject(answer.body);
    // A "data" object is enough, whatever the status. A status of 0 without data, or a body that
    // is not a JSON object, gives no result. Any other object throws.
    if (j.is_object() && j.contains("data") && j["data"].is_object())
        co_return MediaStatModel::fromJson(j["data"]);
    if (j.is_object() && !(j.contains("status") && j["status"].is_number() && j["status"].get<double>() == 0.0))
        throw DatastoreException(errorMessage(answer.body));
    co_return std::nullopt;
}

QCoro::Task<void> DatastoreMediaCdnApi::deleteRemoteMedia(QString apiToken, QStringList mediaKeys)
{
    const Json body = MediaDeleteRequest{QStringLiteral("korvel"), apiToken, mediaKeys}.toJson();
    auto posting = postJson(QStringLiteral("/delete"), body);
    const Answer answer = co_await std::move(posting);
    // A missing status counts as 0.
    const int status = answer.status.value_or(0);
    // Failures below 400 (no status, timeouts, connection errors) throw here. HTTP errors of 400
    // and up throw at the end.
    if (answer.transportFailed && status < 400)
        throw DatastoreException(errorMessage(answer.body));
    if (status < 400) {
        const Json j = parseObject(answer.body);
        // Below 400, a body that is not a JSON object counts as success. An object succeeds only
        // with a numeric status of 0.
        if (!j.is_object() || (j.contains("status") && j["status"].is_number() && j["status"].get<double>() == 0.0))
            co_return;
    }
    throw DatastoreException(errorMessage(answer.body));
}

} // namespace korvel
