#pragma once
// Naming of media folders and files under a media root.
#include <QString>

namespace korvel {

class MediaPath {
public:
    static constexpr const char *folderName = "images";

    // <root>/images/<uuid><normalised extension>.
    static QString resolveFilePath(const QString &rootPath, const QString &extension, const QString &uuid);
    static QString buildFileName(const QString &uuid, const QString &extension);
    // The "images" folder under the root. Throws std::invalid_argument when a folder name is
    // unusable or would leave the root.
    static QString resolveFolder(const QString &rootPath);
    static QString resolveFolder(const QString &rootPath, const QString &folder);
    // Lower case, with its leading ".", query and fragment cut off; ".jpg" when nothing is left.
    static QString normalizeExtension(const QString &extension);
    // The extension of a path's last segment, dot included; "" for none or a leading-dot name.
    static QString extensionOf(const QString &path);
    // One folder name made safe on every platform.
    static QString sanitizeComponent(const QString &component);
};

} // namespace korvel
