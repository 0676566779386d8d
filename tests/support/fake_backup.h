#pragma once
// The backup store of the fake backend: "/public/datastore/backup/list", "/upload",
// "/download", "/rename" and "/delete", kept in memory, with switches for the odd answers
// servers give (an entry without a date, a bare-text entry, HTTP 201 on the list, a full quota,
// a download without a body).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "support/fake_backend.h"

namespace korvel::test {

class FakeBackup {
public:
    using Json = nlohmann::ordered_json;

    struct StoredFile {
        QString name;
        QByteArray bytes;
        std::optional<QString> createdAt; // ISO-8601 as the listing gives it; none: no date member
        std::optional<qint64> sizeOverride;
    };

    static inline const QString listPath = QStringLiteral("/public/datastore/backup/list");
    static inline const QString uploadPath = QStringLiteral("/public/datastore/backup/upload");
    static inline const QString downloadPath = QStringLiteral("/public/datastore/backup/download");
    static inline const QString renamePath = QStringLiteral("/public/datastore/backup/rename");
    static inline const QString deletePath = QStringLiteral("/public/datastore/backup/delete");

    // Installs the five endpoints on the backend.
    explicit FakeBackup(FakeBackend &backend);

    void addFile(const QString &name, const QByteArray &bytes, std::optional<QString> createdAt = std::nullopt,
                 std::optional<qint64> size = std::nullopt);
    const std::vector<StoredFile> &files() const { return _files; }
    QStringList fileNames() const;
    const StoredFile *file(const QString &name) const;

    // ---- switches ----
    // The token every request must carry; empty: any.
    QString requiredToken;
    // Listing entries carry no creation member.
    bool entriesWithoutDate = false;
    // The listing ends with one entry that is a bare JSON text.
    std::optional<QString> bareTextEntry;
    // The listing answers with this HTTP status (201 and the like) and its usual body.
    int listHttpStatus = 200;
    // The quota: an upload beyond maxFileCount files is refused with status 1 and a message.
    int maxFileCount = 10;
    double maxTotalSizeMB = 100;
    QStringList allowedFileTypes{QStringLiteral("zip")};
    // The download answer declares and carries no body.
    bool downloadWithoutBody = false;
    // Creation time given to an uploaded file (ISO-8601, UTC).
    std::function<QString()> uploadTime = [] { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); };

    static QString tokenOf(const FakeBackend::Request &request);

private:
    FakeBackend::Response list(const FakeBackend::Request &request);
    FakeBackend::Response upload(const FakeBackend::Request &request);
    FakeBackend::Response download(const FakeBackend::Request &request);
    FakeBackend::Response rename(const FakeBackend::Request &request);
    FakeBackend::Response remove(const FakeBackend::Request &request);
    std::optional<FakeBackend::Response> refuseToken(const QString &token) const;

    std::vector<StoredFile> _files;
};

// The form fields of a multipart body: name -> (file name, bytes).
struct MultipartField {
    QString name;
    QString fileName;
    QByteArray body;
};
std::vector<MultipartField> parseMultipart(const FakeBackend::Request &request);

} // namespace korvel::test
