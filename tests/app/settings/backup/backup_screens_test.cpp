// The backup screen and the server backup list against the fake backup store: the quota card,
// the settings rows, the manual backup, the list rows, rename, delete and a restore that ends
// with the restart notice and closes the list with true. Also the automatic check a framed page
// starts, and the gallery of both screens in the four looks.
#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/gallery_host.h"
#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "core/backup/backup_test_support.h"
#include "settings/backup/automatic_backup_check.h"
#include "settings/backup/backup_max_file_widget.h"
#include "settings/backup/backup_period_widget.h"
#include "settings/backup/backup_screen.h"
#include "settings/backup/server_backup_files_screen.h"
#include "settings/common/settings_menu_item.h"
#include "settings/settings_main_screen.h"
#include "settings/sheets/option_card.h"
#include "support/gallery_look.h"
#include "support/visible_text.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Adds a plain window with a zero-margin vertical layout on top of the backup fixture, with
// English strings and locale, so each screen under test fills the window.
class BackupScreensTest : public BackupFixture {
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        window.resize(1100, 900);
        auto *v = new QVBoxLayout(&window);
        v->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override
    {
        // Open modal routes are closed first. Then the layout and the window's direct child
        // widgets are deleted, and pending events are processed so deferred deletions run before
        // the backup fixture tears down.
        for (ModalRoute *r : ModalRoute::openRoutes(&window))
            r->close();
        delete window.layout();
        qDeleteAll(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        QApplication::processEvents();
        BackupFixture::TearDown();
    }
    template <typename W>
    W *show(W *w)
    {
        // The widget is added to the window's layout and events are processed, so it is shown and
        // laid out before the caller queries it.
        window.layout()->addWidget(w);
        window.show();
        QApplication::processEvents();
        return w;
    }
    // The text of a label without the direction marks that keep numbers left to right.
    static QString textOf(QWidget *root, const char *name)
    {
        auto *t = root->findChild<AppText *>(QString::fromLatin1(name));
        if (!t)
            return QStringLiteral("<none>");
        QString text = t->text();
        // U+2066 and U+2069 are the Unicode left-to-right isolate and pop-directional-isolate
        // characters. They are removed so expectations can be written as plain text.
        text.remove(QChar(0x2066)).remove(QChar(0x2069));
        return text;
    }
    QStringList toasts() const
    {
        QStringList out;
        // visibleToasts takes a non-const widget, hence the const_cast in this const helper.
        for (ToastWidget *t : KorvelToast::visibleToasts(const_cast<QWidget *>(&window)))
            out << t->text();
        return out;
    }
    QWidget window;
};

TEST_F(BackupScreensTest, ListShowsSizesDatesAndTheQuotaColours)
{
    // Noon today here is still today in UTC; the day shown is the one of the answer's own fields.
    const QString todayUtc = QDateTime(QDate::currentDate(), QTime(12, 0)).toUTC().toString(Qt::ISODate);
    // 999 bytes is expected as "0 KB" and 2048 bytes as "2 KB", so the size is shown in whole
    // kilobytes rounded down.
    fake.addFile("small.zip", QByteArray(999, 'x'), todayUtc);
    fake.addFile("Backup_20240501-14-03-09_linux.zip", QByteArray(2048, 'x'), QStringLiteral("2024-05-01T10:33:09Z"));
    // A time of 00:10 UTC on 1 May is still expected as 2024/05/1, which is the day of the
    // answer's own date fields.
    fake.addFile("midnight.zip", "x", QStringLiteral("2024-05-01T00:10:00Z")); // Tehran is already on 2 May
    auto *list = show(new ServerBackupFilesScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isLoading(); }, 5000));
    ASSERT_EQ(list->rows().size(), 3);
    EXPECT_EQ(textOf(list->rows()[0], "backupFileSize"), "0 KB");
    EXPECT_EQ(textOf(list->rows()[0], "backupFileDate"), "Today");
    EXPECT_EQ(textOf(list->rows()[1], "backupFileSize"), "2 KB");
    EXPECT_EQ(textOf(list->rows()[1], "backupFileDate"), "2024/05/1");
    EXPECT_EQ(textOf(list->rows()[2], "backupFileDate"), "2024/05/1");
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("fa"));
    // Under the fa locale the same file is dated in that locale's calendar; the reference date is
    // passed in so the result does not depend on today's date.
    EXPECT_EQ(ServerBackupFilesScreen::dateText(list->files()[1], QDate(2026, 1, 1)), "1403/02/12");
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));

    // Usage below 70 uses the theme's primary colour, 70 up to below 90 one warning colour, and 90
    // and above another. Both limits belong to the higher band.
    EXPECT_EQ(BackupScreen::usageColor(69.9), baseTheme().primaryColor);
    EXPECT_EQ(BackupScreen::usageColor(70), QColor(0xB5, 0x47, 0x08));
    EXPECT_EQ(BackupScreen::usageColor(89.9), QColor(0xB5, 0x47, 0x08));
    EXPECT_EQ(BackupScreen::usageColor(90), QColor(0xF9, 0x21, 0x2E));
    // Over 100 percent the bar is held at full. With a zero limit the count reads "3 / 0" and the
    // bar stays empty.
    EXPECT_DOUBLE_EQ(BackupScreen::barFraction(130), 1.0);
    FileMetadataModel none;
    none.currentFileCount = 3;
    EXPECT_EQ(BackupScreen::countText(none), "3 / 0");
    EXPECT_DOUBLE_EQ(BackupScreen::barFraction(none.filePercentage()), 0.0);
}

