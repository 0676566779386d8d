#include "in_app_story/story_media_loader.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "cache/file_cache_manager.h"

namespace korvel {

bool StoryMediaLoader::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    const QHostAddress address(host);
    return host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

QCoro::Task<Result<QString>> StoryMediaLoader::fetch(FileCacheManager &cache, QUrl url, qint64 maxBytes,
                                                     int totalTimeoutMs)
{
    if (!isAllowedUrl(url))
        co_return FailureModel(QStringLiteral("Refused to fetch %1: only https addresses are fetched").arg(url.toString()));
    if (const auto cached = cache.cachedFile(url))
        co_return *cached;

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(stallTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QString refused;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &refused](const QUrl &target) {
        if (isAllowedUrl(target)) {
            emit reply->redirectAllowed();
        } else {
            refused = QStringLiteral("redirected to a refused address");
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, &refused] {
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > maxBytes && refused.isEmpty()) {
            refused = QStringLiteral("larger than %1 bytes").arg(maxBytes);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, &refused](qint64 received, qint64) {
        if (received > maxBytes && refused.isEmpty()) {
            refused = QStringLiteral("larger than %1 bytes").arg(maxBytes);
            reply->abort();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &refused] {
        if (refused.isEmpty())
            refused = QStringLiteral("took too long");
        reply->abort();
    });
    deadline.start(totalTimeoutMs);
    co_await reply;
    deadline.stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!refused.isEmpty())
        co_return FailureModel(QStringLiteral("Download of %1 failed: %2").arg(url.toString(), refused));
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299)))
        co_return FailureModel(QStringLiteral("Download of %1 failed: %2").arg(url.toString(), reply->errorString()),
                               status ? std::optional<int>(status) : std::nullopt);
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > maxBytes)
        co_return FailureModel(QStringLiteral("Download of %1 failed: larger than %2 bytes").arg(url.toString()).arg(maxBytes));
    co_return cache.putFile(url, bytes);
}

} // namespace korvel
