// The account's credentials: the installation's client identifier, the tokens kept out of the
// preferences file (owner-only credentials file where no secret service runs, as here), and the
// identity read out of the auth token without trusting it.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "account/jwt_utils.h"
#include "account/preferences_payment_store.h"
#include "account/secret_store.h"
#include "preferences/korvel_preference.h"
#include "support/fake_backend.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

// Base64url without trailing padding, as used in token segments, so the decode tests see an
// unpadded payload.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Builds a three-part dotted token around the given payload. The first and last parts are fixed
// text, so only the middle part varies between cases.
QString token(const QByteArray &payloadJson)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + base64Url(payloadJson) + QStringLiteral(".c2ln");
}

// Each test gets a temporary home and a freshly created store. TearDown unloads the shared secret
// store so that secrets cached in memory do not carry into the next test.
class PaymentStoreTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override { SecretStore::shared().unload(); }

    // What a new process does: reopen the preferences, read the secrets again.
    std::shared_ptr<PreferencesPaymentStore> restart()
    {
        // Unloading first drops the cached secrets, so the store created below must read them back
        // from disk.
        SecretStore::shared().unload();
        EXPECT_TRUE(KorvelPreference::initSP().isOk());
        // create() returns a task; awaitTask waits for its result.
        auto store = test::awaitTask(PreferencesPaymentStore::create());
        EXPECT_TRUE(store.has_value());
        // On failure _store becomes null, and the EXPECT above has already reported it.
        _store = store.value_or(nullptr);
        return _store;
    }
    static QByteArray preferencesFile()
    {
        // Reads the raw preferences file so tests can search it for keys or leaked values. A
        // missing file reads as empty.
        QFile f(SharedPreferencesStore::defaultFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::TempHome home;
    std::shared_ptr<PreferencesPaymentStore> _store;
};

} // namespace

TEST_F(PaymentStoreTest, TheClientIdentifierIsAVersionFourUuidMadeOnceAndKept)
{
    const QString id = _store->clientId();
    // The pattern demands the digit 4 at the start of the third group and 8, 9, a or b at the
    // start of the fourth: a lower-case version-4 UUID.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(_store->clientId(), id);
    // The same id after a restart shows it was stored, not made again for each process.
    EXPECT_EQ(restart()->clientId(), id);
    // It is an ordinary preference under the account prefix, not the application's device id.
    EXPECT_TRUE(preferencesFile().contains("\"hollbexPayment.clientId\""));

    // Storing an empty value makes the next read generate a new id. 36 is the length of the
    // hyphenated UUID form.
    _store->_setString(QStringLiteral("clientId"), QString());
    const QString fresh = _store->clientId();
    EXPECT_EQ(fresh.size(), 36);
    EXPECT_NE(fresh, id);
}

TEST_F(PaymentStoreTest, TokensSurviveARestartInAnOwnerOnlyFileAndNeverReachThePreferences)
{
    // No secret service runs here, so the store is expected to use the file backend.
    EXPECT_EQ(SecretStore::shared().backend(), SecretStore::Backend::file);
    _store->setApiToken(QStringLiteral("api-secret-1"));
    _store->setAuthToken(QStringLiteral("auth-secret-2"));
    // The refreshToken key written through _setString is expected to go to the secret store as
    // well.
    _store->_setString(QStringLiteral("refreshToken"), QStringLiteral("refresh-secret-3"));

    auto again = restart();
    EXPECT_EQ(again->apiToken(), QStringLiteral("api-secret-1"));
    EXPECT_EQ(again->authToken(), QStringLiteral("auth-secret-2"));
    EXPECT_EQ(again->_getString(QStringLiteral("refreshToken")), QStringLiteral("refresh-secret-3"));

    const QByteArray prefs = preferencesFile();
    // All three test values contain "secret", so this one search covers every token.
    EXPECT_FALSE(prefs.contains("secret")) << prefs.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(SecretStore::fallbackFilePath()).constData(), &info), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Null removes: the entry is gone after a restart too, and the file goes with the last secret.
    again->setApiToken(std::nullopt);
    again->setAuthToken(std::nullopt);
    again->_setString(QStringLiteral("refreshToken"), std::nullopt);
    EXPECT_EQ(again->apiToken(), std::nullopt);
    // Reading after a restart shows the removal reached disk, not only memory.
    EXPECT_EQ(restart()->authToken(), std::nullopt);
    EXPECT_FALSE(QFile::exists(SecretStore::fallbackFilePath()));
}