TEST_F(BackupScreensTest, ListFailureShowsTheRetryViewAndRetryLoads)
{
    // A 500 answer to the list request sets the failed state, shows the server-failure toast and
    // offers the retry view. After the switches are cleared, retry loads the one file and clears
    // the failed state.
    backend.failWithHttpStatus(FakeBackup::listPath, 500);
    auto *list = show(new ServerBackupFilesScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFailed(); }, 5000));
    EXPECT_TRUE(toasts().contains("Exception: server failure"));
    ASSERT_NE(list->findChild<QWidget *>("backupFilesRetry"), nullptr);
    backend.clearSwitches();
    fake.addFile("a.zip", "x", QStringLiteral("2024-05-01T10:00:00Z"));
    const auto retry = list->findChild<QWidget *>("backupFilesRetry")->findChild<AppButton *>();
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isLoading() && list->rows().size() == 1; }, 5000));
    EXPECT_FALSE(list->hasFailed());
}

TEST_F(BackupScreensTest, RenameTrimsAndSkipsAnUnchangedName)
{
    fake.addFile("a.zip", "x", QStringLiteral("2024-05-01T10:00:00Z"));
    auto *list = show(new ServerBackupFilesScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 5000));

    QPointer<ModalRoute> same = list->openRename(list->files()[0]);
    // The name is trimmed before comparing. "  a.zip  " becomes the current name, so the dialog
    // closes without any rename request.
    same->findChild<AppTextField *>("newFileNameField")->setText("  a.zip  ");
    same->findChild<SubmitCancelButtons *>()->submitButton()->click();
    EXPECT_TRUE(!same || same->isClosed());
    EXPECT_TRUE(backend.requestsTo(FakeBackup::renamePath).empty());

    QPointer<ModalRoute> refused = list->openRename(list->files()[0]);
    // A 409 answer keeps the dialog open for another try or a cancel and shows a toast. The
    // trimmed " b.zip " then renames the file, and the list reloads with the new name.
    backend.failWithHttpStatus(FakeBackup::renamePath, 409);
    refused->findChild<AppTextField *>("newFileNameField")->setText("b.zip");
    refused->findChild<SubmitCancelButtons *>()->submitButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.requestsTo(FakeBackup::renamePath).empty() && !list->isRenaming(); }, 5000));
    ASSERT_TRUE(refused && !refused->isClosed()); // another try or cancel
    EXPECT_TRUE(toasts().contains("Exception: server failure"));

    backend.clearSwitches();
    refused->findChild<AppTextField *>("newFileNameField")->setText(" b.zip ");
    refused->findChild<SubmitCancelButtons *>()->submitButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (!refused || refused->isClosed()) && !list->isLoading(); }, 5000));
    EXPECT_EQ(fake.fileNames(), QStringList{"b.zip"});
    EXPECT_EQ(list->files()[0].fileName, "b.zip");
}

