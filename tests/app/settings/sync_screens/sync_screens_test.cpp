// The sync screen, the images list and the developer tools over a workspace that syncs with the
// fake backend, driven as a user would, and rendered for the gallery in both languages and looks.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "support/visible_text.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "support/gallery_host.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "settings/developer_tools/developer_tools_screen.h"
#include "_zv_shared/image_picker/media_thumbnail.h"
#include "settings/media/media_list_screen.h"
#include "media_list/media_list_controller.h"
#include "settings/sync/sync_screen.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "support/fake_datastore.h"
#include "support/gallery_look.h"
#include "support/sync_test_device.h"
#include "support/temp_home.h"
#include "sync/sync_status_service.h"
#include "workspace/workspace_services.h"

namespace korvel::test {
namespace {

// Encodes a 96 by 96 image filled with one colour as PNG bytes, so an attachment is a real
// picture.
QByteArray pngOf(QColor color)
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Texts of the toasts currently visible over the widget.
QStringList toastTexts(QWidget *context)
{
    QStringList out;
    for (ToastWidget *t : KorvelToast::visibleToasts(context))
        out << t->text();
    return out;
}

// Each test gets a temporary home, a fake backend with a fake datastore that allows one team, and
// a device whose database and images are published as the workspace; the service factories hand
// out the device's own objects, so every screen built here works on that device.
class SyncScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences must be ready before anything in the test reads or stores one.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        ASSERT_TRUE(backend.start());
        // The device uses the same team and token the datastore allows.
        server.allowTeam("team-1", "token-1");
        device = std::make_unique<SyncTestDevice>(backend.baseUrl(), "team-1", "token-1");
        AppDatabase::publish(device->db, device->folder);
        // Workspace images live in the device's images folder.
        AppDatabase::setWorkspaceMediaDir(device->folder + "/images");
        auto &f = WorkspaceServices::serviceFactories();
        // Each factory ignores its arguments and returns the device's own object.
        f.datastoreService = [this](const DatastoreConfig &, auto, auto, auto) { return device->datastore; };
        f.mediaSyncRepository = [this](auto, const QString &, auto) { return device->media; };
        f.dataSyncRepository = [this](auto, auto) { return device->repository; };
        f.syncStatusService = [](auto db, auto repository, const SyncStatusCallbacks &c) {
            // The status service is built over the given database and repository with its own
            // timing, initialised, and returned both shared and as a raw pointer in the handle.
            auto s = std::make_shared<SyncStatusService>(db, repository, c, SyncStatusTiming{10, 600'000, 0, 100});
            s->onInit();
            return SyncStatusHandle{s, s.get()};
        };
        // Starts the sync status service through the factories above and waits for it before the
        // test runs.
        awaitTask([]() -> QCoro::Task<bool> {
            co_await WorkspaceServices::initSyncStatusService();
            co_return true;
        }());
    }
    void TearDown() override
    {
        // Media sync is reset and the factories cleared, so later tests cannot reach this device
        // through them.
        WorkspaceServices::resetMediaSync();
        WorkspaceServices::serviceFactories() = {};
        AppDatabase::unpublish();
    }

    // First button with this object name inside any open modal over the context, or null when none
    // has one.
    static AppButton *openRouteButton(QWidget *context, const QString &name)
    {
        for (ModalRoute *r : ModalRoute::openRoutes(context))
            if (auto *b = r->findChild<AppButton *>(name))
                return b;
        return nullptr;
    }

    // Members are destroyed in reverse order: the device first, then the datastore, the backend
    // and last the temporary home.
    TempHome home;
    FakeBackend backend;
    FakeDatastore server{backend};
    std::unique_ptr<SyncTestDevice> device;
};

TEST_F(SyncScreensTest, SyncNowRecordsTheRunAndAFailureShowsItsTextWithRetry)
{
    SyncScreen screen;
    screen.resize(1000, 800);
    screen.show();
    // With no runs the history shows a single no-previous-runs line.
    EXPECT_EQ(screen.historyTexts(), QStringList{S::current().noPreviousRuns()});
    device->addChequeGroup("g1", "one");
    QTest::mouseClick(screen.mainButton(), Qt::LeftButton);
    // Waits for the run to end and to be recorded as the first entry.
    QTRY_VERIFY(!screen.controller()->running() && screen.controller()->history().size() == 1);
    // A run from today is labelled with the today text.
    EXPECT_EQ(screen.historyTexts().first(), S::current().today());
    // The cheque group added on the device reached the server.
    EXPECT_EQ(server.row("team-1", "CheckGroups", "g1")->value("name", ""), "one");

    // Every sync request now fails with 503, which the controller words as a
    // temporarily-unavailable error, with an error block and a failed entry in the history.
    backend.failWithHttpStatus(FakeDatastore::syncPath, 503);
    QTest::mouseClick(screen.mainButton(), Qt::LeftButton);
    QTRY_COMPARE(screen.controller()->errorText(), QString("The sync server is temporarily unavailable. Please try again later."));
    QTRY_VERIFY(screen.findChild<QWidget *>("errorBlock") != nullptr);
    QTRY_COMPARE(screen.controller()->history().size(), std::size_t(2));
    // front() is the newest run, so history is kept newest first.
    EXPECT_FALSE(screen.controller()->history().front().success);

    // The backend answers normally again, so Retry ends with three entries and no error text.
    backend.clearSwitches();
    auto *retry = screen.findChild<AppButton *>("retryButton");
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_VERIFY(screen.controller()->history().size() == 3 && !screen.controller()->running());
    EXPECT_TRUE(screen.controller()->errorText().isEmpty());
}

TEST_F(SyncScreensTest, ClearingTheHistoryAsksFirstAndTheModeRowsStoreTheChoice)
{
    SyncScreen screen;
    screen.resize(1000, 800);
    screen.show();
    // A run started through the service itself also reaches the screen's history.
    awaitTask(WorkspaceServices::syncStatusService()->syncNow(true));
    QTRY_COMPARE(screen.controller()->history().size(), std::size_t(1));

    // The first confirmation is cancelled and keeps the entry; the second is confirmed and empties
    // the history.
    screen.confirmClearHistory();
    AppButton *cancel = openRouteButton(&screen, "cancelButton");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY(ModalRoute::openRoutes(&screen).isEmpty());
    EXPECT_EQ(screen.controller()->history().size(), 1u);
    screen.confirmClearHistory();
    QTest::mouseClick(openRouteButton(&screen, "confirmButton"), Qt::LeftButton);
    QTRY_VERIFY(screen.controller()->history().empty());
    EXPECT_EQ(screen.historyTexts(), QStringList{S::current().noPreviousRuns()});

    // Tab 1 holds the sync mode rows.
    screen.selectTab(1);
    auto *manual = screen.findChild<QAbstractButton *>("manualModeRow");
    ASSERT_NE(manual, nullptr);
    EXPECT_FALSE(manual->property("selected").toBool());
    QTest::mouseClick(manual, Qt::LeftButton);
    // The choice goes both to the global setting and to the stored preference.
    EXPECT_EQ(KorvelGlobal::instance()->autoSyncMode(), "manual");
    EXPECT_EQ(KorvelPreference::store().getString("autoSyncMode").value_or(""), "manual");
    // The row is looked up again on every try while waiting for it to show as selected.
    QTRY_VERIFY(screen.findChild<QAbstractButton *>("manualModeRow")
                && screen.findChild<QAbstractButton *>("manualModeRow")->property("selected").toBool());
    // Back to afterChange so later tests do not start in manual mode.
    KorvelGlobal::instance()->setAutoSyncMode("afterChange");
}

TEST_F(SyncScreensTest, ImagesListUploadsWaitingImagesAndDeletesOneWithItsServerCopy)
{
    // m1 keeps its file while m2's file is deleted right after attaching, so the upload finds one
    // file and misses one.
    device->attachImage("m1", "ONE");
    QFile::remove(device->attachImage("m2", "TWO"));
    MediaListScreen screen(device->media, device->db);
    screen.resize(1000, 800);
    screen.show();
    QTRY_COMPARE(screen.rows().size(), std::size_t(2));
    // The quota card reads 0 of 500 before any upload.
    QTRY_VERIFY(screen.statCard() && screen.statCard()->texts().contains("0 / 500"));

    QTest::mouseClick(screen.syncButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen.isUploading());
    // The report toast counts one file synced and one not found.
    EXPECT_TRUE(toastTexts(&screen).contains("1 file(s) synced • 1 file(s) not found")) << toastTexts(&screen).join("|").toStdString();
    QTRY_VERIFY(screen.statCard() && screen.statCard()->texts().contains("1 / 500"));
    const MediaModel m1 = *device->mediaRow("m1");
    // The uploaded image now carries a server key.
    ASSERT_TRUE(m1.hollbexMediaKey);

    // awaitTask over a coroutine that waits for the delete to finish.
    awaitTask([&]() -> QCoro::Task<bool> {
        co_await screen._deleteMedia(m1);
        co_return true;
    }());
    // The delete removes the server copy, drops the row from the list and marks the database row
    // deleted.
    EXPECT_FALSE(server.hasMedia(*m1.hollbexMediaKey));
    EXPECT_EQ(screen.rows().size(), 1u);
    EXPECT_TRUE(device->mediaRow("m1")->isDeleted.value_or(false));
}

// The page gets its failures from its controller: a quota the backend refuses is a toast and the
// Retry button, and a page closed while its requests are out is left alone when they answer.
TEST_F(SyncScreensTest, ImagesListShowsARefusedQuotaAndOutlivesNothingWhenClosedEarly)
{
    device->attachImage("m1", "ONE");
    // Only the quota request fails with 500; the list itself still loads from the database.
    backend.failWithHttpStatus(FakeDatastore::mediaPath + QStringLiteral("/stat"), 500);
    {
        MediaListScreen screen(device->media, device->db);
        screen.resize(1000, 800);
        screen.show();
        // A refused quota shows a retry button and one toast in place of the stat card.
        QTRY_VERIFY(screen.findChild<AppButton *>(QStringLiteral("statRetryButton")));
        EXPECT_EQ(toastTexts(&screen).size(), 1);
        EXPECT_FALSE(screen.statCard());
        EXPECT_EQ(screen.rows().size(), 1u) << "the images read from the database still show";
    }
    backend.clearSwitches();
    // A second page with the backend healthy again, destroyed right after it is shown.
    auto early = std::make_unique<MediaListScreen>(device->media, device->db);
    early->show();
    const QPointer<MediaListController> controller = early->findChild<MediaListController *>();
    ASSERT_TRUE(controller);
    early.reset(); // its quota request is still out
    EXPECT_FALSE(controller) << "the controller went with its page";
    // Waits long enough for the late answer to arrive with no page or controller left to reach.
    QTest::qWait(200); // the answer arrives for neither
}

// A tile's tap opens the one image preview (a document goes to the desktop's viewer instead); the
// delete badge sits over the square's top-right corner, reaching 8 beyond it, in both directions.
TEST_F(SyncScreensTest, TappingATileOpensThePreviewAndTheDeleteBadgeSitsOnTheTopRightCorner)
{
    QStringList opened;
    // Replaces the desktop opener with one that records each file name and reports success.
    AttachmentViewer::setOpener([&](const QString &f) {
        opened << QFileInfo(f).fileName();
        return true;
    });
    device->attachImage("m1", pngOf(Qt::green));
    // A PDF body with its extension, shown as a file tile instead of an image.
    device->attachImage("m2", "%PDF-1.4\n% an invoice\n", ".pdf");

    // The same checks run once left to right and once right to left.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(1000, 800);
        auto *screen = new MediaListScreen(device->media, device->db, &window);
        screen->resize(window.size());
        window.show();
        QTRY_COMPARE(screen->rows().size(), std::size_t(2));
        QApplication::processEvents();
        QWidget *image = nullptr, *document = nullptr;
        for (QWidget *tile : screen->findChildren<QWidget *>("mediaTile"))
            (tile->property("uuid").toString() == "m1" ? image : document) = tile;
        ASSERT_TRUE(image && document);

        auto *square = image->findChild<QWidget *>("mediaTileSquare");
        auto *badge = image->findChild<QWidget *>("deleteMediaButton");
        ASSERT_TRUE(square && badge);
        // The badge's right edge is 8 beyond the square's right and its top 8 above the square's
        // top.
        EXPECT_EQ(badge->geometry().right(), square->geometry().right() + 8);
        EXPECT_EQ(badge->geometry().top(), square->geometry().top() - 8);
        EXPECT_TRUE(badge->isVisible());

        // A click at the square's centre opens exactly one modal, and it holds the preview.
        QTest::mouseClick(image, Qt::LeftButton, {}, square->geometry().center());
        auto routes = ModalRoute::openRoutes(&window);
        ASSERT_EQ(routes.size(), 1);
        EXPECT_NE(routes[0]->findChild<QWidget *>("mediaPreview"), nullptr);
        routes[0]->close();
        QTRY_VERIFY(ModalRoute::openRoutes(&window).isEmpty());

        // The badge deletes, it does not preview.
        QTest::mouseClick(badge, Qt::LeftButton);
        // The badge's click opens one modal, and it is not the preview.
        routes = ModalRoute::openRoutes(&window);
        ASSERT_EQ(routes.size(), 1);
        EXPECT_EQ(routes[0]->findChild<QWidget *>("mediaPreview"), nullptr);
        routes[0]->close();
        QTRY_VERIFY(ModalRoute::openRoutes(&window).isEmpty());

        EXPECT_NE(document->findChild<AttachmentFileTile *>(), nullptr);
        // Clicking the document opens no modal; it goes to the opener instead.
        QTest::mouseClick(document, Qt::LeftButton, {}, document->findChild<QWidget *>("mediaTileSquare")->geometry().center());
        EXPECT_TRUE(ModalRoute::openRoutes(&window).isEmpty());
    }
    // The document was handed to the opener once per direction.
    EXPECT_EQ(opened, QStringList({"m2.pdf", "m2.pdf"}));
    AttachmentViewer::setOpener({});
}

// The footer's last-sync element follows the service: "syncing" with the sync button disabled
// while a run goes, the time of the run after it; its button starts a run.
TEST_F(SyncScreensTest, TheFooterFollowsTheSyncServiceAndItsButtonStartsARun)
{
    auto *status = WorkspaceServices::syncStatusService();
    // English, so the footer texts compare with the English strings.
    KorvelGlobal::instance()->setAppLocale("en");
    AppScaffold frame(new QWidget);
    frame.resize(1200, 700);
    frame.show();
    // Both lookups run again each time rather than holding the widgets.
    auto text = [&] { return frame.footer()->findChild<AppText *>("footerSyncText"); };
    auto button = [&] { return frame.footer()->findChild<QAbstractButton *>("footerSyncButton"); };
    ASSERT_TRUE(text() && button());
    // Before any run the footer shows the last-sync label followed by the never-done text.
    EXPECT_EQ(text()->text(), S::current().footerLastSync() + S::current().footerSyncNeverDone()) << "in the interface language";
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(button()->toolTip(), S::current().sync());

    // What the footer shows at each change of the running flag (the frame follows it first).
    QStringList seen;
    QList<bool> enabled, ring;
    // Records text, button state and ring visibility at each change of the running flag: once when
    // the run starts and once when it ends.
    QObject::connect(status, &SyncStatusService::isSyncingChanged, &frame, [&] {
        seen << text()->text();
        enabled << button()->isEnabled();
        ring << frame.footer()->findChild<QWidget *>("footerSyncRing")->isVisibleTo(frame.footer());
    });
    device->addChequeGroup("g1", "one");
    QTest::mouseClick(button(), Qt::LeftButton);
    // Two changes, start and end of the one run.
    QTRY_COMPARE(seen.size(), 2);
    EXPECT_EQ(seen[0], S::current().syncing());
    // During the run the button is disabled and the ring shown; after it the reverse.
    EXPECT_EQ(enabled, QList<bool>({false, true}));
    EXPECT_EQ(ring, QList<bool>({true, false}));
    ASSERT_GT(status->lastSyncedAtMs(), 0);
    // After the run the text is the scaffold's own wording of the last sync time.
    EXPECT_EQ(text()->text(), AppScaffold::lastSyncText(status->lastSyncedAtMs(), "en"));
    EXPECT_EQ(server.row("team-1", "CheckGroups", "g1")->value("name", ""), "one");
}

// The running card's icon turns: its angle advances and the picture drawn turns with it.
TEST(SpinningSyncIconTest, TheIconTurnsAsItIsDrawn)
{
    // Points the kit assets at the source tree so the icon's picture loads.
    KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
    SpinningSyncIcon icon(QColor(0x11, 0x94, 0x72));
    icon.show();
    const qreal first = icon.angle();
    const QImage before = icon.grab().toImage();
    // The angle must have moved more than 20 degrees from the start but stay short of coming round
    // to it, between 20 and 340 away.
    QTRY_VERIFY(std::abs(icon.angle() - first) > 20 && std::abs(icon.angle() - first) < 340);
    // The picture drawn now differs from the first grab.
    EXPECT_NE(icon.grab().toImage(), before);
}

TEST(MediaListTexts, ReportAndQuotaLevels)
{
    // An empty report with nothing to sync gives the no-files text; three synced of three gives
    // the synced count alone.
    EXPECT_EQ(MediaListScreen::_reportMessage(MediaSyncReport{}, 0), S::current().noFilesToSync());
    EXPECT_EQ(MediaListScreen::_reportMessage(MediaSyncReport{3, 0, {}}, 3), "3 file(s) synced");
    struct Level {
        qint64 current, max;
        QColor color;
    };
    // 450 of 500 maps to the error colour, 350 of 500 to a fixed colour of its own, and 0 of 0 to
    // the primary colour.
    for (const Level &l : {Level{450, 500, baseTheme().errorColor}, Level{350, 500, QColor(0xB5, 0x47, 0x08)},
                           Level{0, 0, baseTheme().primaryColor}}) {
        // Only the current and maximum counts vary; the other two fields are zero.
        const MediaStatModel m{l.current, l.max, 0, 0};
        EXPECT_EQ(MediaStatCard::levelColor(MediaStatCard::countPercent(m)), l.color) << l.current;
    }
}

TEST_F(SyncScreensTest, DeveloperToolsSyncAndAcceptOnlySafeBackendAddresses)
{
    struct UrlCase {
        const char *url;
        bool ok;
    };
    // By these cases https is accepted, plain http only for loopback hosts, and other schemes,
    // credentials in the address and text that is no URL are refused.
    for (const UrlCase &c : {UrlCase{"https://api.example.com", true}, UrlCase{"http://127.0.0.1:8080", true},
                             UrlCase{"http://localhost:3000", true}, UrlCase{"http://api.example.com", false},
                             UrlCase{"ftp://api.example.com", false}, UrlCase{"https://user:pw@api.example.com", false},
                             UrlCase{"not a url", false}})
        EXPECT_EQ(DeveloperToolsScreen::isAcceptableBaseUrl(c.url), c.ok) << c.url;

    // The stored production address matches the current one, so falling back to it can be seen
    // after the field is emptied.
    KorvelPreference::store().setString("backendBaseUrl.production", "https://prod.example.invalid");
    KorvelGlobal::instance()->replaceKorvelBaseUrl("https://prod.example.invalid");
    DeveloperToolsScreen page(device->repository);
    // A refused address leaves the current one as it was, an accepted one replaces it, and an
    // empty field goes back to the stored production address, both in the global and in
    // Korveltems.
    page.korvelUrlField()->setText("http://evil.example.com");
    EXPECT_EQ(KorvelGlobal::instance()->korvelBaseUrl(), "https://prod.example.invalid");
    page.korvelUrlField()->setText("https://staging.example.invalid");
    EXPECT_EQ(KorvelGlobal::instance()->korvelBaseUrl(), "https://staging.example.invalid");
    page.korvelUrlField()->setText("");
    EXPECT_EQ(KorvelGlobal::instance()->korvelBaseUrl(), "https://prod.example.invalid");
    EXPECT_EQ(Korveltems().korvelBaseUrl(), "https://prod.example.invalid");

    device->addChequeGroup("g1", "one");
    QTRY_COMPARE(page.pendingCount(), qint64(0)); // counted when the page opened, before the change
    awaitTask([&]() -> QCoro::Task<bool> {
        // Runs the page's own sync to its end; its status, details and pending text then report
        // the one uploaded cheque group and nothing left pending.
        co_await page._runSync(false);
        co_return true;
    }());
    EXPECT_TRUE(page.status().startsWith("Sync complete")) << page.status().toStdString();
    EXPECT_TRUE(page.details().contains("CheckGroups: ↑1"));
    EXPECT_EQ(page.pendingText(), "تغییرات محلی در انتظار: 0");
}

TEST(DeveloperWayIn, TenQuickTapsTurnDeveloperModeOnAndTheCountdownRestartsThroughTheShutdownPath)
{
    // This test has no fixture, so it makes its own temporary home and preferences.
    TempHome home;
    ASSERT_TRUE(KorvelPreference::initSP().isOk());
    KorvelGlobal::instance()->setIsOnDeveloperMode(false);
    MainSettingLogo logo;
    // Taps are fed explicit times in milliseconds instead of reading the clock.
    qint64 t = 1'000'000;
    // Nine taps 1000 ms apart keep counting; the tenth comes 1001 ms after the ninth and restarts
    // the count at 1, so a gap of 1000 ms still counts.
    for (int i = 0; i < 9; ++i)
        logo._handleTap(t += 1000);
    logo._handleTap(t += 1001); // too slow: counting starts again
    EXPECT_EQ(logo.tapCount(), 1);
    EXPECT_FALSE(KorvelGlobal::instance()->isOnDeveloperMode());
    // Nine more quick taps bring the count to ten, which turns developer mode on and resets the
    // count to zero.
    for (int i = 0; i < 9; ++i)
        logo._handleTap(t += 1000);
    EXPECT_TRUE(KorvelGlobal::instance()->isOnDeveloperMode());
    EXPECT_EQ(logo.tapCount(), 0);

    int restarts = 0;
    // The restart action is replaced by a counter, so the test sees the restart happen without
    // one.
    DeveloperToolsScreen::setRestartAction([&] { ++restarts; });
    // Counting down from 5: five ticks reach zero without restarting, and the sixth restarts once.
    CountdownDialog dialog(5);
    for (int i = 0; i < 5; ++i)
        dialog._tick();
    EXPECT_EQ(dialog.currentSeconds(), 0);
    EXPECT_EQ(restarts, 0);
    dialog._tick();
    EXPECT_EQ(restarts, 1);
    // Restores the restart action and turns developer mode off again.
    DeveloperToolsScreen::setRestartAction({});
    KorvelGlobal::instance()->setIsOnDeveloperMode(false);
}

// ---- gallery ----

class SyncGallery : public SyncScreensTest, public ::testing::WithParamInterface<Look> {
protected:
    // Checks the reading direction and that no text is cut, then saves the picture as
    // <what>_<lang>_<light|dark>.png in the gallery folder.
    void save(QWidget *w, const QString &what)
    {
        QApplication::processEvents();
        const Look l = GetParam();
        // What the picture is for: the look's reading direction and every text whole.
        EXPECT_EQ(w->layoutDirection(), QString(GetParam().lang) == "fa" ? Qt::RightToLeft : Qt::LeftToRight) << what.toStdString();
        EXPECT_EQ(test::cutTexts(w).join("\n").toStdString(), "") << what.toStdString();
        const QString file = QString("%1/%2_%3_%4.png").arg(galleryDir(), what, l.lang, l.light ? "light" : "dark");
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
    }
    // Paints the page background behind the widget before its picture is taken.
    static void paintBackground(QWidget *w)
    {
        test::paintPageBackground(w);
    }
};

TEST_P(SyncGallery, SyncAndImagesScreens)
{
    // The look is applied inside the test and restored at its end.
    applyLook(GetParam());
    device->addChequeGroup("g1", "one");
    auto *status = WorkspaceServices::syncStatusService();
    // One successful and one failed run before the screen opens, so its history shows both kinds.
    awaitTask(status->syncNow(true));
    backend.failWithHttpStatus(FakeDatastore::syncPath, 503);
    awaitTask(status->syncNow(true));
    backend.clearSwitches();
    {
        SyncScreen screen;
        paintBackground(&screen);
        screen.resize(1000, 760);
        screen.show();
        // On the open screen a success and then a 503 failure, so the picture shows the error; the
        // backend is healthy again before the pictures are saved.
        QTest::mouseClick(screen.mainButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.controller()->running());
        backend.failWithHttpStatus(FakeDatastore::syncPath, 503);
        QTest::mouseClick(screen.mainButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.controller()->errorText().isEmpty());
        backend.clearSwitches();
        EXPECT_EQ(screen.layoutDirection(), QString(GetParam().lang) == "fa" ? Qt::RightToLeft : Qt::LeftToRight);
        save(&screen, "sync_screen");
        // Tab 1 is the sync mode tab.
        screen.selectTab(1);
        save(&screen, "sync_preferences");
    }
    {
        // The footer of a framed page after the runs above.
        AppScaffold frame(new QWidget);
        // A short frame, 160 high, so the picture is mostly the footer.
        frame.resize(1200, 160);
        frame.show();
        save(&frame, "footer_last_sync");
    }
    // m1 and m2 are uploaded, m3 and the PDF still wait, so exactly two tiles carry the uploaded
    // badge.
    device->attachImage("m1", pngOf(QColor(0x11, 0x94, 0x72)));
    device->attachImage("m2", pngOf(QColor(0xFF, 0xA7, 0x65)));
    awaitTask(device->media->syncPendingMedia());
    device->attachImage("m3", pngOf(QColor(0x3B, 0x82, 0xF6)));
    device->attachImage("m4", "%PDF-1.4\n% an invoice\n", ".pdf"); // an invoice's PDF among the pictures
    MediaListScreen media(device->media, device->db);
    paintBackground(&media);
    media.resize(1000, 760);
    media.show();
    QTRY_VERIFY(media.statCard() && !media.statCard()->texts().isEmpty());
    QTRY_COMPARE(media.findChildren<QWidget *>("uploadedBadge").size(), 2);
    save(&media, "media_list");
    // The preview of the first tile, over the list.
    QWidget *first = media.findChildren<QWidget *>("mediaTile").value(0);
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->findChild<QWidget *>("mediaTileSquare")->geometry().center());
    // One preview over the list, saved and then closed before the look is restored.
    ASSERT_EQ(ModalRoute::openRoutes(&media).size(), 1);
    save(&media, "media_preview");
    ModalRoute::openRoutes(&media).first()->close();
    restoreDefaultLook();
}

// Runs the gallery under every look from allLooks, each instance named by lookName.
INSTANTIATE_TEST_SUITE_P(Looks, SyncGallery, allLooks(), lookName);

} // namespace
} // namespace korvel::test
