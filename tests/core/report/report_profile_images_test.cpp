// The business profile's pictures as the report page gets them: from the local copy, from the
// uploaded copy in the media cache when the picture was set on another device, or not at all.
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "cache/file_cache_manager.h"
#include "core/database/dao/group_fixture.h"
#include "database/dao/media_dao.h"
#include "media_store/media_repo.h"
#include "report/report_print_config.h"
#include "report/report_profile_images.h"
#include "support/await_result.h"

namespace korvel::test {
namespace {

// Fixture over GroupDaoTest; dir keeps the generated picture files for the length of one test.
class ReportProfileImagesTest : public GroupDaoTest {
protected:
    // Writes one solid-colour picture into dir and returns its path. A transparent picture uses an
    // alpha format and a half-translucent colour, so its PNG carries an alpha channel; other
    // pictures are plain RGB. QImage::save picks the encoding from the file's suffix.
    QString picture(const QString &name, QSize size, bool transparent)
    {
        QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(transparent ? QColor(10, 20, 200, 120) : QColor(200, 20, 10));
        const QString file = dir.filePath(name);
        EXPECT_TRUE(image.save(file));
        return file;
    }
    // Returns a null image unless url is a string that starts with data:image/<type>;base64, and
    // its payload decodes. A wrong type prefix therefore shows up as a null image or a size
    // mismatch in the caller.
    static QImage decoded(const nlohmann::ordered_json &url, const char *type)
    {
        if (!url.is_string())
            return {};
        const QString text = QString::fromStdString(url.get<std::string>());
        const QString head = QStringLiteral("data:image/%1;base64,").arg(QLatin1String(type));
        if (!text.startsWith(head))
            return {};
        return QImage::fromData(QByteArray::fromBase64(text.mid(head.size()).toLatin1()));
    }
    QTemporaryDir dir;
};

TEST_F(ReportProfileImagesTest, LocalCopiesBecomeBoundedDataUrlsAndMissingOnesNull)
{
    PrintBusinessProfile p;
    // The logo is 3000×1000, wider than the bound, and the stamp is 200×200; both are attached as
    // local copies.
    p.logoMediaId = MediaRepo::forMountedWorkspace().attach(picture(QStringLiteral("logo.png"), {3000, 1000}, true));
    p.stampMediaId = MediaRepo::forMountedWorkspace().attach(picture(QStringLiteral("stamp.jpg"), {200, 200}, false));
    p.signatureMediaId = QStringLiteral("no-such-media");
    const nlohmann::ordered_json images = awaitResult(ReportProfileImages::forProfile(p));
    const QImage logo = decoded(images["logo"], "png"); // transparency kept
    ASSERT_FALSE(logo.isNull());
    // The longer side is scaled down to maxSide and the 3:1 ratio is kept, so the height is
    // maxSide / 3 in integer division.
    EXPECT_EQ(logo.size(), QSize(ReportProfileImages::maxSide, ReportProfileImages::maxSide / 3));
    // The stamp already fits inside the bound and keeps its size; the .jpg file comes back as a
    // jpeg data URL.
    EXPECT_EQ(decoded(images["stamp"], "jpeg").size(), QSize(200, 200));
    // An id with no media row yields null, not a failure of the whole result.
    EXPECT_TRUE(images["signature"].is_null());
    // A default profile carries no ids, so the logo is null as well.
    EXPECT_TRUE(awaitResult(ReportProfileImages::forProfile(PrintBusinessProfile{}))["logo"].is_null());
}

TEST_F(ReportProfileImagesTest, APictureSetOnAnotherDeviceComesFromItsUploadedCopy)
{
    // Rows as a sync brings them: an uploaded copy, no local one.
    auto uploaded = [&](const QString &uuid, const QString &url) {
        // filePath is set to an empty optional, so the row has only its upload URL and no local
        // file.
        MediaEntityCompanion row = MediaEntityCompanion::insert();
        row.uuid = uuid;
        row.url = url;
        row.filePath = std::optional<QString>();
        MediaDao().insertOne(row);
    };
    // Only the first URL is put into the media cache. The second URL can be reached only by a
    // download, and that download fails here.
    const QString cachedUrl = QStringLiteral("http://127.0.0.1:9/media/stamp.png");
    uploaded(QStringLiteral("m-cached"), cachedUrl);
    uploaded(QStringLiteral("m-unreachable"), QStringLiteral("http://127.0.0.1:9/media/gone.png"));
    QFile png(picture(QStringLiteral("remote.png"), {64, 64}, true));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // Stores the PNG bytes in the media cache under cachedUrl, as an earlier download would have.
    ASSERT_TRUE(KorvelGlobal::mediaCacheManager().putFile(QUrl(cachedUrl), png.readAll(), QStringLiteral(".png")).isOk());

    PrintBusinessProfile p;
    p.stampMediaId = QStringLiteral("m-cached");
    p.signatureMediaId = QStringLiteral("m-unreachable");
    const nlohmann::ordered_json images = awaitResult(ReportProfileImages::forProfile(p));
    // The cached copy is decoded at its original 64×64 size.
    EXPECT_EQ(decoded(images["stamp"], "png").size(), QSize(64, 64));
    EXPECT_TRUE(images["signature"].is_null()); // the download fails: printed without it
    // No local file exists for the uploaded-only row, so the stamp above can only have come from
    // the cache.
    EXPECT_FALSE(ReportProfileImages::localFile(QStringLiteral("m-cached")).has_value());
}

} // namespace
} // namespace korvel::test
