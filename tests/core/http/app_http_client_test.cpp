#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "http/api_status_code_handler.h"
#include "http/app_http_client.h"
#include "support/fake_backend.h"
#include "support/temp_home.h"

using namespace korvel;
using Json = nlohmann::ordered_json;

namespace {

const QString kApiKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567ABCDEFGHIJKLMNOPQRST");

class AppHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
        KorvelGlobal::instance()->setAppLocale("en");
        AppHttpClient::setConnectivityCheck([] { return true; });
        ASSERT_TRUE(backend.start());
    }
    void TearDown() override { AppHttpClient::setConnectivityCheck({}); }

    Result<Json> post(AppHttpClient &client, const QString &path, const Json &body = Json::object())
    {
        std::optional<Result<Json>> r = test::awaitTask(client.post(path, body));
        if (!r)
            return FailureModel(QStringLiteral("test: the call never finished"));
        return *r;
    }
    QString logText(const QString &prefix) const
    {
        QString all;
        const QDir dir(home.dataHome() + "/korvel/log");
        for (const QString &name : dir.entryList({prefix + "_*.txt"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::ReadOnly);
            all += QString::fromUtf8(f.readAll());
        }
        return all;
    }

    test::TempHome home;
    test::FakeBackend backend;
};

TEST_F(AppHttpClientTest, StatusZeroIsASuccessWithTheFourHeadersAndATracedExchange)
{
    AppHttpClient client(backend.baseUrl(), kApiKey);
    const Result<Json> answer = post(client, "/public/check-update", Json{{"versionCode", "1"}});
    ASSERT_TRUE(answer.isOk()) << answer.failure().message().toStdString();
    EXPECT_EQ(answer.value()["data"]["updateStatus"], "updated");

    ASSERT_EQ(backend.requests().size(), 1u);
    const auto &req = backend.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.headers.value("content-type"), "application/json");
    EXPECT_EQ(req.headers.value("accept"), "application/json");
    EXPECT_EQ(req.headers.value("accept-language"), "en");
    EXPECT_EQ(req.headers.value("api-key"), kApiKey.toUtf8());
    EXPECT_EQ(req.json()["versionCode"], "1");

    const QString api = logText("logApi");
    EXPECT_TRUE(api.contains("=========== OnRequest Method POST " + backend.baseUrl() + "/public/check-update\n"));
    EXPECT_TRUE(api.contains("======== onResponse Method POST "));
    EXPECT_TRUE(api.contains("Body => {\"versionCode\":\"1\"}\n"));
    EXPECT_TRUE(api.contains(QString(47, '-') + "\n\n"));
    EXPECT_FALSE(api.contains("onError"));
    EXPECT_TRUE(logText("log").contains("===> Success : /public/check-update\n"));
    EXPECT_FALSE((api + logText("log")).contains(kApiKey)); // the key is never logged

    // Repeated calls on one client behave the same.
    EXPECT_TRUE(post(client, "/public/check-update").isOk());
}

TEST_F(AppHttpClientTest, AnyOtherBodyStatusIsTheGenericFailure)
{
    AppHttpClient client(backend.baseUrl(), kApiKey);
    backend.on("/nostatus", [](const test::FakeBackend::Request &) { return test::FakeBackend::json(Json{{"data", 1}}); });
    backend.on("/notjson", [](const test::FakeBackend::Request &) {
        test::FakeBackend::Response r;
        r.body = "<html>";
        return r;
    });
    for (int status : {1, -122}) {
        backend.answerWithStatus("/x", status, "denied");
        const Result<Json> r = post(client, "/x");
        ASSERT_TRUE(r.isFailure());
        EXPECT_EQ(r.failure().messages, QStringList{AppHttpClient::genericErrorMessage()});
        EXPECT_EQ(r.failure().statusCode, status);
    }
    EXPECT_TRUE(logText("log").contains("Api CALLED : /x statusCode=-122  denied\n"));
    for (const char *path : {"/nostatus", "/notjson"}) {
        const Result<Json> r = post(client, path);
        ASSERT_TRUE(r.isFailure()) << path;
        EXPECT_EQ(r.failure().message(), AppHttpClient::genericErrorMessage());
    }
}

