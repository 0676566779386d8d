#pragma once
// "Media": one row per image attached to a cheque group or an invoice group.
#include "database/table/syncable_entity.h"

#include <QString>
#include <optional>

namespace korvel {

struct MediaEntityCompanion;

struct MediaModel {
    KORVEL_SYNCABLE_FIELDS
    QString uuid;
    QString url;                           // download URL of the uploaded copy; '' while not uploaded
    std::optional<QString> filePath;        // path of the local copy as attached; only its last two segments count
    std::optional<QString> hollbexMediaKey; // the backend's key of the uploaded copy
    std::optional<QString> mimeType;
    std::optional<qint64> sizeBytes;
    std::optional<qint64> createdAt;

    KORVEL_RECORD_METHODS(MediaModel, MediaEntityCompanion)
};

struct MediaEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> uuid;
    Value<QString> url;
    Value<std::optional<QString>> filePath;
    Value<std::optional<QString>> hollbexMediaKey;
    Value<std::optional<QString>> mimeType;
    Value<std::optional<qint64>> sizeBytes;
    Value<std::optional<qint64>> createdAt;

    KORVEL_COMPANION_METHODS(MediaEntityCompanion)
    static MediaEntityCompanion insert() { return {}; }
};

class MediaEntityTable : public TableBase<MediaEntityTable> {
public:
    using Record = MediaModel;
    using Companion = MediaEntityCompanion;
    static constexpr const char *sqlName = "Media";
    static constexpr const char *recordName = "MediaModel";
    static constexpr const char *companionName = "MediaEntityCompanion";
    using TableBase::TableBase;

    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        static const auto cols = std::tuple_cat(
            syncableColumns<R, C>(),
            std::make_tuple(
                column("url", "url", ColumnKind::Text, &R::url, &C::url, QString(), true),
                column("file_path", "filePath", ColumnKind::Text, &R::filePath, &C::filePath, std::nullopt, true),
                column("hollbex_media_key", "hollbexMediaKey", ColumnKind::Text, &R::hollbexMediaKey, &C::hollbexMediaKey,
                       std::nullopt, true),
                column("mime_type", "mimeType", ColumnKind::Text, &R::mimeType, &C::mimeType),
                column("size_bytes", "sizeBytes", ColumnKind::Integer, &R::sizeBytes, &C::sizeBytes),
                column("created_at", "createdAt", ColumnKind::Integer, &R::createdAt, &C::createdAt)));
        return cols;
    }
};

} // namespace korvel
