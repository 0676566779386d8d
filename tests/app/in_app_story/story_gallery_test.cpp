// Renders the notification inbox, the update prompt, the what's-new sheet, the story ring, the
// viewer and each story page in Persian and English, light and dark, into <build>/gallery, and
// checks what a reader of each language must see: the texts of the language and the inbox rows
// laid out from the reading side.
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>

#include "_zv_shared/themes/theme_binding.h"
#include "_zv_shared/widgets/modal_route.h"
#include "app/in_app_story/story_fixture.h"
#include "database/app_database.h"
#include "generated/l10n.h"
#include "in_app_story/in_app_story_scope.h"
#include "in_app_story/story_network_image.h"
#include "in_app_story/story_pages.h"
#include "notifications/notification_repository.h"
#include "notifications/notifications_controller.h"
#include "notifications/notifications_screen.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "support/gallery_look.h"
#include "support/visible_text.h"
#include "update_checker/latest_change_bottom_sheet.h"
#include "update_checker/latest_change_model.h"
#include "update_checker/update_dialog.h"

using namespace korvel;
using test::FakeStory;
using test::Look;

namespace {

class StoryGallery : public test::StoryFixture, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        // Runs the fixture's setup first, so the backend, view model and shown window exist before
        // the look is applied.
        StoryFixture::SetUp();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // applyLook returns whether the look's language reads right to left; the window takes that
        // direction so every child inherits it.
        rtl = test::applyLook(GetParam());
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The look of the main window: its palette, font and style.
        applyThemeToWindow(&window);
        // Points the what's-new model at the source tree so the sheet finds its assets; TearDown
        // clears it again.
        LatestChangeModel::setAssetRoot(QStringLiteral(KORVEL_SOURCE_DIR));
    }
    void TearDown() override
    {
        // Closes update and what's-new routes still on the window before the fixture tears down
        // the viewer and the opener.
        for (ModalRoute *r : ModalRoute::openRoutes(&window))
            r->close();
        LatestChangeModel::setAssetRoot({});
        StoryFixture::TearDown();
        test::restoreDefaultLook();
    }
    void save(QWidget *w, const QString &what)
    {
        // Lets pending layouts and paints run, so the grab below shows the settled widget.
        QApplication::processEvents();
        const Look l = GetParam();
        // For example, the inbox in Persian with the light theme is written as
        // stories_inbox_fa_light.png.
        const QString file = QString("%1/stories_%2_%3_%4.png").arg(test::galleryDir(), what, l.lang, l.light ? "light" : "dark");
        // What the picture is for: the look's reading direction and every text whole.
        EXPECT_EQ(w->layoutDirection(), QString(GetParam().lang) == "fa" ? Qt::RightToLeft : Qt::LeftToRight) << what.toStdString();
        EXPECT_EQ(test::cutTexts(w).join("\n").toStdString(), "") << what.toStdString();
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
    }
    bool fa() const { return QString(GetParam().lang) == "fa"; }
    bool rtl = false;
};

TEST_P(StoryGallery, Inbox)
{
    QTemporaryDir ws;
    // The database is published for the workspace so the repository and controllers below read and
    // write that same temporary database.
    auto db = AppDatabase::forWorkspaceFolder(ws.filePath("w"));
    AppDatabase::publish(db, ws.filePath("w"));
    NotificationRepository repo;
    // A fixed time keeps the date shown in each picture the same on every run.
    const qint64 t = QDateTime(QDate(2026, 12, 14), QTime(9, 5)).toMSecsSinceEpoch();
    repo.insertNotification(fa() ? "سه چک در سررسید فردا قرار دارند؛ برای دیدن فهرست، گروه چک را باز کنید."
                                 : "Three cheques fall due tomorrow; open the cheque group to see them.",
                            t, fa() ? "سررسید چک‌ها" : "Cheques due", "1");
    // Posted one hour (3,600,000 ms) after the first, with an empty body, so the inbox also shows
    // a title-only row.
    repo.insertNotification("", t + 3'600'000, fa() ? "نسخه جدید منتشر شد" : "A new version is out", "2");
    {
        NotificationsController c;
        auto *screen = new NotificationsScreen(&c, &window);
        screen->resize(window.size());
        screen->show();
        QApplication::processEvents();
        ASSERT_EQ(screen->rows().size(), 2);
        // The bell sits on the reading side, the date on the other.
        QWidget *row = screen->rows()[0];
        const int bellX = row->findChild<AppText *>("notificationTitle")->mapTo(row, QPoint(0, 0)).x();
        const int dateX = row->findChild<AppText *>("notificationDate")->mapTo(row, QPoint(0, 0)).x();
        // Compares widget left edges in row coordinates: in Persian the title (bell side) starts
        // to the right of the date.
        EXPECT_EQ(bellX > dateX, rtl);
        EXPECT_TRUE(test::shownTexts(screen).contains(S::current().notifications()));
        save(&window, "inbox");
        delete screen;
        NotificationsController empty;
        // Clears the stored notifications so the second screen shows the empty inbox.
        empty.deleteAll();
        auto *none = new NotificationsScreen(&empty, &window);
        none->resize(window.size());
        none->show();
        save(&window, "inboxEmpty");
        delete none;
    }
    AppDatabase::unpublish();
    db->close();
}

