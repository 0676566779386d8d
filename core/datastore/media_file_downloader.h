#pragma once
// Fetches one image by the URL a synced row names and writes it to a path. URLs from synced rows
// are outside input: only https is fetched (http only from a loopback host, for test servers), a
// download that cannot connect, stalls or grows past the size cap is dropped, and the file
// appears only once complete.
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

namespace korvel {

class MediaFileDownloader {
public:
    struct Limits {
        int connectTimeoutMs = 10'000;    // until the answer's headers arrive
        int inactivityTimeoutMs = 30'000; // without a byte moving
        qint64 maxBytes = 25 * 1024 * 1024;
    };

    explicit MediaFileDownloader(Limits limits);
    MediaFileDownloader();
    ~MediaFileDownloader();

    // Throws DatastoreException("Download failed: ...") on any failure; nothing is left at path.
    QCoro::Task<void> downloadMediaFile(QString savePath, QString url);

    static bool isAllowedUrl(const QUrl &url);

private:
    Limits _limits;
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace korvel
