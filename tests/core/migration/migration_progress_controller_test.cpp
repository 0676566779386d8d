// The run behind the progress page against the fake backend: progress steps, success taking over
// tokens, team and settings, each failure path, and the retry cool-down.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

#include "account/preferences_payment_store.h"
#include "account/secret_store.h"
#include "core/database/database_fixture.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "migration/api/migration_api_service.h"
#include "migration/controller/old_app_data_migration_progress_controller.h"
#include "migration/utils/legacy_migration_files.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "support/fake_backend.h"
#include "support/await_result.h"
#include "support/fake_datastore.h"
#include "support/fake_migration.h"
#include "support/sync_test_device.h"
#include "support/temp_home.h"

using namespace korvel;
using korvel::test::FakeBackend;
using korvel::test::FakeMigration;

namespace {

class ProgressControllerTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(backend.start());
        // The secret store is unloaded here and again in TearDown, so no secrets carry over
        // between tests.
        SecretStore::shared().unload();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // The URL is stored before reloadFromPreferences, so the MigrationApiService built below
        // without an argument reaches the fake backend.
        KorvelPreference::store().setString("backendBaseUrl.production", backend.baseUrl());
        KorvelGlobal::instance()->reloadFromPreferences();
        S::load(QStringLiteral("en"));
        phone = QStringLiteral("09121234567");
        MigrationApiService api;
        test::awaitResult(api.generatePin(phone));
        // fake.code is the code the fake accepts. The resulting token goes into every controller.
        token = test::awaitResult(api.verifyPin(phone, fake.code));
    }
    void TearDown() override
    {
        SecretStore::shared().unload();
        DatabaseTest::TearDown();
    }

    // Two cheque groups and one invoice group, with no detail tables. The success test expects
    // these rows on the team side.
    QString legacyDatabase()
    {
        const QString path = files.filePath(QStringLiteral("old.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE T_Checks(id INTEGER PRIMARY KEY, title TEXT);"
                     "CREATE TABLE T_Invoices(id INTEGER PRIMARY KEY, title TEXT);"
                     "INSERT INTO T_Checks(title) VALUES ('Spring'),('Summer');"
                     "INSERT INTO T_Invoices(title) VALUES ('Shop');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }
    // Overwrites settings.xml on each call.
    QString settingsFile(const QByteArray &xml)
    {
        const QString path = files.filePath(QStringLiteral("settings.xml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        return path;
    }
    // Fills in a database only when the caller gave none, and always uses the fixture's phone and
    // token. The clock returns `now`, so a test moves time just by changing that field.
    std::unique_ptr<OldAppDataMigrationProgressController> controller(MigrationRouteParameters p = {})
    {
        if (p.filePath.isEmpty())
            p.filePath = legacyDatabase();
        p.phoneNumber = phone;
        p.authToken = token;
        auto c = std::make_unique<OldAppDataMigrationProgressController>(p);
        // The lambda captures `this`, so the controller must not outlive the fixture.
        c->setClock([this] { return now; });
        return c;
    }

    test::TempHome home;
    QTemporaryDir files;
    FakeBackend backend;
    FakeMigration fake{backend};
    QString phone, token;
    // Milliseconds. Tests add 5'000 or 10'000 to step past cool-downs.
    qint64 now = 1'000'000;
};

} // namespace

TEST_F(ProgressControllerTest, ASuccessfulRunTakesOverTokensTeamAndSettingsAndTheTeamIsSeeded)
{
    MigrationRouteParameters p;
    p.preferencesFilePath = settingsFile("<map><string name=\"INTEREST_PERCENT\">0.035</string>"
                                         "<string name=\"APP_PIN\">2468</string></map>");
    auto c = controller(p);
    std::vector<double> seen;
    // Every `changed` signal records the progress, so the step values can be checked afterwards.
    QObject::connect(c.get(), &OldAppDataMigrationProgressController::changed, [&] { seen.push_back(c->progress()); });
    QSignalSpy succeeded(c.get(), &OldAppDataMigrationProgressController::migrationSucceeded);
    // Awaited, so the whole run has finished when this returns; onInit is not used here.
    test::awaitResult(c->_startMigration());

    EXPECT_TRUE(c->isSuccess());
    EXPECT_FALSE(c->isFailed());
    EXPECT_DOUBLE_EQ(c->progress(), 1.0);
    EXPECT_EQ(c->statusText(), S::current().oldAppDataMigrationProgressStatusSuccess());
    ASSERT_GE(seen.size(), 3u);
    // Traced steps: the first report is 0.2, the upload reaches 0.8 when all bytes are sent, and
    // 0.9 comes just before the final 1.0.
    EXPECT_DOUBLE_EQ(seen.front(), 0.2);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double v) { return std::abs(v - 0.8) < 1e-9; })); // all bytes sent
    EXPECT_DOUBLE_EQ(seen[seen.size() - 2], 0.9);
    ASSERT_EQ(succeeded.count(), 1);
    // The success signal carries the license id as its first argument.
    EXPECT_EQ(succeeded.at(0).at(0).toString(), fake.licenseId);

    // The upload carried the database and the filtered settings.
    ASSERT_EQ(fake.uploads.size(), 1u);
    // The uploaded preferences part is the normalised file, not settings.xml as given.
    EXPECT_EQ(fake.uploads[0].part(QStringLiteral("preferences"))->fileName, QStringLiteral("legacy_prefs_filtered.xml"));
    // The clientId sent is the one held by the payment store.
    EXPECT_EQ(fake.uploads[0].part(QStringLiteral("clientId"))->body,
              test::awaitResult(PreferencesPaymentStore::create())->clientId().toUtf8());
    EXPECT_EQ(fake.uploads[0].part(QStringLiteral("databaseVersion"))->body, QByteArray("1"));

    // Tokens and team for the account; the team's store holds the migrated groups for its sync.
    const auto store = test::awaitResult(PreferencesPaymentStore::create());
    EXPECT_EQ(store->apiToken(), QStringLiteral("api-") + phone);
    EXPECT_EQ(store->authToken(), QStringLiteral("session-") + phone);
    EXPECT_EQ(store->_getString(QStringLiteral("teamId")), fake.licenseId);
    const auto &team = fake.teamTables.at(fake.licenseId);
    // The team's tables were seeded from the legacy rows: 2 check groups with Spring first, and 1
    // invoice group.
    ASSERT_EQ(team.at(QStringLiteral("CheckGroups")).size(), 2u);
    EXPECT_EQ(team.at(QStringLiteral("CheckGroups"))[0]["name"], "Spring");
    EXPECT_EQ(team.at(QStringLiteral("InvoiceGroups")).size(), 1u);

    // Settings applied, migration marked done, the private folder gone.
    const Korveltems k;
    // The settings file was applied: 0.035 became 3.5 and a PIN is set.
    EXPECT_DOUBLE_EQ(k.defaultInterest(), 3.5);
    EXPECT_FALSE(k.fourDigitPassword().isEmpty());
    EXPECT_TRUE(k.oldAppDataMigrationDone());
    EXPECT_FALSE(QFile::exists(LegacyMigrationFiles::folderPath()));
}