TEST_P(StoryGallery, UpdatePromptAndWhatsNew)
{
    CheckUpdateModel m;
    // A forced update with a download link, so the prompt shows its full set of texts.
    m.status = UpdateStatus::force_update;
    m.latestVersionName = "5.2.0";
    m.updateLink = "https://example.org/download";
    UpdateDialog::show(&window, m);
    QApplication::processEvents();
    EXPECT_TRUE(test::shownTexts(&window).contains(S::current().newUpdateAvailable()));
    save(&window, "updatePrompt");
    // The prompt is closed before the what's-new sheet opens, so the second picture holds only the
    // sheet.
    for (ModalRoute *r : ModalRoute::openRoutes(&window))
        r->close();
    QApplication::processEvents();
    KorvelGlobal::instance()->setAppVersion("5.1.0");
    // With the app at 5.1.0 and 5.0.0 given to the sheet, show() returns true, meaning the sheet
    // was put up.
    ASSERT_TRUE(LatestChangeBottomSheet({}, "5.0.0").show(&window));
    QApplication::processEvents();
    EXPECT_TRUE(test::shownTexts(&window).contains(S::current().latestChanges()));
    save(&window, "whatsNew");
    // Clears the version so later tests do not see 5.1.0.
    KorvelGlobal::instance()->setAppVersion(QString());
}

TEST_P(StoryGallery, RingAndViewer)
{
    setStories({image("a"), text("b")});
    QWidget bar;
    // A small background-filled host gives the 60 px ring a frame of its own for the picture.
    bar.resize(120, 90);
    bar.setAutoFillBackground(true);
    auto *ring = new InAppStory(vm.get(), 60, "assets/images/Logo.svg", {}, &bar);
    ring->move(20, 10);
    bar.show();
    EXPECT_TRUE(ring->showsUnseenBorder());
    save(&bar, "ring");
    InAppStorySr *v = open();
    // The viewer is shot only after the picture has drawn as a raster image.
    WAIT_UNTIL((int(v->page()->findChild<StoryNetworkImage *>()->shown())) == (int(StoryNetworkImage::Shown::raster)));
    // Stopping the progress holds the viewer on the first story while the picture is taken.
    v->progress()->stop();
    save(&window, "viewer");
}

TEST_P(StoryGallery, EveryStoryPage)
{
    // Six stories at indexes 0 to 5; each page below sets c.index to pick its story by position.
    setStories({image("img"), text("txt", "#FFF7E6"), poll("poll"), question("q"), question("answered"),
                video("vid", "https://127.0.0.1:1/v.mp4", 5)});
    // Pre-set answers let the poll page show a chosen option and the "answered" question show its
    // answer instead of the field.
    vm->setUserAnswer("poll", "Invoices");
    vm->setUserAnswer("answered", fa() ? "چک‌های تکراری ماهانه" : "Monthly recurring cheques");
    // Pages are built directly from a hand-made context, with no viewer around them.
    StoryPageContext c;
    c.service = vm.get();
    c.colors = InAppStoryScope::colors(*vm);
    c.texts = InAppStoryTexts::forLocale(QString(GetParam().lang));
    c.font = vm->config().theme.fontFamily;
    // The same 390 px width the viewer's stage takes in a 1300 × 900 window.
    c.stage = QSize(390, 700);
    auto shoot = [&](QWidget *page, const QString &name) {
        // The page is reparented into a host on the lambda's stack, so destroying the host at the
        // end of each shot also deletes the page.
        QWidget host;
        host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        host.resize(c.stage);
        page->setParent(&host);
        page->resize(c.stage);
        host.show();
        save(&host, name);
    };
    c.index = 0;
    auto *img = new ImageStoryWidget(c);
    WAIT_UNTIL((int(img->image()->shown())) == (int(StoryNetworkImage::Shown::raster)));
    shoot(img, "pageImage");
    c.index = 1;
    shoot(new SimpleTextWidget(c), "pageText");
    c.index = 2;
    auto *pollPage = new PollQuestionWidget(c);
    EXPECT_TRUE(pollPage->options()[1]->isChosen());
    shoot(pollPage, "pagePoll");
    c.index = 3;
    auto *q = new StoryAnswerQuestionWidget(c, {});
    EXPECT_EQ(q->sendButton()->text(), c.texts.sendLabel);
    shoot(q, "pageQuestion");
    c.index = 4;
    shoot(new StoryAnswerQuestionWidget(c, {}), "pageAnswered");
    c.index = 5;
    shoot(new VideoUnavailable("https://example.org/v.mp4", c.colors, c.font, c.texts), "pageVideoUnavailable");
    // Built with no player, so the page is shot in its loading state.
    shoot(new StoryVideoWidget(c, nullptr), "pageVideoLoading");
}

// Runs every test once per look, with lookName turning each look into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Looks, StoryGallery, test::allLooks(), test::lookName);

} // namespace
