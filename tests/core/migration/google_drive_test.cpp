// The older app's backups on Google Drive against a fake Google on the loopback: the browser
// sign-in with PKCE and state, the silent sign-in of a later visit, the listing and the download,
// and the ID-token reader.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include "account/preferences_payment_store.h"
#include "account/secret_store.h"
#include "backup/backup_handler.h"
#include "migration/google_drive/jwt_decoder_handler.h"
#include "migration/utils/java_serialization_reader.h"
#include "migration/utils/legacy_backup_extractor.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "support/fake_backend.h"
#include "support/await_result.h"
#include "support/fake_google_drive.h"
#include "support/temp_home.h"

using namespace korvel;
using korvel::test::FakeBackend;
using korvel::test::FakeGoogleDrive;

namespace {

// Fixture that starts a fake Google on the loopback and points the shared BackupHandler at it.
// Because the handler is a process-wide instance, every hook and setting changed here or in a test
// is put back in TearDown.
class GoogleDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake must be listening before its baseUrl() is read for the three URLs below.
        ASSERT_TRUE(google.start());
        // Drops the secrets held in memory so that each test starts without the account secrets an
        // earlier test loaded.
        SecretStore::shared().unload();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        GoogleDriveConfig c;
        c.clientId = fake.clientId;
        c.authorizationUrl = QUrl(google.baseUrl() + "/o/oauth2/v2/auth");
        c.tokenUrl = QUrl(google.baseUrl() + "/token");
        c.apiBaseUrl = QUrl(google.baseUrl());
        handler().setConfigForTests(c);
        handler().resetForTests();
        // Stands in for the user's browser. It counts each opening and lets the fake follow the
        // authorization URL to the loopback redirect, so a browser sign-in completes with no
        // person present.
        handler().setBrowserOpener([this](const QUrl &url) {
            ++browserOpened;
            return fake.followAuthorization(url);
        });
        // Counted because a browser sign-in is expected to bring the window forward exactly once.
        handler().setWindowRaiser([this] { ++raised; });
    }
    void TearDown() override
    {
        handler().setBrowserOpener({});
        handler().setWindowRaiser({});
        handler().setConfigForTests(std::nullopt);
        // Restores the default wait, which the forged-state test shortens to 1500 ms.
        handler().setSignInTimeoutMs(BackupHandler::signInTimeoutMs);
        handler().resetForTests();
        SecretStore::shared().unload();
    }
    static BackupHandler &handler() { return BackupHandler::instance(); }

    test::TempHome home;
    FakeBackend google;
    // Declared after google because it holds a reference to it, and members are built in
    // declaration order.
    FakeGoogleDrive fake{google};
    int browserOpened = 0;
    int raised = 0;
};

} // namespace

