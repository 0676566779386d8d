#pragma once
// The business profile's logo, stamp and signature as the report page shows them: each media id
// is looked up in the workspace's media, and its picture goes into the page as a data URL, so the
// preview, the PDF and an exported HTML file carry it without reaching the disk. A picture set on
// another device of the team is read from its uploaded copy (through the media cache).
#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>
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
    // the row is gone, neither a local nor an uploaded copy can be had, or it does not decode.
    static QCoro::Task<nlohmann::ordered_json> forProfile(PrintBusinessProfile profile);
    // A picture file as a data URL (PNG when it has transparency, else JPEG), scaled down to
    // maxSide; none when it does not decode.
    static std::optional<QString> dataUrl(const QString &file);
    // The local file of a media id; none when there is no such row or copy.
    static std::optional<QString> localFile(const QString &mediaId);
    // The local copy, else the uploaded copy fetched through the media cache; none without either.
    static QCoro::Task<std::optional<QString>> pictureFile(QString mediaId);

    static QString mediaIdOf(const PrintBusinessProfile &profile, PrintProfileImage kind);
    static void setMediaId(PrintBusinessProfile &profile, PrintProfileImage kind, const QString &mediaId);
};

} // namespace korvel