TEST_F(PaymentStoreTest, TokensAnOlderBuildLeftInThePreferencesMoveToTheSecretStore)
{
    // Writes a token in clear under the prefixed key. The restart must move the token out of the
    // preferences and leave the clientId where it is.
    SharedPreferencesStore::shared().setString(QStringLiteral("hollbexPayment.apiToken"), QStringLiteral("old-clear"));
    SharedPreferencesStore::shared().setString(QStringLiteral("hollbexPayment.clientId"), QStringLiteral("kept-id"));
    auto store = restart();
    EXPECT_EQ(store->apiToken(), QStringLiteral("old-clear"));
    EXPECT_EQ(store->clientId(), QStringLiteral("kept-id"));
    EXPECT_FALSE(preferencesFile().contains("old-clear"));
}

TEST_F(PaymentStoreTest, ADamagedCredentialsFileSignsOutInsteadOfFailing)
{
    // Three damaged forms: malformed JSON, valid JSON that is not an object, and a file just over
    // the size limit. Each must load as signed out.
    for (const QByteArray &bytes : {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray(SecretStore::maxFileBytes + 10, ' ')}) {
        QFile f(SecretStore::fallbackFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        auto store = restart();
        EXPECT_EQ(store->apiToken(), std::nullopt);
        store->setApiToken(QStringLiteral("new")); // and a new sign-in can write again
        // The value read after another restart shows the damaged file was replaced.
        EXPECT_EQ(restart()->apiToken(), QStringLiteral("new"));
    }
}

TEST(JwtUtilsTest, DecodeNeverFailsAndReadsOnlyAJsonObjectPayload)
{
    struct Case {
        const char *name;
        QString token;
        bool object;
    };
    // Only a token with exactly three parts, whose middle decodes from base64url to UTF-8 JSON
    // holding an object, yields claims. Every other shape yields an empty map, not an error.
    const Case cases[] = {
        {"two parts", QStringLiteral("a.b"), false},
        {"four parts", token(R"({"userId":"u"})") + QStringLiteral(".x"), false},
        {"unpadded payload", token(R"({"userId":"u1"})"), true},
        {"bad base64url", QStringLiteral("h.!!!*.s"), false},
        {"not UTF-8", QStringLiteral("h.") + base64Url("\xff\xfe{}") + QStringLiteral(".s"), false},
        {"not JSON", token("userId=u"), false},
        {"array payload", token(R"([{"userId":"u"}])"), false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        const QVariantMap claims = JwtUtils::decode(c.token);
        EXPECT_EQ(!claims.isEmpty(), c.object) << c.name;
    }
    // Claims keep their JSON type, so n reads back as the integer 5.
    EXPECT_EQ(JwtUtils::decode(token(R"({"userId":"u1","n":5})")).value(QStringLiteral("n")).toInt(), 5);
}

TEST(JwtUtilsTest, TheIdentityNeedsANonEmptyTextUserId)
{
    // The result is tested as a bool. It is empty for a null or empty token, an empty userId or a
    // non-text userId.
    EXPECT_FALSE(AuthIdentityModel::fromAuthToken(std::nullopt));
    EXPECT_FALSE(AuthIdentityModel::fromAuthToken(QString()));
    EXPECT_FALSE(AuthIdentityModel::fromAuthToken(token(R"({"userId":""})")));
    EXPECT_FALSE(AuthIdentityModel::fromAuthToken(token(R"({"userId":42})")));
    // Email is taken when present, and a JSON null mobile becomes nullopt rather than an empty
    // string.
    const auto identity = AuthIdentityModel::fromAuthToken(token(R"({"userId":"u7","email":"a@b.c","mobile":null})"));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->userId, QStringLiteral("u7"));
    EXPECT_EQ(identity->email, QStringLiteral("a@b.c"));
    EXPECT_EQ(identity->mobile, std::nullopt);
}
