// The migration as a user goes through it against the fake backend: entry, method, the older
// data picked on this computer, phone, code, progress and done; then the team's migrated groups
// wait in the sync store and the old settings are applied. Also each page's refusals.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "account/preferences_payment_store.h"
#include "account/secret_store.h"
#include "core/database/database_fixture.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "import_export/import_export_screen.h"
#include "migration/api/migration_api_service.h"
#include "migration/view/migration_widgets.h"
#include "migration/utils/legacy_migration_files.h"
#include "migration/view/old_app_data_migration_google_drive_warning_dialog.h"
#include "migration/view/old_app_data_migration_method_screen.h"
#include "migration/view/old_app_google_drive_migration_screen.h"
#include "backup/backup_handler.h"
#include "support/fake_google_drive.h"
#include "migration/view/old_app_data_migration_otp_screen.h"
#include "migration/view/old_app_data_migration_phone_screen.h"
#include "migration/view/old_app_data_migration_progress_screen.h"
#include "migration/view/old_app_data_migration_screen.h"
#include "platform/file_selector_channel.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "settings/app_lock_secrets.h"
#include "support/fake_backend.h"
#include "support/await_result.h"
#include "support/fake_migration.h"
#include "support/temp_home.h"

using namespace korvel;
using korvel::test::FakeBackend;
using korvel::test::FakeMigration;

namespace {

// Replaces the system file dialog. Every call counts in asked and returns answer, where an empty
// answer acts as a cancelled dialog.
class FakeFileSelector : public platform::FileSelectorChannel {
public:
    std::optional<QString> answer;
    int asked = 0;
    std::optional<QString> openFile(const QString &, const QList<platform::FileTypeFilter> &, const QString &) override
    {
        ++asked;
        return answer;
    }
};

// Builds a database in the older app's table layout. It holds two check groups with three checks
// (two in the first, one in the second) and one invoice group with one invoice, which the pages
// show as 2, 3, 1 and 1. The sqlite return codes are not checked, and the path is returned for
// chaining.
QString legacyDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE T_Checks(id INTEGER PRIMARY KEY, title TEXT);"
                 "CREATE TABLE T_Checks_Details(id INTEGER PRIMARY KEY, group_id INTEGER);"
                 "CREATE TABLE T_Invoices(id INTEGER PRIMARY KEY, title TEXT);"
                 "CREATE TABLE T_Invoices_Details(id INTEGER PRIMARY KEY, group_id INTEGER);"
                 "INSERT INTO T_Checks(title) VALUES ('Spring'),('Summer');"
                 "INSERT INTO T_Checks_Details(group_id) VALUES (1),(1),(2);"
                 "INSERT INTO T_Invoices(title) VALUES ('Shop');"
                 "INSERT INTO T_Invoices_Details(group_id) VALUES (1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// A backup of the older app: its database, pictures and settings in one archive.
QString legacyBackup(const QTemporaryDir &dir)
{
    const QString db = legacyDatabase(dir.filePath(QStringLiteral("Data.sqlite3")));
    const QString settings = dir.filePath(QStringLiteral("settings.xml"));
    QFile s(settings);
    s.open(QIODevice::WriteOnly);
    // The settings carry an interest of 0.025, round-down rounding and a PIN. After migration they
    // are checked as a default interest of 2.5, RoundType::down and a stored PIN.
    s.write("<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
            "    <string name=\"INTEREST_PERCENT\">0.025</string>\n"
            "    <string name=\"RAS_ROUND_TYPE\">ROUND_DOWN</string>\n"
            "    <string name=\"APP_PIN\">1357</string>\n</map>\n");
    s.close();
    const QString path = dir.filePath(QStringLiteral("backup.kvb"));
    int err = 0;
    // libzip reads the added sources only in zip_close, so the database file, the settings file
    // and the literal buffer must exist until then.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    zip_file_add(z, "backup/Data.sqlite3", zip_source_file(z, QFile::encodeName(db).constData(), 0, -1), 0);
    zip_file_add(z, "backup/images.zip", zip_source_buffer(z, "PK\x05\x06", 4, 0), 0);
    zip_file_add(z, "prefs/settings.xml", zip_source_file(z, QFile::encodeName(settings).constData(), 0, -1), 0);
    zip_close(z);
    return path;
}

// Returns the text of the newest visible toast over context, or an empty string when none is
// shown, so comparisons fail cleanly instead of reading an empty list.
QString lastToast(QWidget *context)
{
    const auto toasts = KorvelToast::visibleToasts(context);
    return toasts.isEmpty() ? QString() : toasts.back()->text();
}

class MigrationFlowTest : public test::DatabaseTest {
protected:
    // Order matters here. The fake backend must be listening before its URL is stored as the
    // production base URL, and reloadFromPreferences makes the global settings pick that URL up.
    // The file selector and navigator are static hooks pointed at this fixture's members.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(backend.start());
        SecretStore::shared().unload();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelPreference::store().setString("backendBaseUrl.production", backend.baseUrl());
        KorvelGlobal::instance()->reloadFromPreferences();
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        OldAppDataMigrationMethodScreen::setFileSelector(&selector);
        AppNavigator::setRoot(&nav);
        stack.resize(1100, 800);
        stack.show();
    }
    // The static hooks are cleared before the members they point to are destroyed, so no later
    // test reaches the old selector or navigator.
    void TearDown() override
    {
        AppNavigator::setRoot(nullptr);
        OldAppDataMigrationMethodScreen::setFileSelector(nullptr);
        SecretStore::shared().unload();
        DatabaseTest::TearDown();
    }
    // Returns the widget of type T inside the navigator's top page, or null when there is no page
    // or it holds no such widget.
    template <typename T>
    T *page()
    {
        QWidget *top = nav.currentPage();
        return top ? top->findChild<T *>() : nullptr;
    }
    // Opens the phone page directly with a file path, without going through the method page.
    OldAppDataMigrationPhoneScreen *openPhone(const QString &file)
    {
        QVariantMap p;
        p.insert(QStringLiteral("filePath"), file);
        MigrationRoutes::push(MigrationRoutes::phone, p);
        return page<OldAppDataMigrationPhoneScreen>();
    }
    // Opens the code page with a fixed number and a fresh legacy database, as if the phone page
    // had just been passed. No code has been requested yet.
    OldAppDataMigrationOtpScreen *openOtp()
    {
        QVariantMap p;
        p.insert(QStringLiteral("phoneNumber"), QStringLiteral("09121234567"));
        p.insert(QStringLiteral("filePath"), legacyDatabase(dir.filePath(QStringLiteral("otp.db"))));
        MigrationRoutes::push(MigrationRoutes::otp, p);
        return page<OldAppDataMigrationOtpScreen>();
    }

