#pragma once
// "Media": one row per image attached to a cheque group or an invoice group.
#include "model/records/record_support.h"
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

} // namespace korvel