TEST_F(AppHttpClientTest, HttpErrorWritesTheErrorBlockAndFailsGenerically)
{
    AppHttpClient client(backend.baseUrl(), kApiKey);
    backend.failWithHttpStatus("/boom", 500, "Internal Server Error");
    const Result<Json> r = post(client, "/boom");
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().message(), AppHttpClient::genericErrorMessage());
    EXPECT_EQ(r.failure().statusCode, 500);
    const QString api = logText("logApi");
    EXPECT_TRUE(api.contains("========== onError Method POST " + backend.baseUrl() + "/boom\n"));
    EXPECT_TRUE(api.contains("Message Error => /boom statusCode=500  Internal Server Error\n"));
    const QString general = logText("log");
    EXPECT_TRUE(general.contains("Api CALLED : /boom statusCode=500  Internal Server Error\n"));
    EXPECT_TRUE(general.contains("Error Message :" + AppHttpClient::genericErrorMessage() + " |  statusCode : 500 ==> Api: /boom\n"));
}

TEST_F(AppHttpClientTest, OfflineSendsNothing)
{
    AppHttpClient::setConnectivityCheck([] { return false; });
    AppHttpClient client(backend.baseUrl(), kApiKey);
    const Result<Json> r = post(client, "/public/check-update");
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().statusCode, std::nullopt);
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_TRUE(logText("logApi").contains("OnRequest Method POST"));
    EXPECT_FALSE(logText("logApi").contains("onError"));
    EXPECT_TRUE(logText("log").contains("Error Message :" + AppHttpClient::genericErrorMessage()
                                        + " |  statusCode : null ==> Api: /public/check-update\n"));
}

TEST_F(AppHttpClientTest, SlowAnswerPastTheTimeOutFailsAndUnconfiguredBaseFailsWithoutThrowing)
{
    AppHttpClient client(backend.baseUrl(), kApiKey);
    client.setTimeouts(300, 300);
    backend.delayAnswers("/public/check-update", 100);
    EXPECT_TRUE(post(client, "/public/check-update").isOk());
    backend.delayAnswers("/public/check-update", 2000);
    const Result<Json> slow = post(client, "/public/check-update");
    ASSERT_TRUE(slow.isFailure());
    EXPECT_EQ(slow.failure().statusCode, std::nullopt);
    EXPECT_TRUE(logText("logApi").contains("onError"));

    AppHttpClient unconfigured(KorvelGlobal::instance()->korvelBaseUrl(), KorvelGlobal::backendApiKey());
    EXPECT_EQ(KorvelGlobal::instance()->korvelBaseUrl(), ""); // no built-in backend address
    EXPECT_TRUE(post(unconfigured, "/public/check-update").isFailure());
}

TEST_F(AppHttpClientTest, SecretsAreMaskedInTheHttpLog)
{
    AppHttpClient client(backend.baseUrl(), kApiKey);
    const Json body = {{"mobile", "0912"},
                       {"password", "hunter2-secret"},
                       {"pinCode", "4321-secret"},
                       {"auth", {{"apiToken", "tok-secret"}, {"api_key", "key-secret"}}},
                       {"items", Json::array({Json{{"refreshToken", "r-secret"}}})}};
    ASSERT_TRUE(post(client, "/public/check-update", body).isOk());
    EXPECT_EQ(backend.requests()[0].json()["password"], "hunter2-secret"); // sent intact
    const QString api = logText("logApi");
    EXPECT_FALSE(api.contains("secret")) << api.toStdString();
    EXPECT_TRUE(api.contains("\"mobile\":\"0912\""));
    EXPECT_TRUE(api.contains("\"password\":\"***\""));
}

TEST(ApiStatusCodeHandlerTest, MapsCodesToActions)
{
    EXPECT_EQ(ApiStatusCodeHandler::getAction(0), ApiAction::none);
    EXPECT_EQ(ApiStatusCodeHandler::getAction(-122), ApiAction::logout);
    EXPECT_EQ(ApiStatusCodeHandler::getAction(401), ApiAction::logout);
    for (std::optional<int> code : {std::optional<int>(), std::optional<int>(500), std::optional<int>(-1)})
        EXPECT_EQ(ApiStatusCodeHandler::getAction(code), ApiAction::showMessage);
}

} // namespace
