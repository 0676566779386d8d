/*
 * Chooses where a Media row's image is shown from. toMediaSource resolves the stored path under
 * the current media root and drops it when no file is there. fromRow then prefers that local file
 * over the trimmed URL.
 */
#include "media_store/media_source.h"

#include <QFileInfo>

#include "media_store/media_paths.h"

namespace korvel {

MediaSource MediaSources::fromRow(const std::optional<QString> &localPath, const std::optional<QString> &url)
{
    // The local path is returned untrimmed; the URL from urlOrNull arrives already trimmed.
    if (localPath && !localPath->trimmed().isEmpty())
        return MediaSourceLocal{*localPath};
    if (!url || url->trimmed().isEmpty())
        return MediaSourceUnavailable{};
    return MediaSourceRemote{*url};
}

std::optional<QString> MediaModelSourceX::urlOrNull(const MediaModel &media)
{
    const QString url = media.url.trimmed();
    return url.isEmpty() ? std::nullopt : std::optional<QString>(url);
}

bool MediaModelSourceX::isUploadedToCdn(const MediaModel &media)
{
    return urlOrNull(media).has_value();
}

MediaSource MediaModelSourceX::toMediaSource(const MediaModel &media)
{
    std::optional<QString> local = MediaPaths::resolve(media.filePath);
    // Checked on every call, so a copy deleted from disk falls back to the URL the next time.
    if (local && !QFileInfo(*local).isFile())
        local.reset();
    return MediaSources::fromRow(local, urlOrNull(media));
}

} // namespace korvel
