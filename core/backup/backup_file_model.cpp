/*
 * Turns backup-store listing entries and the quota object into records and back into JSON. Listing
 * entries are read strictly: a member found under one of its accepted names must have the right
 * JSON type, or std::invalid_argument is thrown and the caller's whole listing fails. Quota
 * members are read leniently, and a missing or non-numeric value becomes 0. An archive without a
 * server date can still be dated from the time stamp in its name, which gives it an order for
 * pruning.
 */
#include "backup/backup_file_model.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace korvel {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void typeError(const char *key, const Json &value)
{
    // type_name() gives the JSON kind, such as "number" or "array", so the message names what
    // arrived instead of a text.
    throw std::invalid_argument(std::string("TypeError: member \"") + key + "\" of a backup entry is a "
                                + value.type_name());
}

// The first of the keys that is present, as text; a present member that is not a JSON text fails.
std::optional<QString> firstText(const Json &entry, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = entry.find(key);
        // A null member counts as absent, so the search moves on to the next accepted name.
        if (it == entry.end() || it->is_null())
            continue;
        if (!it->is_string())
            typeError(key, *it);
        // The first present name wins even if a later alias also holds a text.
        return QString::fromStdString(it->get<std::string>());
    }
    return std::nullopt;
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Anything other than a JSON text is written out as JSON, so 42 becomes "42" and an object
    // keeps its braces.
    return QString::fromStdString(value.dump());
}

QDateTime parseIsoDate(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        // A blank in place of the "T" is ISO-8601 as well.
        QString withT = text;
        // Position 10 is the separator after the yyyy-MM-dd date part; only a blank there is
        // replaced, and any other form stays invalid and throws.
        if (withT.size() > 10 && withT.at(10) == QLatin1Char(' '))
            withT[10] = QLatin1Char('T');
        parsed = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    if (!parsed.isValid())
        throw std::invalid_argument(("FormatException: Invalid date format " + text).toStdString());
    // A time with a zone is kept in UTC, so its fields are read as the server's UTC fields.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    // A time without a zone keeps its local spec, so its fields are read as given.
    return parsed;
}

double number(const Json &object, const char *key)
{
    const auto it = object.find(key);
    // A missing or non-numeric member gives 0, so a partial quota object still loads.
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

qint64 integer(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return 0;
    // A floating value is truncated toward zero, so 3.9 becomes 3.
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

} // namespace

BackupFileModel BackupFileModel::fromJson(const Json &raw)
{
    // A bare value such as a file name text becomes the name of the entry.
    const Json entry = raw.is_object() ? raw : Json{{"name", textForm(raw).toStdString()}};
    BackupFileModel file;
    file.fileName = firstText(entry, {"fileName", "name", "filename", "file_name"}).value_or(QString());
    // Without an id the file name serves as the id, so an entry always has one when it has a name.
    file.id = firstText(entry, {"id", "fileId", "key"}).value_or(file.fileName);
    if (const auto created = firstText(entry, {"createdAt", "created_at", "lastModified", "date"})) {
        file.createdAt = parseIsoDate(*created);
        file.hasServerDate = true;
    } else {
        // hasServerDate stays false here, so knownDate falls back to the archive name instead of
        // this reading time.
        file.createdAt = QDateTime::currentDateTime();
    }
    for (const char *key : {"fileSizeBytes", "size", "fileSize"}) {
        const auto it = entry.find(key);
        if (it == entry.end() || it->is_null())
            continue;
        // Only a JSON integer is accepted, so 10.5 or "10" throws; with none of the names present
        // the size stays 0.
        if (!it->is_number_integer())
            typeError(key, *it);
        file.fileSizeBytes = it->get<qint64>();
        break;
    }
    file.url = firstText(entry, {"url"});
    return file;
}

BackupFileModel::Json BackupFileModel::toJson() const
{
    Json out;
    out["id"] = id.toStdString();
    out["fileName"] = fileName.toStdString();
    out["createdAt"] = createdAt.toString(Qt::ISODateWithMs).toStdString();
    out["fileSizeBytes"] = fileSizeBytes;
    // An absent url is written as JSON null rather than left out.
    out["downloadUrl"] = url ? Json(url->toStdString()) : Json(nullptr);
    return out;
}

QString BackupFileModel::formattedDate() const { return createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDate BackupFileModel::formattedDay() const { return createdAt.date(); }

std::optional<QDateTime> BackupFileModel::knownDate() const
{
    if (hasServerDate)
        return createdAt;
    return dateFromArchiveName(fileName);
}

std::optional<QDateTime> BackupFileModel::dateFromArchiveName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Backup_(\\d{8}-\\d{2}-\\d{2}-\\d{2})_[A-Za-z0-9]+\\.zip$"));
    // The pattern is anchored at both ends, so a name with a prefix, a suffix or another extension
    // gives no date.
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HH-mm-ss"));
    // Fields with impossible values, such as month 13, match the pattern but fail here.
    if (!stamp.isValid())
        return std::nullopt;
    return stamp;
}

FileMetadataModel FileMetadataModel::fromJson(const Json &object)
{
    FileMetadataModel m;
    // A quota that is not an object leaves every count at 0 and the type list empty.
    if (!object.is_object())
        return m;
    m.currentFileCount = integer(object, "currentFileCount");
    m.maxFileCount = integer(object, "maxFileCount");
    m.remainingFileSlots = integer(object, "remainingFileSlots");
    m.maxFileSizeMB = number(object, "maxFileSizeMB");
    m.totalSizeMB = number(object, "totalSizeMB");
    m.maxTotalSizeMB = number(object, "maxTotalSizeMB");
    const auto types = object.find("allowedFileTypes");
    if (types != object.end() && types->is_array())
        for (const Json &t : *types)
            m.allowedFileTypes << textForm(t);
    return m;
}

FileMetadataModel::Json FileMetadataModel::toJson() const
{
    Json out;
    out["currentFileCount"] = currentFileCount;
    out["maxFileCount"] = maxFileCount;
    out["remainingFileSlots"] = remainingFileSlots;
    out["maxFileSizeMB"] = maxFileSizeMB;
    out["totalSizeMB"] = totalSizeMB;
    out["maxTotalSizeMB"] = maxTotalSizeMB;
    Json types = Json::array();
    for (const QString &t : allowedFileTypes)
        types.push_back(t.toStdString());
    out["allowedFileTypes"] = types;
    return out;
}

double FileMetadataModel::filePercentage() const
{
    // For example, 3 of 10 files gives 30.0.
    return maxFileCount == 0 ? 0.0 : double(currentFileCount) / double(maxFileCount) * 100.0;
}

double FileMetadataModel::storagePercentage() const
{
    // For example, 250 of 1000 MB gives 25.0.
    return maxTotalSizeMB == 0 ? 0.0 : totalSizeMB / maxTotalSizeMB * 100.0;
}

} // namespace korvel
