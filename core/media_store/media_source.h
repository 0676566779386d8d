#pragma once
// Where a Media row's image can be shown from: its local copy, its uploaded URL, or nothing.
#include <QString>
#include <optional>
#include <variant>

#include "model/records/media_model.h"

namespace korvel {

struct MediaSourceLocal {
    QString file;
    bool operator==(const MediaSourceLocal &) const = default;
};
struct MediaSourceRemote {
    QString url;
    bool operator==(const MediaSourceRemote &) const = default;
};
struct MediaSourceUnavailable {
    bool operator==(const MediaSourceUnavailable &) const = default;
};

using MediaSource = std::variant<MediaSourceUnavailable, MediaSourceLocal, MediaSourceRemote>;

class MediaSources {
public:
    // A present, non-blank local path wins; else a non-blank URL; else unavailable.
    static MediaSource fromRow(const std::optional<QString> &localPath, const std::optional<QString> &url);
};

class MediaModelSourceX {
public:
    // The row's local copy when it exists inside the workspace's images folder, else its URL.
    // The file is tested each time.
    static MediaSource toMediaSource(const MediaModel &media);
    // True when the row's URL, trimmed, is not empty.
    static bool isUploadedToCdn(const MediaModel &media);
    static std::optional<QString> urlOrNull(const MediaModel &media);
};

} // namespace korvel