    // Members are built in this order and destroyed in reverse. fake needs backend and nav needs
    // stack, so each stays declared after what it uses.
    test::TempHome home;
    QTemporaryDir dir;
    FakeBackend backend;
    FakeMigration fake{backend};
    FakeFileSelector selector;
    QStackedWidget stack;
    AppNavigator nav{&stack};
};

} // namespace

TEST_F(MigrationFlowTest, AUserMigratesABackupFromThisComputerAndTheTeamDataWaitsForSync)
{
    // The import/export page leads to the entry page.
    ImportExportScreen importExport;
    // The tile pushes the entry route through the navigator set as root in SetUp.
    importExport.migrationTile()->click();
    ASSERT_EQ(nav.currentName(), MigrationRoutes::entry);
    auto *entry = page<OldAppDataMigrationScreen>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->section()->dividerCount(), 2);
    entry->chooseMethodButton()->click();
    ASSERT_EQ(nav.currentName(), MigrationRoutes::method);

    // The selector's answer is the file the device card receives as chosen.
    selector.answer = legacyBackup(dir);
    page<OldAppDataMigrationMethodScreen>()->deviceCard()->click();
    ASSERT_EQ(nav.currentName(), MigrationRoutes::phone);
    auto *phone = page<OldAppDataMigrationPhoneScreen>();
    // The summary is read from the file asynchronously, so the test waits for the card to appear.
    QTRY_VERIFY(phone->summaryCard() != nullptr);
    // These counts match the rows legacyDatabase wrote into the backup.
    EXPECT_EQ(phone->summaryCard()->rows(),
              (QList<QPair<QString, QString>>{{"Cheque groups", "2"}, {"Cheques", "3"}, {"Invoice groups", "1"}, {"Invoices", "1"}}));
    EXPECT_EQ(phone->title(), S::current().oldAppDataMigrationOptionDeviceTitle());

    QTest::keyClicks(phone->numberField()->lineEdit(), QStringLiteral("09121234567"));
    phone->submitButton()->click();
    QTRY_COMPARE(nav.currentName(), MigrationRoutes::otp);
    // Exactly one code request is sent, for the typed number.
    EXPECT_EQ(fake.smsRequests, QStringList{QStringLiteral("09121234567")});

    // The resend countdown starts at 60 s as soon as the code page opens.
    auto *otp = page<OldAppDataMigrationOtpScreen>();
    EXPECT_EQ(otp->resendButton()->label(), QStringLiteral("Resend code (60s)"));
    for (int i = 0; i < 5; ++i) // the fifth digit verifies without Confirm
        QTest::keyClicks(otp->codeField()->box(i), fake.code.mid(i, 1));
    QTRY_COMPARE(nav.currentName(), MigrationRoutes::progress);

    auto *progress = page<OldAppDataMigrationProgressScreen>();
    // The upload and migration run asynchronously against the fake backend, hence the 15 s limit.
    // The bar counts 1000 as full.
    QTRY_VERIFY_WITH_TIMEOUT(progress->controller()->isSuccess(), 15000);
    EXPECT_EQ(progress->headline()->text(), S::current().oldAppDataMigrationProgressHeadlineSuccess());
    EXPECT_EQ(progress->bar()->value(), 1000);
    EXPECT_FALSE(progress->retryButton()->isVisible());

    // What went up: the database, the pictures and the filtered settings of the backup.
    ASSERT_EQ(fake.uploads.size(), 1u);
    // Only the names after the first nine parts of the upload are compared. They must be the three
    // parts taken from the backup.
    EXPECT_EQ(fake.uploads[0].names().mid(9), (QStringList{"database", "images", "preferences"}));
    // The team's store holds the migrated groups for its sync; the account knows the team.
    const auto &team = fake.teamTables.at(fake.licenseId);
    EXPECT_EQ(team.at(QStringLiteral("CheckGroups")).size(), 2u);
    EXPECT_EQ(team.at(QStringLiteral("InvoiceGroups")).size(), 1u);
    const auto store = test::awaitResult(PreferencesPaymentStore::create());
    EXPECT_EQ(store->_getString(QStringLiteral("teamId")), fake.licenseId);
    // The fake issues session tokens built from the phone number, and the payment store must keep
    // that token.
    EXPECT_EQ(store->authToken(), QStringLiteral("session-09121234567"));
    // The old settings are in force.
    EXPECT_DOUBLE_EQ(KorvelGlobal::instance()->defaultInterest(), 2.5);
    EXPECT_EQ(KorvelGlobal::instance()->defaultRoundType(), RoundType::down);
    EXPECT_TRUE(AppLockSecrets::hasPin());
    EXPECT_TRUE(Korveltems().oldAppDataMigrationDone());

    // After success, back is no longer held and pops to the code page, unlike the refusal during
    // an upload in a later test.
    progress->onBack(); // done: the page may be left
    EXPECT_EQ(nav.currentName(), MigrationRoutes::otp);
}