TEST_F(ProgressControllerTest, WithoutASettingsFileNoneIsUploadedOrApplied)
{
    auto c = controller();
    test::awaitResult(c->_startMigration());
    ASSERT_TRUE(c->isSuccess());
    // With neither optional file given, no preferences or images part is sent. The fake reported
    // no skipped tables.
    EXPECT_FALSE(fake.uploads[0].part(QStringLiteral("preferences")));
    EXPECT_FALSE(fake.uploads[0].part(QStringLiteral("images")));
    EXPECT_TRUE(c->skipped().isEmpty());
}

TEST_F(ProgressControllerTest, ARollbackFailureKeepsTheSupportIdUntilRetry)
{
    // The next upload fails with rollbackFailed and migrationId m1. The skipped tables are
    // reported on the later success.
    fake.failNext(MigrationApiService::migratePath, -431, QString(), {{"migrationId", "m1"}}, 500);
    fake.skipped = {{{"table", "T_Media"}, {"count", 3}, {"reason", "missing"}}, {{"table", "T_X"}, {"count", 1}, {"reason", "r"}}};
    auto c = controller();
    test::awaitResult(c->_startMigration());
    EXPECT_TRUE(c->isFailed());
    EXPECT_EQ(c->migrationId(), QStringLiteral("m1"));
    EXPECT_EQ(c->statusText(), S::current().oldAppDataMigrationErrorRollbackFailed());
    EXPECT_TRUE(c->canLeave());

    // After 10 s a retry is allowed. The support id is cleared at once and the run continues
    // asynchronously, hence the QTRY wait.
    now += 10'000;
    c->retry();
    EXPECT_FALSE(c->migrationId());
    QTRY_VERIFY_WITH_TIMEOUT(c->isSuccess(), 10000);
    EXPECT_EQ(c->skipped().size(), 2);
}

