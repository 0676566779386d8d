#pragma once
// The business profile's logo, stamp and signature as the report page shows them: each media id
// is looked up in the workspace's media, and its local copy goes into the page as a data URL, so
// the preview, the PDF and an exported HTML file carry the picture without reaching the disk.
#include <nlohmann/json_fwd.hpp>

#include <QString>
#include <optional>

namespace korvel {

struct PrintBusinessProfile;

enum class PrintProfileImage { logo, stamp, signature };

class ReportProfileImages {
public:
    // Largest side of an embedded picture, in pixels: sharp at print size, small in the page.
    static constexpr int maxSide = 900;

    // {"logo", "stamp", "signature"}: a data URL each, or null when the profile names no image,
    // the row is gone, or its copy is not on this computer or does not decode.
    static nlohmann::ordered_json forProfile(const PrintBusinessProfile &profile);
    // The picture of one media id as a data URL (PNG when it has transparency, else JPEG).
    static std::optional<QString> dataUrl(const QString &mediaId);
    // The local file of a media id; none when there is no such row or copy.
    static std::optional<QString> localFile(const QString &mediaId);

    static QString mediaIdOf(const PrintBusinessProfile &profile, PrintProfileImage kind);
    static void setMediaId(PrintBusinessProfile &profile, PrintProfileImage kind, const QString &mediaId);
};

} // namespace korvel
