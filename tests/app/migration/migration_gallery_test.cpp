// Renders every migration page in Persian and English, light and dark, into <build>/gallery, and
// checks what a reader of each language expects: the reading direction, the left-to-right code
// boxes and number, and no text cut short.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/gallery_host.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "migration/controller/old_app_data_migration_progress_controller.h"
#include "migration/view/migration_widgets.h"
#include "migration/view/old_app_data_migration_google_drive_warning_dialog.h"
#include "migration/view/old_app_data_migration_method_screen.h"
#include "migration/view/old_app_data_migration_otp_screen.h"
#include "migration/view/old_app_data_migration_phone_screen.h"
#include "migration/view/old_app_data_migration_progress_screen.h"
#include "migration/view/old_app_data_migration_screen.h"
#include "migration/view/old_app_install_previous_version_screen.h"
#include "account/secret_store.h"
#include "database/app_database.h"
#include "migration/api/migration_api_service.h"
#include "support/fake_backend.h"
#include "support/await_result.h"
#include "support/fake_google_drive.h"
#include "support/fake_migration.h"
#include "backup/backup_handler.h"
#include "migration/view/old_app_google_drive_migration_screen.h"
#include "support/gallery_look.h"
#include "support/temp_home.h"
#include "support/visible_text.h"

using namespace korvel;
using test::Look;
using test::lookName;

namespace {

// Each instance of this fixture runs its tests in one `Look`, which is one language with one
// theme. `SetUp` clears the shared secret store, opens the preferences and applies the look. It
// then keeps in `rtl` whether that look reads right to left, so the tests can compare each page's
// layout direction with it.
class MigrationGallery : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        SecretStore::shared().unload();
        // A fatal failure in `SetUp` stops the test body from running, so no page is built without
        // preferences.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // `applyLook` reports the reading direction. Every `layoutDirection` check below is
        // measured against this value.
        rtl = test::applyLook(GetParam());
    }
    // The default look is put back so the next suite or instance does not inherit this one's
    // language or theme.
    void TearDown() override { test::restoreDefaultLook(); }

    // Every shot is 1000 by 760, unless a width was fixed before the call. The page is painted and
    // shown, and the pending events are run so the layout settles before `grab`. The file name
    // joins the page, the look's language and the theme. For example, "entry" under a dark look
    // becomes `migration_entry_<lang>_dark.png` in the gallery folder.
    void save(QWidget *w, const QString &what)
    {
        w->resize(1000, 760);
        test::paintPageBackground(w);
        w->show();
        QApplication::processEvents();
        const Look l = GetParam();
        const QString file =
            QStringLiteral("%1/migration_%2_%3_%4.png").arg(test::galleryDir(), what, QLatin1String(l.lang), l.light ? "light" : "dark");
        // `ASSERT_FALSE` and `ASSERT_TRUE` inside this void helper leave only `save`, not the
        // calling test. A failed shot still lets the caller run its later checks.
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
        // Only visible `AppText` children with text are checked, so hidden or empty labels never
        // fail the test. The message names the page and the elided text.
        for (auto *t : w->findChildren<AppText *>()) {
            if (t->isVisible() && !t->text().isEmpty())
                EXPECT_FALSE(t->isElided()) << what.toStdString() << ": " << t->text().toStdString();
        }
    }

    // Each test gets its own `TempHome`, made with the fixture and destroyed with it.
    test::TempHome home;
    // This is false until `SetUp` has applied the look.
    bool rtl = false;
};

} // namespace

