#pragma once
// The records of the backup store: one archive of the server listing and the account's quota.
// Listing entries are outside input; their members are read by the first of several names that
// is present, and a member of the wrong JSON type fails the whole listing.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace korvel {

struct BackupFileModel {
    using Json = nlohmann::ordered_json;

    QString id;
    QString fileName;
    // As the server gave it (a zoned time in UTC), or the local time of reading when it gave none.
    QDateTime createdAt;
    qint64 fileSizeBytes = 0;
    std::optional<QString> url;
    // Whether createdAt came from the server.
    bool hasServerDate = false;

    // A listing entry; an entry that is not an object is read as {"name": its text form}.
    // Throws std::invalid_argument on a member of the wrong type or a date that is not ISO-8601.
    static BackupFileModel fromJson(const Json &entry);
    Json toJson() const;

    // "yyyy-MM-dd HH:mm:ss" of the date and time fields as the answer gave them (UTC fields for a
    // zoned time), without fraction or zone mark.
    QString formattedDate() const;
    // The date part of formattedDate.
    QDate formattedDay() const;

    // When the archive was made, for ordering: the server's date, else the time stamp of an
    // archive name "Backup_yyyyMMdd-HH-mm-ss_<platform>.zip" (local time), else none.
    std::optional<QDateTime> knownDate() const;
    // The local time stamp in an archive name of that form; none for any other name.
    static std::optional<QDateTime> dateFromArchiveName(const QString &fileName);
};

struct FileMetadataModel {
    using Json = nlohmann::ordered_json;

    qint64 currentFileCount = 0;
    qint64 maxFileCount = 0;
    qint64 remainingFileSlots = 0;
    double maxFileSizeMB = 0;
    double totalSizeMB = 0;
    double maxTotalSizeMB = 0;
    QStringList allowedFileTypes;

    static FileMetadataModel fromJson(const Json &object);
    Json toJson() const;

    // current / maximum × 100, 0 when the maximum is 0.
    double filePercentage() const;
    double storagePercentage() const;
};

} // namespace korvel
