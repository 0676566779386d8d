/*
 * Downloads story media into the file cache under size and time limits. fetch refuses an address
 * isAllowedUrl rejects, returns a cached copy without network, and otherwise starts a GET on a
 * shared manager; redirect, header, progress and deadline handlers can each abort it with a
 * reason. After the reply ends, the first reason recorded, a network or HTTP failure, or a final
 * size check decides the failure; otherwise the bytes are handed to the cache, whose result is
 * returned.
 */
#include "in_app_story/story_media_loader.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QPointer>
#include <memory>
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

namespace {

// One manager for every media download. It outlives each download's coroutine, so a download that
// ends inside one of its own signals (an abort, a time-out) never deletes the reply under itself.
QNetworkAccessManager &mediaNetwork()
{
    // QPointer clears if the manager is deleted along with the application object, and a new one
    // is then made on the next call.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

} // namespace

QCoro::Task<Result<QString>> StoryMediaLoader::fetch(FileCacheManager &cache, QUrl url, qint64 maxBytes,
                                                     int totalTimeoutMs)
{
    // Checked before the cache, so a refused address is never served even when a copy is cached.
    if (!isAllowedUrl(url))
        co_return FailureModel(QStringLiteral("Refused to fetch %1: only https addresses are fetched").arg(url.toString()));
    if (const auto cached = cache.cachedFile(url))
        co_return *cached;

    QNetworkRequest request(url);
    request.setTransferTimeout(stallTimeoutMs);
    // With this policy each redirect waits for redirectAllowed, which the redirected handler below
    // emits only for an allowed target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = mediaNetwork().get(request);
    // Shared so the handlers and this coroutine all see the same reason; only the first reason is
    // kept.
    auto refused = std::make_shared<QString>();
    // Aborts are queued: the reply ends outside the handler that decided to end it.
    const auto refuse = [reply, refused](const QString &why) {
        if (!refused->isEmpty())
            return;
        *refused = why;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refuse](const QUrl &target) {
        if (isAllowedUrl(target))
            emit reply->redirectAllowed();
        else
            refuse(QStringLiteral("redirected to a refused address"));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, refuse] {
        // A missing length reads as 0 and passes; the progress handler still enforces the limit.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [maxBytes, refuse](qint64 received, qint64) {
        if (received > maxBytes)
            refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    });
    // Parented to the reply so it goes away with it. It bounds the whole download, while the
    // transfer time-out above drops only a stall.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [refuse] { refuse(QStringLiteral("took too long")); });
    deadline->start(totalTimeoutMs);
    co_await reply;
    deadline->stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An abort makes the reply end with a cancel error, so the recorded reason is checked first
    // and reported instead of that error.
    if (!refused->isEmpty())
        co_return FailureModel(QStringLiteral("Download of %1 failed: %2").arg(url.toString(), *refused));
    // A status of 0 without an error is let through; any HTTP status outside 2xx fails and is
    // passed along with the failure.
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299)))
        co_return FailureModel(QStringLiteral("Download of %1 failed: %2").arg(url.toString(), reply->errorString()),
                               status ? std::optional<int>(status) : std::nullopt);
    const QByteArray bytes = reply->readAll();
    // A last check on the bytes actually read, in case the handlers did not stop the download in
    // time.
    if (bytes.size() > maxBytes)
        co_return FailureModel(QStringLiteral("Download of %1 failed: larger than %2 bytes").arg(url.toString()).arg(maxBytes));
    co_return cache.putFile(url, bytes);
}

} // namespace korvel
