// The update prompt (a forced update cannot be closed; the link opens only as a web address) and
// home's flow: the check, the prompt for an update, then what's new exactly once per version.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/handlers/url_launcher_handler.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "support/visible_text.h"
#include "update_checker/check_update_controller.h"
#include "update_checker/home_update_flow.h"
#include "update_checker/latest_change_bottom_sheet.h"
#include "update_checker/latest_change_model.h"
#include "update_checker/update_dialog.h"

using namespace korvel;

namespace {

class UpdateUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setAppLocale("en");
        S::load("en");
        LatestChangeModel::setAssetRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        // The opener records each web address and reports success, so nothing is launched and the
        // tests read what was asked for from opened.
        UrlLauncherHandler::setOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
        window.resize(1200, 800);
        window.show();
    }
    void TearDown() override
    {
        // Any prompt or sheet a test left open is closed, and events run once, before the opener
        // and asset root are reset.
        for (ModalRoute *r : ModalRoute::openRoutes(&window))
            r->close();
        QApplication::processEvents();
        UrlLauncherHandler::setOpener({});
        LatestChangeModel::setAssetRoot({});
        // The running version some tests set on the live global is cleared so it does not reach
        // the next test.
        KorvelGlobal::instance()->setAppVersion(QString());
    }
    // The latest version is always 6.0.0; the status and the link are optional, so a test can
    // leave the link out entirely.
    static CheckUpdateModel model(std::optional<UpdateStatus> status, std::optional<QString> link = std::nullopt)
    {
        CheckUpdateModel m;
        m.status = status;
        m.latestVersionName = "6.0.0";
        m.updateLink = link;
        return m;
    }
    // Runs home's flow with a check that answers `answer`.
    void runFlow(Result<CheckUpdateModel> answer)
    {
        // The check's fetch ignores its request and answers at once with the given result; the
        // controller is a child of the window and goes with it.
        auto *controller = new CheckUpdateController(
            [answer](CheckUpdateDto) -> QCoro::Task<Result<CheckUpdateModel>> { co_return answer; }, &window);
        bool done = false;
        // The flag is set when the flow's task finishes; qWaitFor runs the event loop for up to 5
        // seconds and the test fails if the flow never ends.
        QCoro::connect(HomeUpdateFlow::run(&window, controller), &window, [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    }
    // Those on show: a closed route may wait for its deletion.
    template <typename T>
    QList<T *> open()
    {
        QList<T *> out;
        // A widget counts only while its modal route is open, since a closed route can stay among
        // the children until it is deleted.
        for (T *w : window.findChildren<T *>())
            if (ModalRoute *r = ModalRoute::of(w); r && !r->isClosed())
                out << w;
        return out;
    }
    QList<UpdateDialog *> prompts() { return open<UpdateDialog>(); }
    QList<LatestChangeView *> sheets() { return open<LatestChangeView>(); }

    QWidget window;
    QList<QUrl> opened;
};

TEST_F(UpdateUiTest, AForcedUpdateCannotBeClosed)
{
    ModalRoute *route = UpdateDialog::show(&window, model(UpdateStatus::force_update, "https://dl.example/k.exe"));
    QApplication::processEvents();
    EXPECT_FALSE(route->isDismissible());
    EXPECT_FALSE(route->closeButton());
    // Neither a tap on the barrier nor Escape may close a forced prompt.
    route->tapBarrier();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(route, &esc);
    EXPECT_FALSE(route->isClosed());
    // The button opens the link and leaves the prompt open.
    route->findChild<UpdateDialog *>()->updateButton()->click();
    // One click asks for exactly that address, once.
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://dl.example/k.exe")}));
    EXPECT_FALSE(route->isClosed());
    EXPECT_TRUE(test::shownTexts(route).contains("A new update for Korvel Cheque is available"));
}

TEST_F(UpdateUiTest, AnOptionalUpdateClosesAndOnlyWebLinksOpen)
{
    ModalRoute *route = UpdateDialog::show(&window, model(UpdateStatus::needs_update));
    QApplication::processEvents();
    EXPECT_TRUE(route->isDismissible());
    EXPECT_TRUE(route->closeButton());
    EXPECT_FALSE(route->findChild<UpdateDialog *>()->openUpdateLink()) << "no link: nothing opens";
    // A script scheme, a local file, a system settings scheme and an http address without a host
    // must each be refused.
    for (const char *bad : {"javascript:alert(1)", "file:///tmp/k.exe", "ms-settings:", "http:///nohost"})
        EXPECT_FALSE(UpdateDialog(model(UpdateStatus::needs_update, QString(bad))).openUpdateLink()) << bad;
    EXPECT_TRUE(opened.isEmpty());
    route->tapBarrier();
    EXPECT_TRUE(route->isClosed());
}

TEST_F(UpdateUiTest, HomePromptsForAnUpdateThenShowsWhatsNewOncePerVersion)
{
    // The stored version 5.0.0 differs from the running 5.1.0, so the flow treats 5.1.0 as new: it
    // shows the sheet and stores 5.1.0.
    Korveltems().setAppVersion("5.0.0");
    KorvelGlobal::instance()->setAppVersion("5.1.0");
    runFlow(model(UpdateStatus::force_update, "https://dl.example/k.exe"));
    EXPECT_EQ(prompts().size(), 1);
    ASSERT_EQ(sheets().size(), 1) << "the sheet opens over the prompt";
    EXPECT_EQ(Korveltems().appVersion(), "5.1.0");
    EXPECT_TRUE(test::shownTexts(sheets()[0]).contains("Latest Changes"));

    for (ModalRoute *r : ModalRoute::openRoutes(&window))
        r->close();
    QApplication::processEvents();
    // Now the stored and running versions match and the check says up to date, so neither a prompt
    // nor a sheet may open.
    runFlow(model(UpdateStatus::updated));
    EXPECT_TRUE(prompts().isEmpty()) << "no prompt without an update";
    EXPECT_TRUE(sheets().isEmpty()) << "the same version again: no sheet";
}

TEST_F(UpdateUiTest, AFailedCheckStillOffersWhatsNewAndABrokenAssetRecordsNothing)
{
    Korveltems().setAppVersion("4.0.0");
    KorvelGlobal::instance()->setAppVersion("5.1.0");
    // The check fails with "offline", so no prompt comes, yet the version still changed from 4.0.0
    // and the sheet opens.
    runFlow(FailureModel("offline"));
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(sheets().size(), 1);

    for (ModalRoute *r : ModalRoute::openRoutes(&window))
        r->close();
    Korveltems().setAppVersion("4.0.0");
    // With the asset root pointing at a missing folder the changes cannot be read; no sheet opens
    // and 4.0.0 stays stored.
    LatestChangeModel::setAssetRoot("/nonexistent");
    runFlow(model(UpdateStatus::updated));
    EXPECT_TRUE(sheets().isEmpty());
    EXPECT_EQ(Korveltems().appVersion(), "4.0.0") << "the next start tries again";
}

TEST_F(UpdateUiTest, FromTheSettingsTheSheetOpensEveryTimeAndRecordsNothing)
{
    Korveltems().setAppVersion("5.1.0");
    KorvelGlobal::instance()->setAppVersion("5.1.0");
    int shown = 0;
    // The sheet counts each time it is shown through the callback; going by the test's name, the
    // final true marks the settings' use, where every show opens it and the stored version stays
    // 5.1.0.
    LatestChangeBottomSheet sheet([&](const QString &) { ++shown; }, LatestChangeBottomSheet::runningVersion(), true);
    ASSERT_TRUE(sheet.show(&window));
    ASSERT_TRUE(sheet.show(&window));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Korveltems().appVersion(), "5.1.0");
}

} // namespace
