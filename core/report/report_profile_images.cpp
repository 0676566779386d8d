/*
 * Turns the media ids of a business profile into pictures the report page can embed. sourceOf
 * resolves an id through the media table to a local file, a remote URL or nothing. pictureFile
 * prefers the local file and otherwise downloads the remote copy through the media cache. dataUrl
 * decodes, shrinks and re-encodes the file as base64. forProfile runs these steps for logo, stamp
 * and signature in turn and gathers the results into one JSON object. A blank id, a missing row, a
 * failed fetch or a failed decode each leave that entry null.
 */
#include "report/report_profile_images.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <nlohmann/json.hpp>

#include "cache/file_cache_manager.h"
#include "database/dao/media_dao.h"
#include "global/korvel_global.h"
#include "media_store/media_source.h"
#include "report/report_print_config.h"

namespace korvel {

namespace {

// Where the picture of a media id can be had; unavailable for no id, no row or a failing read
// (no workspace): the report then prints without it.
MediaSource sourceOf(const QString &mediaId)
{
    // A blank or whitespace-only id returns before the database is touched.
    if (mediaId.trimmed().isEmpty())
        return MediaSourceUnavailable{};
    try {
        if (const std::optional<MediaModel> row = MediaDao().getByIdString(mediaId))
            return MediaModelSourceX::toMediaSource(*row);
    } catch (const std::exception &) {
    }
    // Reached when the row is missing or the DAO threw.
    return MediaSourceUnavailable{};
}

} // namespace

std::optional<QString> ReportProfileImages::localFile(const QString &mediaId)
{
    const MediaSource source = sourceOf(mediaId);
    // Only a local source counts here: a remote source gives none, unlike pictureFile.
    if (const auto *local = std::get_if<MediaSourceLocal>(&source))
        return local->file;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> ReportProfileImages::pictureFile(QString mediaId)
{
    const MediaSource source = sourceOf(mediaId);
    if (const auto *local = std::get_if<MediaSourceLocal>(&source))
        co_return local->file;
    if (const auto *remote = std::get_if<MediaSourceRemote>(&source)) {
        auto fetching = KorvelGlobal::mediaCacheManager().getSingleFile(QUrl(remote->url));
        const Result<QString> fetched = co_await std::move(fetching);
        // A failed fetch falls through to none instead of raising.
        if (fetched.isOk())
            co_return fetched.value();
    }
    co_return std::nullopt;
}

std::optional<QString> ReportProfileImages::dataUrl(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // A phone photo is scaled while it is decoded, never held whole.
    const QSize size = reader.size();
    // Example: a 4000x3000 photo with maxSide 900 is decoded straight to 900x675. An invalid size
    // (a format that does not tell it up front) decodes in full and is shrunk below.
    if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Catches images whose size was unknown before decoding, or readers that ignore the scaled
    // size.
    if (std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Transparency keeps PNG, as a stamp or logo may need it. Other images go to JPEG at quality
    // 88; -1 leaves PNG at its default compression.
    const bool png = image.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 88))
        return std::nullopt;
    return QStringLiteral("data:image/%1;base64,").arg(png ? QStringLiteral("png") : QStringLiteral("jpeg")) +
           QString::fromLatin1(bytes.toBase64());
}

QCoro::Task<nlohmann::ordered_json> ReportProfileImages::forProfile(PrintBusinessProfile profile)
{
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    // Each picture is awaited one after another, and the keys land in this order in the ordered
    // object.
    for (const auto &[key, kind] : {std::pair{"logo", PrintProfileImage::logo}, std::pair{"stamp", PrintProfileImage::stamp},
                                    std::pair{"signature", PrintProfileImage::signature}}) {
        auto finding = pictureFile(mediaIdOf(profile, kind));
        const std::optional<QString> file = co_await std::move(finding);
        const std::optional<QString> url = file ? dataUrl(*file) : std::nullopt;
        if (url)
            o[key] = url->toStdString();
        else
            o[key] = nullptr;
    }
    co_return o;
}

QString ReportProfileImages::mediaIdOf(const PrintBusinessProfile &profile, PrintProfileImage kind)
{
    switch (kind) {
    case PrintProfileImage::logo: return profile.logoMediaId;
    case PrintProfileImage::stamp: return profile.stampMediaId;
    case PrintProfileImage::signature: return profile.signatureMediaId;
    }
    // Only reached for a value outside the three kinds.
    return QString();
}

void ReportProfileImages::setMediaId(PrintBusinessProfile &profile, PrintProfileImage kind, const QString &mediaId)
{
    switch (kind) {
    case PrintProfileImage::logo: profile.logoMediaId = mediaId; break;
    case PrintProfileImage::stamp: profile.stampMediaId = mediaId; break;
    case PrintProfileImage::signature: profile.signatureMediaId = mediaId; break;
    }
}

} // namespace korvel
