/*
 * Downloads one URL into a file through a QSaveFile, refusing disallowed addresses and dropping
 * transfers that break the limits. downloadMediaFile opens the save file, starts a GET and
 * connects three handlers to the reply: a single-shot timer that aborts until headers arrive, a
 * Content-Length check against the cap, and a readyRead handler that counts and writes chunks.
 * Each handler stores its reason in a local failure text before aborting. After the reply
 * finishes, any failure or network error becomes a DatastoreException and the file is cancelled;
 * only otherwise is it committed.
 */
#include "datastore/media_file_downloader.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>

#include "datastore/datastore_exception.h"

namespace korvel {

MediaFileDownloader::MediaFileDownloader(Limits limits)
    : _limits(limits), _network(std::make_unique<QNetworkAccessManager>())
{
}

MediaFileDownloader::MediaFileDownloader() : MediaFileDownloader(Limits{}) {}

MediaFileDownloader::~MediaFileDownloader() = default;

bool MediaFileDownloader::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // https passes for any host; http passes only for "localhost" in any letter case or a loopback
    // address.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name that is not an IP literal parses to a null address, so it is refused here.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<void> MediaFileDownloader::downloadMediaFile(QString savePath, QString url)
{
    const QUrl target(url);
    if (!isAllowedUrl(target))
        throw DatastoreException(QStringLiteral("Download failed: only https addresses are fetched (%1)").arg(target.scheme()));
    QNetworkRequest request(target);
    // Redirects must not lead off https either.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(_limits.inactivityTimeoutMs);
    // The QPointer turns null if the reply is deleted during the await; that case is checked after
    // it.
    QPointer<QNetworkReply> reply = _network->get(request);

    QSaveFile out(savePath);
    if (!out.open(QIODevice::WriteOnly)) {
        reply->abort();
        reply->deleteLater();
        throw DatastoreException(QStringLiteral("Download failed: cannot write ") + savePath);
    }
    QString failure;
    QTimer connectGuard;
    connectGuard.setSingleShot(true);
    // The failure text set here takes precedence over the reply's own errorString once the reply
    // ends.
    QObject::connect(&connectGuard, &QTimer::timeout, reply.data(), [&failure, reply] {
        failure = QStringLiteral("no answer within the connect time-out");
        reply->abort();
    });
    // Once headers arrive the connect guard stops, and stalls are left to the transfer time-out.
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &connectGuard, &QTimer::stop);
    connectGuard.start(_limits.connectTimeoutMs);
    qint64 received = 0;
    const qint64 cap = _limits.maxBytes;
    // Refuses early by the announced length: with the default 25 MiB cap, a Content-Length of
    // 30,000,000 aborts before any body is read.
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, reply.data(), [&failure, reply, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap) {
            failure = QStringLiteral("the file is larger than %1 bytes").arg(cap);
            reply->abort();
        }
    });
    // Counts the bytes actually received, since the length header may be absent; the chunk that
    // crosses the cap is never written.
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), [&, reply] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > cap) {
            failure = QStringLiteral("the file is larger than %1 bytes").arg(cap);
            reply->abort();
            return;
        }
        out.write(chunk);
    });
    co_await reply.get();
    connectGuard.stop();
    if (!reply) {
        out.cancelWriting();
        throw DatastoreException(QStringLiteral("Download failed: request dropped"));
    }
    // Deletes the reply later on every exit from here, including the throws.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) { r->deleteLater(); });
    // Detaches the handlers so none can touch this frame's locals after the coroutine ends.
    QObject::disconnect(reply.data(), nullptr, nullptr, nullptr);
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (failure.isEmpty()) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (received > cap)
            failure = QStringLiteral("the file is larger than %1 bytes").arg(cap);
        else
            out.write(rest);
    }
    // No bytes and no HTTP status counts as a failure; an HTTP answer with an empty body still
    // gives an empty file.
    if (failure.isEmpty() && received == 0 && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() == false)
        failure = QStringLiteral("No data received from server");
    if (!failure.isEmpty()) {
        out.cancelWriting();
        throw DatastoreException(QStringLiteral("Download failed: ") + failure);
    }
    if (!out.commit())
        throw DatastoreException(QStringLiteral("Download failed: cannot write ") + savePath);
}

} // namespace korvel