TEST_F(MigrationFlowTest, TheDeviceOptionChecksTheFileItIsGiven)
{
    MigrationRoutes::push(MigrationRoutes::method);
    auto *method = page<OldAppDataMigrationMethodScreen>();
    selector.answer.reset(); // cancelled: nothing happens
    method->_useDeviceFile();
    EXPECT_EQ(nav.currentName(), MigrationRoutes::method);

    selector.answer = dir.filePath(QStringLiteral("gone.db"));
    method->_useDeviceFile();
    // A path that does not exist gives the not-found toast.
    EXPECT_EQ(lastToast(method), S::current().oldAppDataMigrationDeviceFileNotFound());

    const QString big = legacyDatabase(dir.filePath(QStringLiteral("big.db")));
    QFile f(big);
    // resize grows the file past the limit. One byte over is refused with the too-large toast and
    // no navigation.
    ASSERT_TRUE(f.resize(LegacyMigrationFiles::maxDatabaseBytes + 1));
    selector.answer = big;
    method->_useDeviceFile();
    EXPECT_EQ(nav.currentName(), MigrationRoutes::method);
    EXPECT_EQ(lastToast(method), S::current().oldAppDataMigrationFileTooLarge());

    ASSERT_TRUE(f.resize(LegacyMigrationFiles::maxDatabaseBytes)); // exactly 20 MiB is accepted
    method->_useDeviceFile();
    EXPECT_EQ(nav.currentName(), MigrationRoutes::phone);
    // Goes back to the method page for the archive case.
    nav.pop();

    // A backup archive may be larger with its pictures; its database entry is what is limited.
    const QString archive = dir.filePath(QStringLiteral("big.kvb"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The pictures entry alone exceeds the database limit.
    const QByteArray pictures(LegacyMigrationFiles::maxDatabaseBytes + 1024, 'p');
    zip_source_t *src = zip_source_buffer(z, pictures.constData(), zip_uint64_t(pictures.size()), 0);
    zip_file_add(z, "images.zip", src, 0);
    // Entry 0 is the pictures entry. Storing it uncompressed keeps the repeated bytes from
    // shrinking, so the archive on disk really exceeds the limit, as ASSERT_GT confirms. The
    // buffer outlives zip_close, which reads it.
    zip_set_file_compression(z, 0, ZIP_CM_STORE, 0);
    zip_file_add(z, "data.db", zip_source_file(z, QFile::encodeName(legacyDatabase(dir.filePath(QStringLiteral("in.db")))).constData(), 0, -1), 0);
    ASSERT_EQ(zip_close(z), 0);
    ASSERT_GT(QFileInfo(archive).size(), LegacyMigrationFiles::maxDatabaseBytes);
    selector.answer = archive;
    method->_useDeviceFile();
    // Accepted, since only the database entry's size is limited.
    EXPECT_EQ(nav.currentName(), MigrationRoutes::phone);
}

TEST_F(MigrationFlowTest, TheDriveNoticeCancelsBackToTheMethodPage)
{
    MigrationRoutes::push(MigrationRoutes::method);
    auto *method = page<OldAppDataMigrationMethodScreen>();
    // The Drive card first opens a warning as a modal route, and processEvents lets it open before
    // it is looked up.
    method->googleDriveCard()->click();
    QApplication::processEvents();
    auto routes = ModalRoute::openRoutes(method);
    ASSERT_EQ(routes.size(), 1);
    auto *dialog = qobject_cast<OldAppDataMigrationGoogleDriveWarningDialog *>(routes.back()->content());
    ASSERT_NE(dialog, nullptr);
    // Cancel closes the modal, waited for with QTRY, and leaves the navigator on the method page.
    dialog->buttons()->cancelButton()->click();
    QTRY_VERIFY(ModalRoute::openRoutes(method).isEmpty());
    EXPECT_EQ(nav.currentName(), MigrationRoutes::method);
}

TEST_F(MigrationFlowTest, ThePhonePageValidatesTheNumberAndShowsServerRefusals)
{
    struct Case {
        const char *number;
        QString error;
    };
    // Empty and blank input both count as missing. Nine digits without the leading 0 is an invalid
    // mobile. An accepted number gives no error, which value_or reads as an empty string.
    for (const Case &c : {Case{"", S::current().oldAppDataMigrationFieldRequired()},
                          Case{"   ", S::current().oldAppDataMigrationFieldRequired()},
                          Case{"912345678", S::current().invalidMobile()}, Case{"0912345678", QString()}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(OldAppDataMigrationPhoneScreen::validateNumber(QString::fromLatin1(c.number)).value_or(QString()), c.error);
    }

    // A number stored in preferences prefills the field.
    KorvelPreference::store().setString(Korveltems::_getFieldName(QStringLiteral("userPhoneNumber")), "09120000001");
    // The file does not exist, so the summary card shows only its heading, yet the number can
    // still be sent.
    auto *phone = openPhone(dir.filePath(QStringLiteral("unreadable.db")));
    EXPECT_EQ(phone->numberField()->text(), QStringLiteral("09120000001"));
    QTRY_VERIFY(phone->summaryCard() != nullptr);
    EXPECT_TRUE(phone->summaryCard()->rows().isEmpty()); // heading alone, and the number can still be sent

    // The fake answers the next code request with this failure code. The page must show it as the
    // invalid-mobile toast and stay on the phone page.
    fake.failNext(MigrationApiService::generatePinPath, -416);
    phone->submitButton()->click();
    QTRY_COMPARE(lastToast(phone), S::current().oldAppDataMigrationErrorInvalidMobile());
    EXPECT_EQ(nav.currentName(), MigrationRoutes::phone);

    backend.neverAnswer(MigrationApiService::generatePinPath); // no answer: a transport failure
    // The timeout is cut to 300 ms so the network error comes quickly. It is a static setting, so
    // it is put back to its default for later tests.
    MigrationApiService::setJsonTimeoutMs(300);
    phone->submitButton()->click();
    QTRY_COMPARE(lastToast(phone), S::current().oldAppDataMigrationErrorNetwork());
    MigrationApiService::setJsonTimeoutMs(MigrationApiService::defaultJsonTimeoutMs);
}

TEST_F(MigrationFlowTest, TheCodePageCountsDownBeforeResendAndRefusesShortOrRejectedCodes)
{
    auto *otp = openOtp();
    ASSERT_NE(otp, nullptr);
    EXPECT_TRUE(fake.smsRequests.isEmpty()); // no code is requested on opening
    EXPECT_EQ(otp->remaining(), 60);
    // 59 ticks take the countdown from 60 to 1. While it runs, resend sends nothing.
    for (int i = 0; i < 59; ++i)
        otp->_tick();
    EXPECT_EQ(otp->resendButton()->label(), QStringLiteral("Resend code (1s)"));
    otp->resendButton()->click();
    EXPECT_TRUE(fake.smsRequests.isEmpty());
    // The 60th tick reaches zero, stops the timer and turns the label into the plain resend text.
    otp->_tick();
    EXPECT_FALSE(otp->timer()->isActive());
    EXPECT_EQ(otp->resendButton()->label(), S::current().oldAppDataMigrationOtpResend());

    // The next code request fails with this code, which the page shows as the rate-limited toast.
    fake.failNext(MigrationApiService::generatePinPath, -432);
    otp->resendButton()->click();
    QTRY_COMPARE(lastToast(otp), S::current().oldAppDataMigrationErrorRateLimited());
    EXPECT_EQ(otp->remaining(), 0); // a failed resend leaves the button enabled
    otp->resendButton()->click();
    // A successful resend records one request and only then restarts the countdown at 60.
    QTRY_COMPARE(fake.smsRequests.size(), 1);
    QTRY_COMPARE(otp->remaining(), 60);

    // Four digits are refused on the page itself, with the required message under the field.
    otp->codeField()->setText(QStringLiteral("1234"));
    otp->confirmButton()->click();
    EXPECT_TRUE(otp->errorLine()->isVisible());
    EXPECT_EQ(otp->errorLine()->text(), S::current().oldAppDataMigrationFieldRequired());

    // A full-length wrong code reaches the backend and is refused with the verification-failed
    // toast, and the page stays.
    otp->codeField()->setText(QStringLiteral("99999"));
    otp->confirmButton()->click();
    QTRY_COMPARE(lastToast(otp), S::current().oldAppDataMigrationErrorVerificationFailed());
    EXPECT_EQ(nav.currentName(), MigrationRoutes::otp);

    // The right code now verifies without a token being returned, which the page reports as an
    // unknown error instead of going on.
    fake.verifyWithoutToken = true;
    otp->codeField()->setText(fake.code);
    otp->confirmButton()->click();
    QTRY_COMPARE(lastToast(otp), S::current().unknownErrorOccurred());
}

TEST_F(MigrationFlowTest, TheProgressPageHoldsTheUserOnlyWhileUploadingAndOffersRetry)
{
    // A code is requested and verified through the API directly, giving a valid auth token without
    // the phone and code pages.
    MigrationApiService api;
    test::awaitResult(api.generatePin(QStringLiteral("0912")));
    QVariantMap p;
    p.insert(QStringLiteral("filePath"), legacyDatabase(dir.filePath(QStringLiteral("p.db"))));
    p.insert(QStringLiteral("phoneNumber"), QStringLiteral("0912"));
    p.insert(QStringLiteral("authToken"), test::awaitResult(api.verifyPin(QStringLiteral("0912"), fake.code)));

    // With a 500 ms stall limit and no answer from the migrate endpoint, the upload stalls and
    // fails quickly.
    MigrationApiService::setUploadStallTimeoutMs(500);
    backend.neverAnswer(MigrationApiService::migratePath);
    MigrationRoutes::push(MigrationRoutes::progress, p);
    auto *progress = page<OldAppDataMigrationProgressScreen>();
    ASSERT_NE(progress, nullptr);
    // During the upload, back is refused with a warning toast and the page stays.
    progress->onBack();
    EXPECT_EQ(lastToast(progress), S::current().oldAppDataMigrationProgressBackWarning());
    EXPECT_EQ(nav.currentName(), MigrationRoutes::progress);
    // The stalled upload ends in a failure with Retry and the way back.
    QTRY_VERIFY_WITH_TIMEOUT(progress->controller()->isFailed(), 10000);
    // The stall limit is static, so it is restored to five minutes, 5 × 60 × 1000 = 300,000 ms.
    MigrationApiService::setUploadStallTimeoutMs(5 * 60 * 1000);
    EXPECT_TRUE(progress->retryButton()->isVisible());
    EXPECT_EQ(progress->headline()->text(), S::current().oldAppDataMigrationProgressHeadlineError());

    // An expired verification replaces the page by the code page for the same number.
    backend.clearSwitches();
    fake.failNext(MigrationApiService::migratePath, -136);
    // replace puts a new progress page in place of the failed one, and that page starts the upload
    // again.
    MigrationRoutes::replace(MigrationRoutes::progress, p);
    QTRY_COMPARE(nav.currentName(), MigrationRoutes::otp);
    auto *otp = page<OldAppDataMigrationOtpScreen>();
    ASSERT_NE(otp, nullptr);
    // The code page starts a full 60 s countdown.
    EXPECT_EQ(otp->remaining(), 60);
}

namespace {

// The Drive pages against a fake Google: the browser double follows the sign-in to the listener.
class DriveFlowTest : public MigrationFlowTest {
protected:
    // A second FakeBackend plays Google, and the authorization, token and API addresses point at
    // it before the handler is reset. The browser opener counts each sign-in and follows the
    // authorization URL through the fake, so sign-in finishes without a browser.
    void SetUp() override
    {
        MigrationFlowTest::SetUp();
        ASSERT_TRUE(google.start());
        GoogleDriveConfig c;
        c.clientId = drive.clientId;
        c.authorizationUrl = QUrl(google.baseUrl() + "/o/oauth2/v2/auth");
        c.tokenUrl = QUrl(google.baseUrl() + "/token");
        c.apiBaseUrl = QUrl(google.baseUrl());
        BackupHandler::instance().setConfigForTests(c);
        BackupHandler::instance().resetForTests();
        BackupHandler::instance().setBrowserOpener([this](const QUrl &url) {
            ++browserOpened;
            return drive.followAuthorization(url);
        });
    }
    // BackupHandler is a singleton that outlives the fixture, and its opener captures this, so the
    // opener, config and state are cleared before the members go.
    void TearDown() override
    {
        BackupHandler::instance().setBrowserOpener({});
        BackupHandler::instance().setConfigForTests(std::nullopt);
        BackupHandler::instance().resetForTests();
        MigrationFlowTest::TearDown();
    }
    // google is declared before drive, which is built on it.
    FakeBackend google;
    test::FakeGoogleDrive drive{google};
    int browserOpened = 0;
};

} // namespace

TEST_F(DriveFlowTest, TheNoticeLeadsToTheDriveBackupsAndAChosenBackupToThePhonePage)
{
    QTemporaryDir src;
    QFile backup(legacyBackup(src));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // The four files are the backup built above, a 2,048,000-byte filler file with an archive
    // name, a text file and a file with no name.
    drive.addFile({QStringLiteral("a"), QStringLiteral("x.kvb"), QStringLiteral("2024-03-20T10:00:00.000Z"), backup.readAll(), true});
    drive.addFile({QStringLiteral("b"), QStringLiteral("backup.kvb.zip"), QStringLiteral("2024-03-19T10:00:00.000Z"), QByteArray(2'048'000, 'x'), true});
    drive.addFile({QStringLiteral("c"), QStringLiteral("notes.txt"), QStringLiteral("2024-03-18T10:00:00.000Z"), "n", true});
    drive.addFile({QStringLiteral("d"), std::nullopt, QStringLiteral("2024-03-17T10:00:00.000Z"), "n", true});

    MigrationRoutes::push(MigrationRoutes::method);
    auto *method = page<OldAppDataMigrationMethodScreen>();
    method->googleDriveCard()->click();
    QApplication::processEvents();
    auto *dialog = qobject_cast<OldAppDataMigrationGoogleDriveWarningDialog *>(ModalRoute::openRoutes(method).back()->content());
    ASSERT_NE(dialog, nullptr);
    dialog->buttons()->submitButton()->click();
    QTRY_COMPARE(nav.currentName(), MigrationRoutes::googleDrive);

    auto *screen = page<OldAppGoogleDriveMigrationScreen>();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000);
    ASSERT_FALSE(screen->hasError());
    // Exactly one browser sign-in took place for the first listing.
    EXPECT_EQ(browserOpened, 1);
    EXPECT_EQ(screen->email(), QStringLiteral("old.user@example.com"));
    // Only the two archive names are listed, and the text file and the nameless one are left out.
    ASSERT_EQ(screen->rows().size(), 2); // x.kvb and backup.kvb.zip
    // Sizes arrive as decimal strings of bytes. The expected texts fit division by 1000 with the
    // remainder dropped: 2,048,000 gives 2048 KB and 1999 gives 1 KB. No size gives no text.
    EXPECT_EQ(OldAppGoogleDriveMigrationScreen::sizeText(QStringLiteral("2048000")), QStringLiteral("2048 KB"));
    EXPECT_EQ(OldAppGoogleDriveMigrationScreen::sizeText(QStringLiteral("1999")), QStringLiteral("1 KB"));
    EXPECT_FALSE(OldAppGoogleDriveMigrationScreen::sizeText(std::nullopt));

    // The first row is the real backup. Picking it opens the phone page with the Drive title, and
    // its summary has the four count rows.
    static_cast<QAbstractButton *>(screen->rows().at(0))->click(); // x.kvb
    QTRY_COMPARE_WITH_TIMEOUT(nav.currentName(), MigrationRoutes::phone, 15000);
    auto *phone = page<OldAppDataMigrationPhoneScreen>();
    EXPECT_EQ(phone->title(), S::current().oldAppDataMigrationOptionGoogleDriveTitle());
    QTRY_VERIFY(phone->summaryCard() != nullptr);
    EXPECT_EQ(phone->summaryCard()->rows().size(), 4);
}

TEST_F(DriveFlowTest, SigningOutForgetsTheAccountAndSignsInAgainInTheBrowser)
{
    MigrationRoutes::push(MigrationRoutes::googleDrive);
    auto *screen = page<OldAppGoogleDriveMigrationScreen>();
    // No files are added here, so the listing is empty once loading ends.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000);
    ASSERT_NE(screen->logoutButton(), nullptr);
    EXPECT_TRUE(screen->rows().isEmpty());
    // Signing out shows a toast and starts a new sign-in, so the opener runs a second time.
    static_cast<QAbstractButton *>(screen->logoutButton())->click();
    QTRY_COMPARE(lastToast(screen), S::current().oldAppDataMigrationGoogleDriveSignedOut());
    QTRY_COMPARE_WITH_TIMEOUT(browserOpened, 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000);
    // The email from the new sign-in is saved in preferences.
    EXPECT_FALSE(Korveltems().userEmail().isEmpty());
}