TEST_P(MigrationGallery, EntryMethodNoticeAndPreviousVersionPages)
{
    OldAppDataMigrationScreen entry;
    // The entry page must follow the look: right to left for a right-to-left language, left to
    // right otherwise.
    EXPECT_EQ(entry.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    save(&entry, QStringLiteral("entry"));

    OldAppDataMigrationMethodScreen method;
    save(&method, QStringLiteral("method"));
    // The option cards' texts start on the reading side.
    EXPECT_EQ(method.deviceCard()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);

    OldAppDataMigrationGoogleDriveWarningDialog notice;
    // `setFixedWidth` pins both the minimum and maximum width. The later `resize(1000, 760)` in
    // `save` can then only give the dialog a width of 420.
    notice.setFixedWidth(420);
    save(&notice, QStringLiteral("drive_notice"));

    OldAppInstallPreviousVersionScreen previous;
    save(&previous, QStringLiteral("previous_version"));
}

TEST_P(MigrationGallery, PhoneCodeAndProgressPages)
{
    // A path that does not exist is enough for the phone and code pages. The progress runs below
    // switch to a real file.
    MigrationRouteParameters p;
    p.filePath = QStringLiteral("/nonexistent/old.db");
    p.phoneNumber = QStringLiteral("09121234567");
    OldAppDataMigrationPhoneScreen phone(p);
    // This polls, with QTest's default timeout, until the phone screen reports its summary card.
    // Only then is the shot taken.
    QTRY_VERIFY(phone.summaryCard() != nullptr);
    save(&phone, QStringLiteral("phone"));
    // The number field stays left to right even when the page reads right to left.
    EXPECT_EQ(phone.numberField()->layoutDirection(), Qt::LeftToRight); // digits read left to right

    OldAppDataMigrationOtpScreen otp(p);
    save(&otp, QStringLiteral("code"));
    // The boxes stand left to right in either language.
    EXPECT_LT(otp.codeField()->box(0)->mapToGlobal(QPoint()).x(), otp.codeField()->box(4)->mapToGlobal(QPoint()).x());

    // Running, failed with a support id, and finished with skipped tables: real runs against the
    // fake backend over a mounted workspace.
    QTemporaryDir ws;
    // The workspace lives in the temporary folder. Publishing its database lets the migration runs
    // below find it.
    const QString folder = ws.filePath(QStringLiteral("workspaces/ws1"));
    auto db = AppDatabase::forWorkspaceFolder(folder);
    AppDatabase::publish(db, folder);
    test::FakeBackend backend;
    // `FakeMigration` answers the migration calls on the fake backend. Asking for a pin and then
    // verifying `fake.code` gives the auth token that the three progress controllers below use.
    ASSERT_TRUE(backend.start());
    test::FakeMigration fake(backend);
    MigrationApiService api(backend.baseUrl());
    test::awaitResult(api.generatePin(p.phoneNumber));
    p.authToken = test::awaitResult(api.verifyPin(p.phoneNumber, fake.code));
    p.filePath = ws.filePath(QStringLiteral("old.db"));
    QFile file(p.filePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This gives the old file the 16-byte header of an SQLite database, with a trailing NUL.
    file.write(QByteArray("SQLite format 3\0", 16));
    file.close();
    // Each controller gets a factory that builds services against the fake backend, and a screen
    // is built around it. The factory captures `backend` by reference. The three screens are
    // declared after `backend`, so they are destroyed first and the reference stays valid for
    // their whole life.
    const auto screenFor = [&](OldAppDataMigrationProgressController *c) {
        c->setServiceFactory([&] { return std::make_unique<MigrationApiService>(backend.baseUrl()); });
        return std::make_unique<OldAppDataMigrationProgressScreen>(c);
    };
    // This controller is never started, so the shot shows the page before any run.
    auto running = screenFor(new OldAppDataMigrationProgressController(p));
    save(running.get(), QStringLiteral("progress_running"));

    auto *failedRun = new OldAppDataMigrationProgressController(p);
    auto failed = screenFor(failedRun);
    // `failNext` makes the next call to the migrate path fail with this code and a `migrationId`
    // field. The failed page must then show its support line.
    fake.failNext(MigrationApiService::migratePath, -431, QString(), {{"migrationId", "m-2041"}});
    // The run is awaited to its end, so the controller is in a final state before the shot.
    test::awaitResult(failedRun->_startMigration());
    ASSERT_TRUE(failedRun->isFailed());
    save(failed.get(), QStringLiteral("progress_failed"));
    EXPECT_TRUE(failed->supportLine()->isVisible());

    auto *doneRun = new OldAppDataMigrationProgressController(p);
    auto done = screenFor(doneRun);
    // Two skipped tables are reported, so the summary must be the text for a count of 2.
    fake.skipped = {{{"table", "T_Media"}, {"count", 3}, {"reason", "missing"}}, {{"table", "T_X"}, {"count", 1}, {"reason", "r"}}};
    test::awaitResult(doneRun->_startMigration());
    ASSERT_TRUE(doneRun->isSuccess());
    save(done.get(), QStringLiteral("progress_done"));
    // The expected text comes from the current localization, so the check holds in every language.
    EXPECT_EQ(done->skippedLine()->text(), S::current().oldAppDataMigrationSkippedSummary(2));

    // The database is unpublished before it is closed. The secrets are unloaded so none stay
    // loaded for the next test.
    AppDatabase::unpublish();
    db->close();
    SecretStore::shared().unload();
}

TEST_P(MigrationGallery, DriveBackupsPage)
{
    // A second fake backend answers the authorization, token and Drive API calls. Two backup files
    // of different sizes are added, so the page should list exactly two rows.
    test::FakeBackend google;
    ASSERT_TRUE(google.start());
    test::FakeGoogleDrive drive(google);
    drive.addFile({QStringLiteral("a"), QStringLiteral("korvel-2024-03-20.kvb"), QStringLiteral("2024-03-20T10:00:00.000Z"),
                   QByteArray(2'048'000, 'x'), true});
    drive.addFile({QStringLiteral("b"), QStringLiteral("korvel-2023-11-02.kvb"), QStringLiteral("2023-11-02T08:30:00.000Z"),
                   QByteArray(1999, 'x'), true});
    // The config points every Drive URL at the fake backend, with the fake's client id.
    GoogleDriveConfig c;
    c.clientId = drive.clientId;
    c.authorizationUrl = QUrl(google.baseUrl() + "/o/oauth2/v2/auth");
    c.tokenUrl = QUrl(google.baseUrl() + "/token");
    c.apiBaseUrl = QUrl(google.baseUrl());
    auto &handler = BackupHandler::instance();
    handler.setConfigForTests(c);
    // The handler is a singleton, so its state is reset before use and reset again at the end of
    // the test.
    handler.resetForTests();
    // Instead of opening a browser, the handler passes the authorization URL to the fake. The fake
    // then completes the sign-in.
    handler.setBrowserOpener([&](const QUrl &url) { return drive.followAuthorization(url); });
    {
        // The screen lives in an inner scope, so it is destroyed before the handler's opener and
        // config are cleared.
        OldAppGoogleDriveMigrationScreen screen;
        // This waits up to 15 seconds for the sign-in and the listing to finish before the rows
        // are counted.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isLoading(), 15000);
        ASSERT_EQ(screen.rows().size(), 2);
        save(&screen, QStringLiteral("drive_backups"));
    }
    // The empty opener and `std::nullopt` config restore the handler for later tests.
    handler.setBrowserOpener({});
    handler.setConfigForTests(std::nullopt);
    handler.resetForTests();
    SecretStore::shared().unload();
}

// One instance of the suite runs per look from `allLooks()`, and `lookName` names each instance.
INSTANTIATE_TEST_SUITE_P(Looks, MigrationGallery, test::allLooks(), lookName);
