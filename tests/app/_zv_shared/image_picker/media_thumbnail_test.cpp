// Thumbnails of attachments: no row, an image with nowhere to come from, a local copy, a remote
// copy that loads slowly or fails, saving from the preview into Downloads, the preview's zoom and
// pan, and documents that open in the desktop's viewer.
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QImage>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "cache/file_cache_manager.h"
#include "media_store/media_paths.h"
#include "_zv_shared/image_picker/media_thumbnail.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"

using namespace korvel;

namespace {

// Answers one GET with a PNG, but only when told to.
class SlowImageServer : public QObject {
public:
    // Tests MediaThumbnail, its preview and AttachmentViewer against real files, a local HTTP
    // server and the open modal routes of a shown window. ThumbFixture points the thumbnail cache
    // at a temporary folder for each test and detaches it in TearDown, builds MediaModel rows with
    // a file path, a URL or neither, and writes small PNGs under the media root. SlowImageServer
    // keeps the latest connection unanswered until answer() is called, which lets a test watch the
    // loading state before the image arrives. Each case checks the image state, what a tap opens
    // and what a save or an open reports.
    QTcpServer server;
    // QPointer clears itself if the socket is deleted; only the newest connection is held.
    QPointer<QTcpSocket> waiting;
    // Filled once in the constructor with an 8 by 8 red PNG.
    QByteArray png;
    SlowImageServer()
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // Listens on a free port on localhost; url() reads the port back.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] { waiting = server.nextPendingConnection(); });
    }
    QString url() const { return QString("http://127.0.0.1:%1/x.png").arg(server.serverPort()); }
    void answer()
    {
        // Content-Length and Connection: close tell the client where the body ends and that the
        // socket will close after it.
        QByteArray r = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
                       "\r\nConnection: close\r\n\r\n" + png;
        // Call only after a connection has arrived, since waiting is null before then.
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
        // The cache lives in the temporary folder, so each test starts with an empty cache.
        cache = std::make_unique<FileCacheManager>("TestMediaCache", 259200, cacheDir.path());
        // setCache is static and shared by every thumbnail; TearDown resets it before cache is
        // destroyed.
        MediaThumbnail::setCache(cache.get());
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        window->show();
    }
    void TearDown() override { MediaThumbnail::setCache(nullptr); }
    MediaModel row(const QString &uuid, std::optional<QString> file, QString url = {})
    {
        // Value-initialised, so every field other than uuid, url and filePath keeps its default.
        MediaModel m{};
        m.uuid = uuid;
        m.url = url;
        m.filePath = file;
        return m;
    }
    QString localImage(const QString &uuid)
    {
        // Written under the media root's images folder, where a row's file path is expected.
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
    // With no row the thumbnail takes no space.
    MediaThumbnail none(std::nullopt, 35, true, window.get());
    EXPECT_EQ(none.size(), QSize(0, 0));

    // The path does not exist and there is no URL, so the image is unavailable and a click opens
    // no route.
    auto *blank = new MediaThumbnail(row("u-none", QString("/nowhere/images/u-none.png")), 35, true, window.get());
    blank->show();
    EXPECT_EQ(blank->size(), QSize(35, 35));
    ASSERT_NE(blank->image(), nullptr);
    EXPECT_EQ(blank->image()->state(), MediaSourceImage::State::unavailable);
    QTest::mouseClick(blank, Qt::LeftButton);
    EXPECT_TRUE(ModalRoute::openRoutes(window.get()).isEmpty());
    // Neither a file nor a URL: openPreview opens nothing.
    MediaThumbnail::openPreview(window.get(), row("u-none", std::nullopt));
    EXPECT_TRUE(ModalRoute::openRoutes(window.get()).isEmpty());
}

TEST_F(ThumbFixture, ARemoteImageShowsTheLoadingBoxUntilItArrivesAndOpensThePreview)
{
    SlowImageServer server;
    // Only a URL, so the image is fetched from the server and starts out loading.
    auto *thumb = new MediaThumbnail(row("u-remote", std::nullopt, server.url()), 35, false, window.get());
    thumb->show();
    EXPECT_EQ(thumb->image()->state(), MediaSourceImage::State::loading);
    // Once the whole request has arrived the download only waits for the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.waiting && server.waiting->peek(4096).contains("\r\n\r\n"); }, 3000));
    EXPECT_EQ(thumb->image()->state(), MediaSourceImage::State::loading);
    server.answer();
    // After the answer the image turns loaded within three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumb->image()->state() == MediaSourceImage::State::loaded; }, 3000));

    // A tap on a loaded thumbnail opens exactly one preview route.
    QTest::mouseClick(thumb, Qt::LeftButton);
    const auto routes = ModalRoute::openRoutes(window.get());
    ASSERT_EQ(routes.size(), 1);
    EXPECT_FALSE(routes[0]->isDismissible()) << "a tap outside does not close the preview";
    // Closed by hand, since a tap outside does not dismiss it.
    routes[0]->close();
}

TEST_F(ThumbFixture, AFailedDownloadIsBlankInTheThumbnailAndSavingItShowsTheUnknownError)
{
    // Nothing is expected to listen on port 1 of localhost, so the download fails.
    const QString dead = "http://127.0.0.1:1/missing.png";
    auto *thumb = new MediaThumbnail(row("u-dead", std::nullopt, dead), 35, true, window.get());
    thumb->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumb->image()->state() == MediaSourceImage::State::error; }, 5000));
    // The small thumbnail stays blank on error.
    EXPECT_EQ(thumb->image()->findChild<QWidget *>("broken_image"), nullptr) << "blank, no placeholder";

    // The preview built for the same source shows the broken_image placeholder on error.
    std::unique_ptr<QWidget> preview(MediaThumbnail::buildPreview(window.get(), MediaSourceRemote{dead}, nullptr));
    auto *image = preview->findChild<MediaSourceImage *>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->state() == MediaSourceImage::State::error; }, 5000));
    EXPECT_NE(image->findChild<QWidget *>("broken_image"), nullptr) << "the preview shows the placeholder";

    // The save finishes later; its failure shows up as the unknown-error toast within five
    // seconds.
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
    // A local file is loaded at once, with no wait.
    EXPECT_EQ(thumb->image()->state(), MediaSourceImage::State::loaded);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Two saves of the same file, with each notice closed before the next save.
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
        // If the notice never appeared the wait ends with dialog null and this stops the test.
        ASSERT_NE(dialog, nullptr);
        dialog->close();
        QApplication::processEvents();
    }
    // The first copy keeps the name, the second gets "(1)" before the extension.
    EXPECT_TRUE(QFile::exists(downloads + "/u-local.png"));
    EXPECT_TRUE(QFile::exists(downloads + "/u-local(1).png"));
}