TEST_F(BackupScreensTest, DeleteAsksThenRemovesAndReloads)
{
    fake.addFile("a.zip", "x", QStringLiteral("2024-05-01T10:00:00Z"));
    fake.addFile("b.zip", "x", QStringLiteral("2024-05-02T10:00:00Z"));
    auto *list = show(new ServerBackupFilesScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 2; }, 5000));
    // The dialog names the file. Confirming removes it on the server and the list reloads with the
    // one file left.
    QPointer<ModalRoute> dialog = list->openDelete(list->files()[0]);
    EXPECT_TRUE(shownTexts(dialog).contains("Are you sure you want to delete the file a.zip?"));
    dialog->findChild<SubmitCancelButtons *>()->submitButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (!dialog || dialog->isClosed()) && !list->isLoading() && list->rows().size() == 1; }, 5000));
    EXPECT_EQ(fake.fileNames(), QStringList{"b.zip"});
}

TEST_F(BackupScreensTest, RestoreEndsWithTheRestartNoticeAndClosesTheListWithTrue)
{
    // The backup holds one group; a second group is added afterwards, so a successful restore
    // brings the count back to one.
    addGroupWithCheque(newId(), 5);
    await(BackupHandler::instance().runManualBackup());
    addGroupWithCheque(newId(), 6);
    ASSERT_EQ(rowCount("CheckGroups"), 2);

    QStackedWidget stack;
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    stack.resize(1100, 900);
    stack.show();
    nav.goNamed(RouteNames::home);
    QVariant listResult;
    bool listClosed = false;
    // The callback records the value the list route closes with. The restore is expected to end
    // with true.
    nav.pushNamed(RouteNames::backupFiles, {}, {}, {}, [&](const QVariant &r) {
        listResult = r;
        listClosed = true;
    });
    auto *list = stack.currentWidget()->findChild<ServerBackupFilesScreen *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 5000));
    // The click at (60, 20) lands inside the first row, which starts the restore of that backup.
    QTest::mouseClick(list->rows()[0], Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.findChild<QWidget *>("restartNotice") != nullptr; }, 15000));
    EXPECT_EQ(rowCount("CheckGroups"), 1);
    auto *notice = ModalRoute::of(stack.findChild<QWidget *>("restartNotice"));
    // The restart notice cannot be dismissed, so its restart button is the only way out. Pressing
    // it closes the list route.
    EXPECT_FALSE(notice->isDismissible());
    EXPECT_TRUE(shownTexts(notice).contains("Data restored successfully"));
    notice->findChild<AppButton *>("restartButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listClosed; }, 5000));
    EXPECT_TRUE(listResult.toBool());
    AppNavigator::setRoot(nullptr);
}

