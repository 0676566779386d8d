// Thumbnails of attached images: no row, an image with nowhere to come from, a local copy, a
// remote copy that loads slowly or fails, and saving from the preview into Downloads.
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "cache/file_cache_manager.h"
#include "media_store/media_paths.h"
#include "_core/media_views/media_thumbnail.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"

using namespace korvel;

namespace {

// Answers one GET with a PNG, but only when told to.
class SlowImageServer : public QObject {
public:
    QTcpServer server;
    QPointer<QTcpSocket> waiting;
    QByteArray png;
    SlowImageServer()
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] { waiting = server.nextPendingConnection(); });
    }
    QString url() const { return QString("http://127.0.0.1:%1/x.png").arg(server.serverPort()); }
    void answer()
    {
        QByteArray r = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
                       "\r\nConnection: close\r\n\r\n" + png;
        waiting->write(r);
        waiting->flush();
        waiting->disconnectFromHost();
    }
};

struct ThumbFixture : ::testing::Test {
    QTemporaryDir cacheDir;
    std::unique_ptr<FileCacheManager> cache;
    std::unique_ptr<QWidget> window;
    void SetUp() override
    {
        cache = std::make_unique<FileCacheManager>("TestMediaCache", 259200, cacheDir.path());
        MediaThumbnail::setCache(cache.get());
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        window->show();
    }
    void TearDown() override { MediaThumbnail::setCache(nullptr); }
    MediaModel row(const QString &uuid, std::optional<QString> file, QString url = {})
    {
        MediaModel m{};
        m.uuid = uuid;
        m.url = url;
        m.filePath = file;
        return m;
    }
    QString localImage(const QString &uuid)
    {
        const QString folder = MediaPaths::mediaRoot() + "/images";
        QDir().mkpath(folder);
        const QString path = folder + "/" + uuid + ".png";
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::green);
        img.save(path);
        return path;
    }
};

} // namespace

TEST_F(ThumbFixture, NoRowTakesNoSpaceAndARowWithNowhereToComeFromIsABlankInertCircle)
{
    MediaThumbnail none(std::nullopt, 35, true, window.get());
    EXPECT_EQ(none.size(), QSize(0, 0));

    auto *blank = new MediaThumbnail(row("u-none", QString("/nowhere/images/u-none.png")), 35, true, window.get());
    blank->show();
    EXPECT_EQ(blank->size(), QSize(35, 35));
    ASSERT_NE(blank->image(), nullptr);
    EXPECT_EQ(blank->image()->state(), MediaSourceImage::State::unavailable);
    QTest::mouseClick(blank, Qt::LeftButton);
    EXPECT_TRUE(ModalRoute::openRoutes(window.get()).isEmpty());
    MediaThumbnail::openPreview(window.get(), row("u-none", std::nullopt));
    EXPECT_TRUE(ModalRoute::openRoutes(window.get()).isEmpty());
}

TEST_F(ThumbFixture, ARemoteImageShowsTheLoadingBoxUntilItArrivesAndOpensThePreview)
{
    SlowImageServer server;
    auto *thumb = new MediaThumbnail(row("u-remote", std::nullopt, server.url()), 35, false, window.get());
    thumb->show();
    EXPECT_EQ(thumb->image()->state(), MediaSourceImage::State::loading);
    // Once the whole request has arrived the download only waits for the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.waiting && server.waiting->peek(4096).contains("\r\n\r\n"); }, 3000));
    EXPECT_EQ(thumb->image()->state(), MediaSourceImage::State::loading);
    server.answer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumb->image()->state() == MediaSourceImage::State::loaded; }, 3000));

    QTest::mouseClick(thumb, Qt::LeftButton);
    const auto routes = ModalRoute::openRoutes(window.get());
    ASSERT_EQ(routes.size(), 1);
    EXPECT_FALSE(routes[0]->isDismissible()) << "a tap outside does not close the preview";
    routes[0]->close();
}

TEST_F(ThumbFixture, AFailedDownloadIsBlankInTheThumbnailAndSavingItShowsTheUnknownError)
{
    const QString dead = "http://127.0.0.1:1/missing.png";
    auto *thumb = new MediaThumbnail(row("u-dead", std::nullopt, dead), 35, true, window.get());
    thumb->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumb->image()->state() == MediaSourceImage::State::error; }, 5000));
    EXPECT_EQ(thumb->image()->findChild<QWidget *>("broken_image"), nullptr) << "blank, no placeholder";

    std::unique_ptr<QWidget> preview(MediaThumbnail::buildPreview(window.get(), MediaSourceRemote{dead}, nullptr));
    auto *image = preview->findChild<MediaSourceImage *>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->state() == MediaSourceImage::State::error; }, 5000));
    EXPECT_NE(image->findChild<QWidget *>("broken_image"), nullptr) << "the preview shows the placeholder";

    MediaThumbnail::saveToDownloads(window.get(), MediaSourceRemote{dead});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (auto *t : KorvelToast::visibleToasts(window.get()))
            if (t->text() == S::current().unknownErrorOccurred())
                return true;
        return false;
    }, 5000));
}

TEST_F(ThumbFixture, SavingTheSameLocalImageTwiceNumbersTheSecondCopy)
{
    const QString file = localImage("u-local");
    auto *thumb = new MediaThumbnail(row("u-local", file), 35, true, window.get());
    thumb->show();
    EXPECT_EQ(thumb->image()->state(), MediaSourceImage::State::loaded);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    for (int i = 0; i < 2; ++i) {
        MediaThumbnail::saveToDownloads(window.get(), MediaSourceLocal{file});
        // The notice of the save over the window: close it.
        ModalRoute *dialog = nullptr;
        QTest::qWaitFor([&] {
            for (ModalRoute *route : ModalRoute::openRoutes(window.get()))
                if (route->content()->objectName() == "downloadSavedDialog")
                    dialog = route;
            return dialog != nullptr;
        }, 3000);
        ASSERT_NE(dialog, nullptr);
        dialog->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(QFile::exists(downloads + "/u-local.png"));
    EXPECT_TRUE(QFile::exists(downloads + "/u-local(1).png"));
}