TEST_F(GoogleDriveTest, TheFirstVisitSignsInInTheBrowserAndALaterOneSilently)
{
    // The first visit has no remembered e-mail, so login goes through the browser: browserOpened
    // and raised both become 1.
    const auto email = test::awaitResult(handler().login());
    ASSERT_EQ(email, QStringLiteral("old.user@example.com"));
    EXPECT_EQ(browserOpened, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(handler().hasDriveClient());
    EXPECT_TRUE(Korveltems().userEmail() == QStringLiteral("old.user@example.com"));

    // The listener was on 127.0.0.1 at a port the system chose; PKCE and a state went out.
    const QUrlQuery q(fake.lastAuthorizationRequest);
    // FullyDecoded is needed because redirect_uri is itself a URL carried inside the query.
    const QUrl redirect(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(q.queryItemValue(QStringLiteral("state")).isEmpty());
    EXPECT_EQ(q.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_TRUE(q.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded).contains(QStringLiteral("drive.appdata")));

    // The refresh token sits with the account's secrets, never in the preferences.
    const auto store = test::awaitResult(PreferencesPaymentStore::create());
    // _getString returns an optional, which is why its absence is tested with EXPECT_FALSE after
    // logout.
    EXPECT_EQ(store->_getString(QStringLiteral("driveRefreshToken")), QStringLiteral("refresh-1"));
    // Reads the raw preferences file, so the token text is checked as it sits on disk.
    QFile prefs(SharedPreferencesStore::defaultFilePath());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_FALSE(prefs.readAll().contains("refresh-1"));

    // A new process with the e-mail remembered: no browser.
    handler().resetForTests();
    SecretStore::shared().unload();
    EXPECT_EQ(test::awaitResult(handler().login()), QStringLiteral("old.user@example.com"));
    EXPECT_EQ(browserOpened, 1);
    EXPECT_EQ(fake.silentSignIns, 1);

    // Signing out forgets the account; the next visit asks in the browser again.
    EXPECT_TRUE(test::awaitResult(handler().logout()));
    EXPECT_TRUE(Korveltems().userEmail().isEmpty());
    EXPECT_FALSE(store->_getString(QStringLiteral("driveRefreshToken")));
    // With the e-mail and the refresh token gone, this login opens the browser a second time.
    test::awaitResult(handler().login());
    EXPECT_EQ(browserOpened, 2);
}

TEST_F(GoogleDriveTest, AForgedStateOrAMissingEmailNeverSignsInQuietly)
{
    fake.tamperState = true;
    // Bounds how long the refused sign-in can hold the test.
    handler().setSignInTimeoutMs(1500);
    EXPECT_THROW(test::awaitResult(handler().login()), std::exception);
    EXPECT_FALSE(handler().hasDriveClient());

    fake.tamperState = false;
    // The fake now issues an ID token without an e-mail. The drive client is still created, but no
    // address is remembered.
    fake.email.reset();
    test::awaitResult(handler().login());
    EXPECT_TRUE(handler().hasDriveClient());
    EXPECT_TRUE(Korveltems().userEmail().isEmpty()); // so the next visit signs in in the browser again
}

TEST_F(GoogleDriveTest, ListsAndDownloadsTheOlderAppsBackups)
{
    // The length 27 is passed explicitly because the text holds an embedded NUL: 16 header bytes
    // including the NUL, plus 11.
    const QByteArray backup("SQLite format 3\0legacy rows", 27);
    fake.addFile({QStringLiteral("f1"), QStringLiteral("../../x.kvb"), QStringLiteral("2024-03-20T10:00:00.000Z"), backup, true});
    fake.addFile({QStringLiteral("f2"), std::nullopt, QStringLiteral("2024-03-19T10:00:00.000Z"), "x", false});
    const auto files = test::awaitResult(handler().listFiles()); // signs in first
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 2u);
    // The size is reported as text, here "27".
    EXPECT_EQ(files->at(0).size, QString::number(backup.size()));
    EXPECT_FALSE(files->at(1).name);

    std::vector<int> progress;
    const QString path = test::awaitResult(handler().downloadFileToTemp(QStringLiteral("f1"), [&](int p) { progress.push_back(p); }));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), backup);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/drive_x.kvb"))); // the name's last component only
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(test::awaitResult(LegacyBackupExtractor::extract(path)).database, path);

    std::vector<int> unknown;
    // f2 was added with false, and its progress stays at 0 until a final 100.
    test::awaitResult(handler().downloadFileToTemp(QStringLiteral("f2"), [&](int p) { unknown.push_back(p); }));
    ASSERT_FALSE(unknown.empty());
    EXPECT_TRUE(std::all_of(unknown.begin(), unknown.end() - 1, [](int p) { return p == 0; }));
    EXPECT_EQ(unknown.back(), 100);
}

TEST(JwtDecoderHandlerTest, ReadsThePayloadOrRefusesWithItsMessage)
{
    // Base64url without padding, as in a JWT. The header "h" and signature "s" are not rejected by
    // decode.
    const QString payload = QString::fromLatin1(QByteArray("{\"email\":\"a@b.c\"}").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    EXPECT_EQ(JwtDecoderHandler::decode(QStringLiteral("h.") + payload + QStringLiteral(".s")).value(QStringLiteral("email")),
              QStringLiteral("a@b.c"));
    const auto message = [](const QString &token) {
        try {
            JwtDecoderHandler::decode(token);
        } catch (const LegacyFormatException &e) {
            return e.message();
        }
        return QStringLiteral("<accepted>");
    };
    // Only two dot-separated parts.
    EXPECT_EQ(message(QStringLiteral("a.b")), QStringLiteral("Invalid token"));
    // "!!!" is not base64, so the payload cannot be decoded.
    EXPECT_EQ(message(QStringLiteral("a.!!!.c")), QStringLiteral("Invalid payload"));
    // A payload that decodes to a JSON array rather than an object is refused in the same way.
    EXPECT_EQ(message(QStringLiteral("a.") + QString::fromLatin1(QByteArray("[1]").toBase64()) + QStringLiteral(".c")),
              QStringLiteral("Invalid payload"));
}