TEST_F(BackupScreensTest, BackupScreenShowsQuotaAndFollowsTheSettings)
{
    // With 1000 bytes stored and a one-file limit, the quota reads "1 / 1" and "0.0 / 100.0 MB"
    // with one decimal. The period and limit rows show their default values.
    fake.addFile("a.zip", QByteArray(1000, 'x'), QStringLiteral("2024-05-01T10:00:00Z"));
    fake.maxFileCount = 1;
    auto *screen = show(new BackupScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
    ASSERT_TRUE(screen->quota().has_value());
    EXPECT_EQ(textOf(screen, "fileCountValue"), "1 / 1");
    EXPECT_EQ(textOf(screen, "storageValue"), "0.0 / 100.0 MB");
    EXPECT_EQ(screen->periodRow()->value(), "روزانه");
    EXPECT_EQ(screen->maxFileRow()->value(), "5 files");

    // The sheets change the settings in place and stay open; the rows follow at once.
    ModalRoute *sheet = openBottomSheetOrDialog(screen, [](QWidget *) { return new BackupMaxFileWidget(); });
    auto *maxSheet = sheet->findChild<BackupMaxFileWidget *>();
    // The third card sets the limit to 10. The sheet stays open, the row updates at once and the
    // value is stored in the preferences; likewise the second period card stores 7.
    maxSheet->cards()[2]->click();
    EXPECT_FALSE(sheet->isClosed());
    EXPECT_EQ(screen->maxFileRow()->value(), "10 files");
    EXPECT_TRUE(maxSheet->cards()[2]->isSelected());
    EXPECT_EQ(Korveltems().backupMaxFile(), 10);
    sheet->close();
    ModalRoute *periods = openBottomSheetOrDialog(screen, [](QWidget *) { return new BackupPeriodWidget(); });
    periods->findChild<BackupPeriodWidget *>()->cards()[1]->click();
    EXPECT_EQ(screen->periodRow()->value(), "هفتگی");
    EXPECT_EQ(Korveltems().backupPeriod(), 7);
    periods->close();

    EXPECT_FALSE(screen->autoBackupSwitch()->value());
    // Toggling the switch writes both the global flag and the preference. The switch also follows
    // later changes to the global value.
    screen->autoBackupSwitch()->toggle()->click();
    EXPECT_TRUE(KorvelGlobal::instance()->isAutoBackup());
    EXPECT_TRUE(Korveltems().isAutoBackup());
    KorvelGlobal::instance()->setIsAutoBackup(false); // and the switch follows the live value
    EXPECT_FALSE(screen->autoBackupSwitch()->value());
}

TEST_F(BackupScreensTest, ManualBackupFromTheScreenRecordsAndReportsEvenIfTheScreenCloses)
{
    auto *screen = show(new BackupScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
    ModalRoute *confirm = screen->confirmManualBackup();
    EXPECT_TRUE(shownTexts(confirm).contains("Are you sure you want to start a manual backup?"));
    confirm->findChild<SubmitCancelButtons *>()->submitButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts().contains("Backup completed successfully"); }, 10000));
    EXPECT_EQ(fake.files().size(), 1u);
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), clockMs);

    // The user leaves while the upload runs: the time is recorded all the same.
    clockMs += BackupHandler::dayMs;
    backend.delayAnswers(FakeBackup::uploadPath, 300);
    (void)screen->runManualBackup();
    // The screen is deleted while the upload is held back by 300 ms. The backup still finishes,
    // adds a second file and records the new time.
    delete screen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.files().size() == 2 && !BackupHandler::instance().isManualBackupRunning(); }, 10000));
    EXPECT_EQ(KorvelGlobal::instance()->lastBackupDate(), clockMs);
}

TEST_F(BackupScreensTest, FramedPageRunsTheAutomaticCheckAndReportsIt)
{
    // With the check installed and auto backup on, a framed page starts a backup after its delay
    // and reports it with the success toast.
    AutomaticBackupCheck::install();
    KorvelGlobal::instance()->setIsAutoBackup(true);
    auto *page = show(new AppScaffold(new QWidget));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts().contains("Backup completed successfully"); }, 10000));
    EXPECT_EQ(fake.files().size(), 1u);

    // A page without the check does nothing.
    AppScaffoldOptions off;
    off.checkLastBackup = false;
    // The last backup date is cleared so a check would be due. Waiting the delay plus 300 ms and
    // still finding one file shows that the page with the check turned off started nothing.
    KorvelGlobal::instance()->setLastBackupDate(0);
    show(new AppScaffold(new QWidget, off));
    QTest::qWait(AppScaffold::backupCheckDelayMs + 300);
    EXPECT_EQ(fake.files().size(), 1u);
    // Removes the installed check so it does not run in later tests.
    AppScaffold::setBackupCheck({});
    Q_UNUSED(page);
}