// The one preview: fitted, wheel and pinch zoom within the limits, drag pans without closing, and
// a tap on the image or Escape closes it.
TEST_F(ThumbFixture, ThePreviewZoomsPansAndClosesOnATapOrEscape)
{
    const QString file = localImage("u-zoom");
    // Opens the preview and returns its route and image, or two nulls unless exactly one route is
    // open.
    auto openOne = [&]() -> std::pair<ModalRoute *, MediaSourceImage *> {
        MediaThumbnail::openPreview(window.get(), row("u-zoom", file));
        const auto routes = ModalRoute::openRoutes(window.get());
        if (routes.size() != 1)
            return {nullptr, nullptr};
        auto *image = routes[0]->findChild<MediaSourceImage *>("previewImage");
        QApplication::processEvents();
        return {routes[0], image};
    };
    auto [route, image] = openOne();
    ASSERT_TRUE(route && image);
    EXPECT_EQ(image->state(), MediaSourceImage::State::loaded);
    // Starts fitted, at scale 1.
    EXPECT_EQ(image->scale(), 1.0);

    // The wheel point is off centre, so the zoom is anchored somewhere other than the middle.
    const QPointF at = QRectF(image->rect()).center() + QPointF(30, 20);
    auto wheel = [&](int delta) {
        QWheelEvent e(at, image->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(image, &e);
    };
    // One notch of 120 multiplies the scale by 1.1.
    wheel(120);
    EXPECT_NEAR(image->scale(), 1.1, 1e-9);
    // Thirty more notches would pass the limit, so the scale stops at maxScale.
    for (int i = 0; i < 30; ++i)
        wheel(120);
    EXPECT_EQ(image->scale(), MediaSourceImage::maxScale);
    // Sixty notches down stop at minScale.
    for (int i = 0; i < 60; ++i)
        wheel(-120);
    EXPECT_EQ(image->scale(), MediaSourceImage::minScale);

    // A touchpad pinch zooms as well.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at,
                              image->mapTo(image->window(), at), image->mapToGlobal(at), 0.5, QPointF());
    QApplication::sendEvent(image, &pinch);
    // A pinch value of 0.5 multiplies the scale by 1.5.
    EXPECT_NEAR(image->scale(), MediaSourceImage::minScale * 1.5, 1e-9);

    // A drag moves the picture and leaves the preview open.
    const QPoint from = image->rect().center();
    const QPointF before = image->offset();
    QTest::mousePress(image, Qt::LeftButton, {}, from);
    QTest::mouseMove(image, from + QPoint(25, 10));
    QTest::mouseRelease(image, Qt::LeftButton, {}, from + QPoint(25, 10));
    // The offset moves by exactly the drag distance, with no scaling applied.
    EXPECT_EQ(image->offset() - before, QPointF(25, 10));
    EXPECT_FALSE(route->isClosed());

    // A tap on the picture closes it.
    QPointer<ModalRoute> alive(route);
    // A press and release with no movement counts as a tap, which closes the preview.
    QTest::mouseClick(image, Qt::LeftButton, {}, from);
    EXPECT_TRUE(!alive || alive->isClosed());
    // QTRY_VERIFY retries until the route list is empty.
    QTRY_VERIFY(ModalRoute::openRoutes(window.get()).isEmpty());

    // So does Escape.
    std::tie(route, image) = openOne();
    ASSERT_TRUE(route && image);
    // Escape is sent to the focused widget when there is one, otherwise to the image.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : image, Qt::Key_Escape);
    QTRY_VERIFY(ModalRoute::openRoutes(window.get()).isEmpty());
}

