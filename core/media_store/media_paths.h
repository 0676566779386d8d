#pragma once
// The media root and the two forms of a stored media path. A stored path is read by its last
// two segments ("images/<file>") re-joined to the current root, so rows written on another
// computer or in another data folder find their copies here.
#include <QString>
#include <optional>

namespace korvel {

class MediaPaths {
public:
    // The mounted workspace's folder (parent of its images folder); before the first mount the
    // application's data folder. Created when missing.
    static QString mediaRoot();
    // The last two segments of a stored path joined by "/" (one segment alone as is); none for
    // no path, a blank one or one made only of separators.
    static std::optional<QString> mediaRelativePath(const std::optional<QString> &storedPath);
    // The stored path re-anchored under the media root. Stored and synced rows are outside
    // input, so the result is given only when it names a file directly inside the root's
    // "images" folder; anything else ("..", a single segment, another folder) gives none.
    static std::optional<QString> resolve(const std::optional<QString> &storedPath);
    // The same rule under a given root (a service bound to one workspace keeps its own).
    static std::optional<QString> resolveUnder(const QString &mediaRoot, const std::optional<QString> &storedPath);
};

} // namespace korvel