TEST_F(BackupScreensTest, SettingsPageLeadsToTheBackupScreen)
{
    QStackedWidget stack;
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    stack.resize(1100, 900);
    stack.show();
    nav.goNamed(QStringLiteral("/settings"));
    auto *settings = stack.currentWidget()->findChild<SettingsMainScreen *>();
    ASSERT_NE(settings, nullptr);
    // The row is found by its localized title. Clicking it navigates to /backup and shows the
    // backup screen.
    SettingsMenuItem *row = settings->row(S::current().backupAndRestore());
    ASSERT_NE(row, nullptr);
    row->click();
    QApplication::processEvents();
    EXPECT_EQ(nav.currentName(), "/backup");
    EXPECT_NE(stack.currentWidget()->findChild<BackupScreen *>(), nullptr);
    AppNavigator::setRoot(nullptr);
}

// Runs the screens once for each look and saves screenshots. Each TearDown restores the default
// look before the normal cleanup.
class BackupGallery : public BackupScreensTest, public ::testing::WithParamInterface<Look> {
protected:
    void TearDown() override
    {
        restoreDefaultLook();
        BackupScreensTest::TearDown();
    }
    void save(QWidget *w, const QString &what)
    {
        // The page lies on the look's background, as the desktop frame paints it.
        test::paintPageBackground(w);
        QApplication::processEvents();
        const Look l = GetParam();
        // File names combine the gallery folder, the shot, the look's language and light or dark,
        // for example backup_screen_en_light.png.
        const QString file = QString("%1/backup_%2_%3_%4.png").arg(galleryDir(), what, l.lang, l.light ? "light" : "dark");
        ASSERT_TRUE(w->grab().toImage().save(file)) << file.toStdString();
    }
};

TEST_P(BackupGallery, BackupScreenAndServerList)
{
    const bool rtl = applyLook(GetParam());
    fake.addFile("Backup_20240501-14-03-09_linux.zip", QByteArray(734000, 'x'), QStringLiteral("2024-05-01T10:33:09Z"));
    fake.addFile("Backup_20260301-10-00-00_linux.zip", QByteArray(812345, 'x'),
                 QDateTime(QDate::currentDate(), QTime(12, 0)).toUTC().toString(Qt::ISODate));
    fake.addFile("a-very-long-backup-name-that-the-row-shrinks-to-fit-on-one-line-Backup_20250101.zip", "x",
                 QStringLiteral("2025-01-01T08:00:00Z"));
    fake.maxFileCount = 4;
    // A 4-file and 1.7 MB limit with three files of about 0.7, 0.8 MB and a few bytes fills the
    // quota card and bar. The long name checks that the row shrinks to fit its line.
    fake.maxTotalSizeMB = 1.7;
    auto *screen = show(new BackupScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
    save(&window, "screen");
    // No visible text may be cut off in any look; the failure message lists the cut texts.
    EXPECT_TRUE(cutTexts(&window).isEmpty()) << cutTexts(&window).join(" | ").toStdString();
    // The quota's numbers stand at the end side of their row in both directions.
    auto *label = screen->findChild<AppText *>("fileCountValue");
    const int x = centreXIn(label, &window);
    // The label's centre is in the left half only in right-to-left looks, so the numbers sit on
    // the end side in both directions.
    EXPECT_EQ(rtl, x < window.width() / 2);

    ModalRoute *periods = openBottomSheetOrDialog(screen, [](QWidget *) { return new BackupPeriodWidget(); });
    save(&window, "period_sheet");
    periods->close();
    // The screen is taken out of the layout before it is deleted, so the list that follows takes
    // the window alone.
    window.layout()->removeWidget(screen);
    delete screen;

    auto *list = show(new ServerBackupFilesScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 3; }, 5000));
    save(&window, "server_list");
    list->openDelete(list->files()[0]);
    save(&window, "delete_dialog");
}

// One instance runs for each look allLooks returns, named by lookName.
INSTANTIATE_TEST_SUITE_P(Looks, BackupGallery, allLooks(), lookName);

} // namespace