// An attachment that is not a picture: a file tile in the thumbnail and the picker, and a tap hands
// the file to the desktop instead of opening the preview. Programs and scripts are never handed.
TEST_F(ThumbFixture, ADocumentShowsAsAFileTileAndOpensInTheDesktopViewer)
{
    QStringList opened;
    // The opener is replaced so no real viewer starts; it records each path and reports success.
    AttachmentViewer::setOpener([&](const QString &f) {
        opened << f;
        return true;
    });
    const QString folder = MediaPaths::mediaRoot() + "/images";
    QDir().mkpath(folder);
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(folder + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // The bytes begin like a PDF and the extension is .pdf.
    const QString pdf = write("u-pdf.pdf", "%PDF-1.4\n% an invoice\n");

    auto *thumb = new MediaThumbnail(row("u-pdf", pdf), 35, true, window.get());
    thumb->show();
    // A document gets the file state instead of an image state.
    EXPECT_EQ(thumb->image()->state(), MediaSourceImage::State::file);
    QTest::mouseClick(thumb, Qt::LeftButton);
    // The viewer is given the absolute path of the file.
    EXPECT_EQ(opened, QStringList{QFileInfo(pdf).absoluteFilePath()});
    EXPECT_TRUE(ModalRoute::openRoutes(window.get()).isEmpty()) << "no image preview for a document";

    // A large tile names the type and the file.
    MediaSourceImage big(MediaSourceLocal{pdf}, nullptr, false);
    big.resize(160, 160);
    big.show();
    auto *tile = big.findChild<AttachmentFileTile *>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->typeText(), "PDF");
    EXPECT_TRUE(tile->showsTexts());
    // At 35 pixels the tile leaves out the texts.
    EXPECT_FALSE(thumb->image()->findChild<AttachmentFileTile *>()->showsTexts()) << "a 35-pixel tile shows the icon alone";

    // A picture that cannot be decoded is still a broken image, not a document.
    const QString broken = write("u-broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "cut short");
    MediaSourceImage bad(MediaSourceLocal{broken}, nullptr, true);
    // A .png that cannot be decoded stays in the error state rather than becoming a file tile.
    EXPECT_EQ(bad.state(), MediaSourceImage::State::error);

    opened.clear();
    const QString script = write("u-run.sh", "#!/bin/sh\necho hi\n");
    const QString launcher = write("u-app.desktop", "[Desktop Entry]\nExec=sh\n");
    // Shell scripts, desktop launchers and missing files are refused, and the opener is never
    // called for any of them.
    EXPECT_FALSE(AttachmentViewer::open(script));
    EXPECT_FALSE(AttachmentViewer::open(launcher));
    EXPECT_FALSE(AttachmentViewer::open(folder + "/missing.pdf"));
    EXPECT_TRUE(opened.isEmpty());
    // Restores the default opener so later tests do not use the recording one.
    AttachmentViewer::setOpener({});
}
