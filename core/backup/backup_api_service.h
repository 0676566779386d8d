#pragma once
// The client of the backend's backup store: lists the account's archives with its quota, uploads,
// downloads, renames and deletes archives, and fetches single image files by their address. It
// holds nothing but its base address, so callers make one per operation. Every failure is thrown
// as a BackupApiException whose text is "Exception: " and the message; a listing entry of the
// wrong shape throws std::invalid_argument unchanged.
//
// The api token travels in every request body and the archives hold the whole ledger, so only
// HTTPS addresses are used (plain HTTP only to this machine's loopback address). Downloads are
// streamed to disk under a size cap, and a transfer that makes no progress for a while is dropped
// rather than leaving a blocked screen waiting for ever.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "backup/backup_file_model.h"

class QNetworkAccessManager;

namespace korvel {

class BackupApiException : public std::runtime_error {
public:
    explicit BackupApiException(const QString &message)
        : std::runtime_error(("Exception: " + message).toStdString()), _message(message)
    {
    }
    QString message() const { return _message; }

private:
    QString _message;
};

struct BackupListing {
    std::vector<BackupFileModel> files;
    std::optional<FileMetadataModel> metadata;
};

struct BackupApiLimits {
    qint64 maxArchiveBytes = qint64(4) << 30; // one downloaded archive
    qint64 maxMediaBytes = qint64(64) << 20;  // one downloaded image
    int stallTimeoutMs = 120000;              // a backup transfer without progress this long is dropped
    int mediaTimeoutMs = 30000;               // the same for an image download
};

class BackupApiService {
public:
    static inline const QString appKey = QStringLiteral("korvel");

    // baseUrl: the backend's base address; requests go under baseUrl + "/public".
    explicit BackupApiService(QString baseUrl, BackupApiLimits limits = {});
    ~BackupApiService();
    BackupApiService(const BackupApiService &) = delete;
    BackupApiService &operator=(const BackupApiService &) = delete;

    // On the base address of the selected backend (production, or development with the switch on).
    static std::unique_ptr<BackupApiService> forSelectedBackend();

    QCoro::Task<BackupListing> getBackupFilesWithMetadata(QString apiToken);
    QCoro::Task<std::vector<BackupFileModel>> getBackupFiles(QString apiToken);
    QCoro::Task<void> uploadBackupFile(QString apiToken, QString archivePath);
    // Writes the archive at savePath, replacing a file there.
    QCoro::Task<void> downloadBackupFile(QString apiToken, QString fileName, QString savePath);
    QCoro::Task<void> renameBackupFile(QString apiToken, QString newName, QString oldName);
    QCoro::Task<void> deleteBackupFile(QString apiToken, QStringList fileNames);
    // A plain GET of an absolute address, written at savePath (replacing a file there).
    QCoro::Task<void> downloadMediaFile(QString savePath, QString url);

    // The message of an answer body: its "error_localized", "error" or "message" member (the first
    // present), or fixedErrorText() when there is none or it is empty.
    static QString _extractErrorMessage(const QByteArray &body);
    // "The request failed; please try again."
    static QString fixedErrorText();
    // Whether requests may go to this address: https, or http to a loopback address.
    static bool isAllowedAddress(const QUrl &url);

    QString baseAddress() const { return _baseAddress; }

private:
    struct Exchange;
    QCoro::Task<Exchange> postJson(QString path, nlohmann::ordered_json body);
    QCoro::Task<void> download(QUrl url, QByteArray jsonBody, QString savePath, qint64 cap, int timeoutMs);
    nlohmann::ordered_json baseBody(const QString &apiToken) const;
    QUrl endpoint(const QString &path) const;

    QString _baseAddress;
    BackupApiLimits _limits;
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace korvel
