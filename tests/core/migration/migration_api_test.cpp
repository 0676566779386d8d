// The migration's backend calls against the fake backend: the code request and check, the
// multipart upload, and how every failure reaches the caller as a status and a message.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "generated/l10n.h"
#include "migration/api/migration_api_exception.h"
#include "migration/api/migration_api_service.h"
#include "preferences/korvel_preference.h"
#include "support/fake_backend.h"
#include "support/await_result.h"
#include "support/fake_migration.h"
#include "support/temp_home.h"

using namespace korvel;
using korvel::test::FakeBackend;
using korvel::test::FakeMigration;

namespace {

// Each test gets a started fake backend and a service built against its base URL. The key stored
// under backendApiKey.production is what the code request is expected to send as its api-key
// header.
class MigrationApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        service.emplace(backend.baseUrl());
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelPreference::store().setString("backendApiKey.production", "PRODKEY");
        S::load(QStringLiteral("en"));
    }

    // Runs a call and gives the exception it ended in (status 0 when it succeeded).
    template <typename Fn>
    MigrationApiException failureOf(Fn &&call)
    {
        // Only MigrationApiException is caught here. Any other exception escapes and fails the
        // test.
        try {
            test::awaitResult(call());
        } catch (const MigrationApiException &e) {
            return e;
        }
        return MigrationApiException(0, QStringLiteral("no failure"));
    }

    // The explicit length of 20 keeps the embedded NUL and the bytes after it, which a constructor
    // taking only a char pointer would stop at. The file is always named old.db, which is the
    // upload's expected file name.
    QString dbFile(const QByteArray &bytes = QByteArray("SQLite format 3\0rest", 20))
    {
        const QString path = dir.filePath(QStringLiteral("old.db"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    test::TempHome home;
    QTemporaryDir dir;
    FakeBackend backend;
    FakeMigration fake{backend};
    std::optional<MigrationApiService> service; // made in SetUp, once the backend has its port
};

} // namespace

TEST_F(MigrationApiTest, CodeRequestAndCheckGiveTheAuthToken)
{
    // The code request reaches the fake backend carrying the phone number, the stored key as the
    // api-key header, and appKey "korvel" in the JSON body.
    test::awaitResult(service->generatePin(QStringLiteral("09121234567")));
    EXPECT_EQ(fake.smsRequests, QStringList{QStringLiteral("09121234567")});
    const auto request = backend.requestsTo(MigrationApiService::generatePinPath).at(0);
    EXPECT_EQ(request.headers.value("api-key"), QByteArray("PRODKEY"));
    EXPECT_EQ(request.json()["appKey"], "korvel");

    // The fake accepts 12345 and gives its token for that phone. 11111 is refused with
    // invalidAuthToken.
    EXPECT_EQ(test::awaitResult(service->verifyPin(QStringLiteral("09121234567"), QStringLiteral("12345"))),
              FakeMigration::authTokenFor(QStringLiteral("09121234567")));
    const auto wrong = failureOf([&] { return service->verifyPin(QStringLiteral("09121234567"), QStringLiteral("11111")); });
    EXPECT_EQ(wrong.code(), MigrationErrorCode::invalidAuthToken);

    // With this flag the fake answers the check without a token. The service turns that into
    // status -1 with its own error text, and the user sees the generic unknown-error message.
    fake.verifyWithoutToken = true;
    const auto empty = failureOf([&] { return service->verifyPin(QStringLiteral("09121234567"), QStringLiteral("12345")); });
    EXPECT_EQ(empty.status(), -1);
    EXPECT_EQ(empty.error(), QStringLiteral("pin/verify succeeded but returned no authToken"));
    EXPECT_EQ(empty.localizedMessage(S::current()), S::current().unknownErrorOccurred());
}

TEST_F(MigrationApiTest, EveryErrorStatusGivesItsCodeAndMessage)
{
    const S &s = S::current();
    struct Case {
        int status;
        std::optional<MigrationErrorCode> code;
        QString message;
    };
    // Each status is set on the next code request, with the expected code and the text shown.
    // -429, -430 and -433 to -435 share one not-ready text, and -7 maps to no code.
    const std::vector<Case> cases = {
        {-415, MigrationErrorCode::migrationInProgress, s.oldAppDataMigrationErrorInProgress()},
        {-136, MigrationErrorCode::expiredAuthToken, s.oldAppDataMigrationErrorVerificationExpired()},
        {-313, MigrationErrorCode::invalidAuthToken, s.oldAppDataMigrationErrorVerificationFailed()},
        {-417, MigrationErrorCode::mobileTokenMismatch, s.oldAppDataMigrationErrorMobileMismatch()},
        {-416, MigrationErrorCode::invalidMobile, s.oldAppDataMigrationErrorInvalidMobile()},
        {-424, MigrationErrorCode::alreadyMigrated, s.oldAppDataMigrationErrorAlreadyMigrated()},
        {-425, MigrationErrorCode::dbFileInvalid, s.oldAppDataMigrationErrorInvalidBackupFile()},
        {-426, MigrationErrorCode::dbSchemaMismatch, s.oldAppDataMigrationErrorUnsupportedBackupVersion()},
        {-427, MigrationErrorCode::dbTooLarge, s.oldAppDataMigrationFileTooLarge()},
        {-429, MigrationErrorCode::datastoreCreateFailed, s.oldAppDataMigrationErrorServerNotReady()},
        {-430, MigrationErrorCode::dataTransferFailed, s.oldAppDataMigrationErrorServerNotReady()},
        {-431, MigrationErrorCode::rollbackFailed, s.oldAppDataMigrationErrorRollbackFailed()},
        {-432, MigrationErrorCode::rateLimitExceeded, s.oldAppDataMigrationErrorRateLimited()},
        {-433, MigrationErrorCode::notConfigured, s.oldAppDataMigrationErrorServerNotReady()},
        {-434, MigrationErrorCode::datastoreNotActive, s.oldAppDataMigrationErrorServerNotReady()},
        {-435, MigrationErrorCode::mediaNotAvailable, s.oldAppDataMigrationErrorServerNotReady()},
        {-436, MigrationErrorCode::prefsInvalid, s.oldAppDataMigrationErrorInvalidSettingsFile()},
        {-1, MigrationErrorCode::invalidApiKey, s.unknownErrorOccurred()},
        {-2, MigrationErrorCode::inputValidation, s.unknownErrorOccurred()},
        {-7, std::nullopt, s.unknownErrorOccurred()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // failNext affects only the next call to that path, so each iteration starts clean.
        fake.failNext(MigrationApiService::generatePinPath, c.status);
        const auto e = failureOf([&] { return service->generatePin(QStringLiteral("09120000000")); });
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.localizedMessage(s), c.message);
    }
    // Input validation and unknown statuses show the server's own text when it sent one.
    fake.failNext(MigrationApiService::generatePinPath, -2, QStringLiteral("Mobile is malformed"));
    EXPECT_EQ(failureOf([&] { return service->generatePin(QStringLiteral("x")); }).localizedMessage(s),
              QStringLiteral("Mobile is malformed"));
    // toString gives the qualified enum name.
    EXPECT_EQ(MigrationErrorCodes::toString(MigrationErrorCode::rollbackFailed), QStringLiteral("MigrationErrorCode.rollbackFailed"));
}

TEST_F(MigrationApiTest, TheAnswerCheckReadsStatusLeniently)
{
    // A body without status, a body that is not JSON and a top-level array are all treated as
    // success.
    EXPECT_NO_THROW(MigrationApiService::_throwIfError("{\"data\":{}}")); // absent status: success
    EXPECT_NO_THROW(MigrationApiService::_throwIfError("not json"));
    EXPECT_NO_THROW(MigrationApiService::_throwIfError("[-5]"));
    try {
        // A float status of -415.0 still maps to migrationInProgress. With no message in the body,
        // the error becomes "unknown error".
        MigrationApiService::_throwIfError("{\"status\":-415.0}");
        FAIL();
    } catch (const MigrationApiException &e) {
        EXPECT_EQ(e.code(), MigrationErrorCode::migrationInProgress);
        EXPECT_EQ(e.error(), QStringLiteral("unknown error"));
    }
    try {
        // -1e300 cannot fit an int. The test requires only that the status it becomes stays
        // negative, so it still reads as a failure.
        MigrationApiService::_throwIfError("{\"status\":-1e300}");
        FAIL();
    } catch (const MigrationApiException &e) {
        EXPECT_LT(e.status(), 0);
    }
}

TEST_F(MigrationApiTest, AServerErrorObjectWinsOverTheHttpFailure)
{
    // A -431 body with a migrationId arrives with HTTP 500. The service reports -431 and exposes
    // the body's args rather than a transport failure.
    fake.failNext(MigrationApiService::generatePinPath, -431, QString(), {{"migrationId", "m1"}}, 500);
    const auto e = failureOf([&] { return service->generatePin(QStringLiteral("1")); });
    EXPECT_EQ(e.status(), -431);
    EXPECT_EQ(e.args().value(QStringLiteral("migrationId")).toString(), QStringLiteral("m1"));

    // An HTML 500 carries no status object, so the service reports -999 with the network message.
    backend.on(MigrationApiService::generatePinPath, [](const FakeBackend::Request &) {
        FakeBackend::Response r;
        r.httpStatus = 500;
        r.reason = "Internal Server Error";
        r.body = "<html>upstream failed</html>";
        r.contentType = "text/html";
        return r;
    });
    const auto transport = failureOf([&] { return service->generatePin(QStringLiteral("1")); });
    EXPECT_EQ(transport.status(), -999);
    EXPECT_EQ(transport.localizedMessage(S::current()), S::current().oldAppDataMigrationErrorNetwork());

    // Nothing answers on port 1 here, and the refused connection also gives -999.
    MigrationApiService nowhere(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(failureOf([&] { return nowhere.generatePin(QStringLiteral("1")); }).status(), -999);
}

TEST_F(MigrationApiTest, TheUploadSendsTheNineFieldsAndOnlyTheFilesGiven)
{
    // A real code request and check supply the token, so the upload is authenticated as it is in
    // the app.
    test::awaitResult(service->generatePin(QStringLiteral("0912")));
    const QString token = test::awaitResult(service->verifyPin(QStringLiteral("0912"), QStringLiteral("12345")));
    MigrationRequest request;
    request.authToken = token;
    request.mobile = QStringLiteral("0912");
    request.clientId = QStringLiteral("client-1");
    request.databaseVersion = QStringLiteral("1");
    std::vector<std::pair<qint64, qint64>> progress;
    // Both optional file slots are nullopt. The lambda records every (sent, total) progress pair.
    const MigrationResponse answer = test::awaitResult(service->migrate(
        dbFile(), std::nullopt, [&](qint64 sent, qint64 total) { progress.emplace_back(sent, total); }, std::nullopt, request));
    ASSERT_EQ(fake.uploads.size(), 1u);
    // Nine text fields come first, then the database part. No other file part is sent.
    EXPECT_EQ(fake.uploads[0].names(),
              (QStringList{"appKey", "authToken", "mobile", "clientId", "appSourceKey", "deviceModel",
                           "userClientVersion", "databaseVersion", "migrationMode", "database"}));
    EXPECT_EQ(fake.uploads[0].part(QStringLiteral("database"))->fileName, QStringLiteral("old.db"));
    EXPECT_EQ(fake.uploads[0].part(QStringLiteral("migrationMode"))->body, QByteArray("full"));
    EXPECT_EQ(answer.apiToken, QStringLiteral("api-0912"));
    EXPECT_EQ(answer.licenseId, fake.licenseId);
    ASSERT_FALSE(progress.empty());
    // The last progress report has sent equal to total.
    EXPECT_EQ(progress.back().first, progress.back().second);
}

TEST_F(MigrationApiTest, TheJsonCallsGiveUpAfterTheirTimeOutAndTheUploadAfterAStall)
{
    // The default JSON timeout is 15,000 ms. Here it is cut to 300 ms against a handler that never
    // answers.
    EXPECT_EQ(MigrationApiService::jsonTimeoutMs(), 15000);
    MigrationApiService::setJsonTimeoutMs(300);
    backend.neverAnswer(MigrationApiService::generatePinPath);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf([&] { return service->generatePin(QStringLiteral("1")); }).status(), -999);
    // The timeout is static state seen by later tests, so it is restored straight after use.
    MigrationApiService::setJsonTimeoutMs(MigrationApiService::defaultJsonTimeoutMs);
    // At least 250 ms shows that the call waited for its timeout rather than failing at once. The
    // margin under 300 ms allows for timer slack.
    EXPECT_GE(clock.elapsed(), 250);

    // An upload whose server stops answering ends with a transport failure instead of hanging.
    MigrationApiService::setUploadStallTimeoutMs(300);
    // With a stall limit of 300 ms and no answer, the upload ends with -999 instead of waiting
    // forever.
    backend.neverAnswer(MigrationApiService::migratePath);
    const auto stalled = failureOf([&] {
        return service->migrate(dbFile(), std::nullopt, {}, std::nullopt, MigrationRequest());
    });
    // Restores five minutes, 300,000 ms, for later tests.
    MigrationApiService::setUploadStallTimeoutMs(5 * 60 * 1000);
    EXPECT_EQ(stalled.status(), -999);
}
