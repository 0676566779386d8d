#pragma once
// Saving images where the user keeps pictures.
#include <QString>

namespace korvel::platform {

class GalleryChannel {
public:
    virtual ~GalleryChannel() = default;
    // Copies the image into the user's Pictures folder (under `album` when given) under a free
    // name; answers the saved path, or empty on failure (not an image, unreadable, not writable).
    virtual QString saveImage(const QString &imagePath, const QString &album = {}) = 0;
};

} // namespace korvel::platform