TEST_F(ProgressControllerTest, RetryIsRefusedWhileCoolingDown)
{
    auto c = controller();
    // Three runs each fail with -415: the first is started directly and the others by retry. A
    // retry 5 s after the last start is refused, while one at 10 s uploads.
    for (int run = 1; run <= 3; ++run) {
        fake.failNext(MigrationApiService::migratePath, -415);
        if (run == 1)
            test::awaitResult(c->_startMigration());
        else {
            now += 5'000;
            c->retry(); // 5 s after the start: nothing
            // No upload happened, so the count stays at the previous run's.
            EXPECT_EQ(fake.uploads.size(), size_t(run - 1));
            now += 5'000;
            c->retry();
            QTRY_COMPARE_WITH_TIMEOUT(fake.uploads.size(), size_t(run), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(c->isFailed(), 10000);
        }
        EXPECT_EQ(c->statusText(), S::current().oldAppDataMigrationErrorInProgress());
    }
    // Each -415 failure counted, giving 3.
    EXPECT_EQ(c->failureCount(), 3);
    // Measured from the last retry: 59 s is still refused, and at 60 s the retry runs and the fake
    // lets it succeed.
    now += 59'000; // after three failures: 60 s
    c->retry();
    EXPECT_TRUE(c->isFailed());
    now += 1'000;
    c->retry();
    QTRY_VERIFY_WITH_TIMEOUT(c->isSuccess(), 10000);
}

TEST_F(ProgressControllerTest, AnExpiredVerificationSendsTheUserBackToTheCodePage)
{
    // The upload fails with -136. An empty images file is created so that its path is handed back.
    fake.failNext(MigrationApiService::migratePath, -136);
    MigrationRouteParameters p;
    p.imagesFilePath = files.filePath(QStringLiteral("img.zip"));
    QFile(p.imagesFilePath.value()).open(QIODevice::WriteOnly);
    auto c = controller(p);
    QSignalSpy expired(c.get(), &OldAppDataMigrationProgressController::verificationExpired);
    test::awaitResult(c->_startMigration());
    ASSERT_EQ(expired.count(), 1);
    // The returned map keeps the phone and the images path but not the auth token, so the code has
    // to be verified again.
    const QVariantMap back = expired.at(0).at(0).toMap();
    EXPECT_EQ(back.value(QStringLiteral("phoneNumber")).toString(), phone);
    EXPECT_EQ(back.value(QStringLiteral("imagesFilePath")).toString(), p.imagesFilePath.value());
    EXPECT_FALSE(back.contains(QStringLiteral("authToken")));
    EXPECT_EQ(c->statusText(), S::current().oldAppDataMigrationErrorVerificationExpired());
}

TEST_F(ProgressControllerTest, OtherFailuresShowTheGenericTextAndDoNotCountTowardTheLongWait)
{
    MigrationRouteParameters p;
    // A missing database fails before any upload, shows the generic text and adds nothing to
    // failureCount.
    p.filePath = files.filePath(QStringLiteral("missing.db"));
    auto c = controller(p);
    test::awaitResult(c->_startMigration());
    EXPECT_TRUE(c->isFailed());
    EXPECT_EQ(c->statusText(), S::current().oldAppDataMigrationProgressStatusError());
    EXPECT_EQ(c->failureCount(), 0);

    // A settings file that cannot be read fails before the upload.
    MigrationRouteParameters q;
    // These bytes cannot be read as settings, so the run stops before any upload.
    q.preferencesFilePath = settingsFile(QByteArray("\xAC\xED\x00", 3));
    auto d = controller(q);
    test::awaitResult(d->_startMigration());
    EXPECT_TRUE(d->isFailed());
    EXPECT_EQ(fake.uploads.size(), 0u);
}

TEST_F(ProgressControllerTest, AStalledUploadEndsInAFailureTheUserCanLeave)
{
    // A stall limit of 300 ms. onInit starts the run without awaiting it, so the state can be
    // checked mid-upload.
    MigrationApiService::setUploadStallTimeoutMs(300);
    backend.neverAnswer(MigrationApiService::migratePath);
    auto c = controller();
    c->onInit();
    EXPECT_FALSE(c->canLeave()); // uploading
    QTRY_VERIFY_WITH_TIMEOUT(c->isFailed(), 10000);
    // Restored for later tests.
    MigrationApiService::setUploadStallTimeoutMs(5 * 60 * 1000);
    EXPECT_TRUE(c->canLeave());
    // The stall is shown with the network error text.
    EXPECT_EQ(c->statusText(), S::current().oldAppDataMigrationErrorNetwork());
}

TEST_F(ProgressControllerTest, TheMigratedGroupsArriveByTheTeamsSync)
{
    auto c = controller();
    test::awaitResult(c->_startMigration());
    ASSERT_TRUE(c->isSuccess());

    // The server's sync store holds what the migration seeded for the team.
    test::FakeDatastore server{backend};
    const auto store = test::awaitResult(PreferencesPaymentStore::create());
    const QString team = store->_getString(QStringLiteral("teamId")).value_or(QString());
    const QString apiToken = store->apiToken().value_or(QString());
    ASSERT_EQ(team, fake.licenseId);
    server.allowTeam(team, apiToken);
    for (const auto &[table, rows] : fake.teamTables.at(team))
        server.seedRows(team, table, rows);

    // A workspace of that team, with the account's token, receives them.
    test::SyncTestDevice device(backend.baseUrl(), team, apiToken);
    const DataSyncReport report = device.syncAll();
    ASSERT_TRUE(report.success()) << report.details().toStdString();
    QStringList names;
    for (const auto &row : fake.teamTables.at(team).at(QStringLiteral("CheckGroups")))
        if (const auto group = device.chequeGroup(QString::fromStdString(row["uuid"].get<std::string>())))
            names << group->name;
    EXPECT_EQ(names, QStringList({"Spring", "Summer"}));
}
