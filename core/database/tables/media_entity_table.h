/*
 * Describes the media table to the generic table layer: its SQL name, its record and companion
 * type names, and its column tuple. The shared syncable columns come first, followed by the media
 * columns in the order listed.
 */
#pragma once
// "Media": one row per image attached to a cheque group or an invoice group.
#include "database/table/syncable_entity.h"
#include "model/records/media_model.h"

namespace korvel {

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
        // The tuple is built once and shared by every caller. mime_type, size_bytes and created_at
        // are given no default. url, file_path and hollbex_media_key each carry an extra trailing
        // true after their default.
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
