#pragma once
// The client of the backend's media store: upload one image, read the account's quota, delete
// stored images by key. Its base is the sync address with its last segment replaced by "media".
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "datastore/datastore_config.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QHttpMultiPart;

namespace korvel {

struct MediaUploadResult {
    QString hollbexMediaKey;
    QString url;
};

struct MediaStatModel {
    qint64 currentFileCount = 0;
    qint64 maxFileCount = 0;
    double totalSizeMB = 0.0;
    double maxTotalSizeMB = 0.0;
    static MediaStatModel fromJson(const nlohmann::ordered_json &data);
};

struct MediaApiRequest {
    QString appKey = QStringLiteral("korvel");
    QString apiToken;
    nlohmann::ordered_json toJson() const;
};

struct MediaDeleteRequest {
    QString appKey = QStringLiteral("korvel");
    QString apiToken;
    QStringList hollbexMediaKeys;
    nlohmann::ordered_json toJson() const;
};

// Writes one line per request, answer and error to the log sink; never headers or bodies, so
// neither key nor token reaches the log.
class DatastoreLogInterceptor {
public:
    explicit DatastoreLogInterceptor(std::function<void(const QString &)> log) : _log(std::move(log)) {}
    // Returns the start time to hand to onResponse / onError.
    qint64 onRequest(const QString &method, const QUrl &url) const;
    void onResponse(const QString &method, const QUrl &url, int status, std::optional<qint64> startedAtMs) const;
    void onError(const QString &method, const QUrl &url, const QString &errorKind, std::optional<int> status,
                 const QString &message, std::optional<qint64> startedAtMs) const;

private:
    std::function<void(const QString &)> _log;
};

class DatastoreMediaCdnApi {
public:
    DatastoreMediaCdnApi(DatastoreConfig config, std::function<void(const QString &)> log);
    ~DatastoreMediaCdnApi();

    // The result, none for an answer without key or URL; throws DatastoreException with the
    // failure's text.
    QCoro::Task<std::optional<MediaUploadResult>> uploadMedia(QString apiToken, QString filePath);
    QCoro::Task<std::optional<MediaStatModel>> fetchMediaStat(QString apiToken);
    QCoro::Task<void> deleteRemoteMedia(QString apiToken, QStringList mediaKeys);

    QString mediaBase() const;
    // The answer's user-facing error text.
    static QString errorMessage(const QByteArray &body);

private:
    struct Answer {
        std::optional<int> status;
        QByteArray body;
        bool transportFailed = false;
        QString errorDescription;
    };
    QCoro::Task<Answer> send(QNetworkRequest request, QByteArray body, std::unique_ptr<QHttpMultiPart> form,
                             int sendReceiveMs);
    QCoro::Task<Answer> postJson(const QString &path, const nlohmann::ordered_json &body);

    DatastoreConfig _config;
    DatastoreLogInterceptor _interceptor;
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace korvel
