// The account client against a real local server: what counts as success, which failures the user
// is told about (and only once within five seconds), what a failure carries, and what the log
// shows of a body.
#include <QTcpServer>
#include <gtest/gtest.h>

#include "account/preferences_payment_store.h"
#include "generated/l10n.h"
#include "account/secret_store.h"
#include "hollbex_payment/api_error_message_extractor.h"
#include "hollbex_payment/hollbex_http_client.h"
#include "hollbex_payment/hollbex_payment_service.h"
#include "preferences/korvel_preference.h"
#include "support/fake_backend.h"
#include "support/temp_home.h"

using namespace korvel;
using Json = nlohmann::ordered_json;

namespace {

// Each test gets a fresh local backend; the client's callbacks record log lines, toasts with their
// statuses, and how many times the no-connection handler ran.
class HollbexClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // An empty baseUrl falls back to the local backend's address; the language callback always
    // answers "en".
    HollbexHttpClient client(QString baseUrl = {})
    {
        HollbexHttpClient::Options o;
        o.baseUrl = baseUrl.isEmpty() ? backend.baseUrl() : baseUrl;
        o.apiKey = QStringLiteral("KEY2345");
        o.onLog = [this](const QString &line) { logLines << line; };
        o.language = [] { return QStringLiteral("en"); };
        o.actionHandlerOfException = [this](const QString &m, std::optional<int> s) { toasts << m; toastStatuses << s; };
        o.actionHandlerOfNetworkConnection = [this] { ++noConnection; };
        return HollbexHttpClient(o);
    }
    // The case loop below calls this again for each case and expects each new body to be served at
    // /p with the given HTTP status.
    void answer(const Json &body, int http = 200)
    {
        backend.on(QStringLiteral("/p"), [body, http](const test::FakeBackend::Request &) { return test::FakeBackend::json(body, http); });
    }
    // Builds a fresh client for each call, posts to /p and waits for the result; silent goes
    // straight through to post.
    PaymentEither<HollbexResponse> post(bool silent = false, Json body = Json{{"appKey", "korvel"}})
    {
        HollbexHttpClient c = client();
        return *test::awaitTask(c.post(QStringLiteral("/p"), std::move(body), silent));
    }

    test::FakeBackend backend;
    QStringList logLines;
    QStringList toasts;
    QList<std::optional<int>> toastStatuses;
    int noConnection = 0;
};

} // namespace

TEST_F(HollbexClientTest, StatusZeroIsSuccessAndTheStandardHeadersAreSent)
{
    answer(Json{{"status", 0}, {"data", Json::array({1, 2})}});
    const auto r = post();
    ASSERT_TRUE(r.isSuccess());
    EXPECT_EQ(r.value().data["data"].size(), 2u);
    const auto req = backend.requestsTo(QStringLiteral("/p")).back(); // a copy: the list is a temporary
    EXPECT_EQ(req.headers.value("api-key"), QByteArray("KEY2345"));
    EXPECT_EQ(req.headers.value("accept-language"), QByteArray("en"));
    EXPECT_EQ(req.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_TRUE(toasts.isEmpty());
    // The api key is never logged.
    EXPECT_FALSE(logLines.join('\n').contains(QStringLiteral("KEY2345")));
}

TEST_F(HollbexClientTest, ABodyStatusDecidesToastAndFailure)
{
    struct Case {
        const char *body;
        bool toast;
        QString message;
        std::optional<int> apiStatus;
    };
    // -122 and -131 fail without a toast. message_localized wins over message. errors are trimmed,
    // deduplicated and joined with " | ". A body with no message at all is shown as its own JSON
    // text.
    const std::vector<Case> cases = {
        {R"({"status":-122,"message":"expired"})", false, "expired", -122},
        {R"({"status":-131,"message":"quiet"})", false, "quiet", -131},
        {R"({"status":5,"message":"x"})", true, "x", 5},
        {R"({"status":5,"message_localized":"a","message":"b"})", true, "a", 5},
        {R"({"status":5,"errors":[" p ","q","p"]})", true, "p | q", 5},
        {R"({"status":5,"code":7})", true, R"({"status":5,"code":7})", 5},
    };
    for (const Case &c : cases) {
        toasts.clear();
        answer(Json::parse(c.body));
        const auto r = post();
        ASSERT_TRUE(r.isFailure()) << c.body;
        EXPECT_EQ(r.failure().apiStatus, c.apiStatus) << c.body;
        // Every case comes back over HTTP 200, so the failure is decided by the body's status
        // alone.
        EXPECT_EQ(r.failure().statusCode, 200) << c.body;
        EXPECT_EQ(r.failure().alreadySurfaced, c.toast) << c.body;
        EXPECT_EQ(toasts, c.toast ? QStringList{c.message} : QStringList{}) << c.body;
    }
}

TEST_F(HollbexClientTest, ATextStatusPassesAsSuccessAndASilentCallShowsNothing)
{
    // A status given as the text "5" is not treated as a failing code, so this call succeeds.
    answer(Json{{"status", "5"}, {"data", Json::object()}});
    EXPECT_TRUE(post().isSuccess());

    answer(Json{{"status", 5}, {"message", "boom"}});
    // A silent call still fails with the message in errors, but nothing is shown and
    // alreadySurfaced stays false.
    const auto r = post(true);
    ASSERT_TRUE(r.isFailure());
    EXPECT_FALSE(r.failure().alreadySurfaced);
    EXPECT_EQ(r.failure().errors, QStringList{"boom"});
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(HollbexClientTest, HttpErrorsFollowTheStatusTable)
{
    answer(Json{{"error", "not here"}}, 404);
    auto r = post();
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().statusCode, 404);
    EXPECT_EQ(toasts, QStringList{"not here"});

    toasts.clear();
    // 401 is failed without a toast and not marked surfaced; the status table below maps 401 to
    // logout.
    answer(Json{{"error", "who are you"}}, 401);
    r = post();
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().statusCode, 401);
    EXPECT_FALSE(r.failure().alreadySurfaced);
    EXPECT_TRUE(toasts.isEmpty());

    // Input errors reach the failure as messages too.
    answer(Json::parse(R"({"status":-2,"error_inputs":[{"field":"mobile","message":"invalid"},"bad email"]})"), 422);
    // Over HTTP 422 the body's status -2 still reaches apiStatus.
    r = post(true);
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().apiStatus, -2);
}

TEST_F(HollbexClientTest, NoConnectionTellsTheUserOnceAndCarriesNoStatus)
{
    // Listens on a free port and then closes it, so the request finds nothing there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    HollbexHttpClient c = client(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const auto r = *test::awaitTask(c.post(QStringLiteral("/p"), Json::object()));
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().statusCode, std::nullopt);
    EXPECT_TRUE(r.failure().alreadySurfaced);
    // The no-connection handler ran once and no toast was shown; the failure counts as surfaced
    // and still carries error text.
    EXPECT_EQ(noConnection, 1);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(r.failure().errors.isEmpty());

    // A silent call to the same dead port does not run the handler again and is not marked
    // surfaced.
    const auto silent = *test::awaitTask(c.post(QStringLiteral("/p"), Json::object(), true));
    EXPECT_EQ(noConnection, 1);
    EXPECT_FALSE(silent.failure().alreadySurfaced);
}

// Without a server address nothing is sent: the reason comes back in the interface language, for
// the page to keep on show, not as a passing toast of developer text.
TEST_F(HollbexClientTest, NoServerAddressIsTheUsersOwnWordsNotAToast)
{
    for (const char *lang : {"fa", "en"}) {
        S::load(QString::fromLatin1(lang));
        // Copies the fixture's options and clears only the base URL.
        HollbexHttpClient::Options o = client().options();
        o.baseUrl.clear();
        HollbexHttpClient c(o);
        const auto r = *test::awaitTask(c.post(QStringLiteral("/payment-api/auth/pin/generate"), Json::object()));
        ASSERT_TRUE(r.isFailure());
        EXPECT_FALSE(r.failure().alreadySurfaced) << lang;
        EXPECT_EQ(r.failure().errors, QStringList{S::current().accountServerAddressMissing()}) << lang;
        EXPECT_TRUE(toasts.isEmpty()) << lang;
    }
    // The loop ends on "en", so the current strings are English here.
    EXPECT_TRUE(S::current().accountServerAddressMissing().startsWith(QStringLiteral("The address of the account server")));
    // Puts the interface language back to "en" for the tests that follow.
    S::load(QStringLiteral("en"));
}

TEST_F(HollbexClientTest, ASilentServerIsATimeOutShownAsItsTransportMessage)
{
    backend.neverAnswer(QStringLiteral("/slow"));
    HollbexHttpClient::Options o = client().options();
    // 300 ms limits keep the wait short against a server that never answers.
    o.connectTimeoutMs = 300;
    o.receiveTimeoutMs = 300;
    HollbexHttpClient c(o);
    const auto r = *test::awaitTask(c.post(QStringLiteral("/slow"), Json::object()));
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().statusCode, std::nullopt);
    EXPECT_TRUE(r.failure().alreadySurfaced);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts.first().isEmpty());
    EXPECT_TRUE(logLines.join('\n').contains(QStringLiteral("Timeout")));
}

TEST(ApiErrorMessageExtractorTest, InputErrorsAreRenderedFieldByField)
{
    // Input errors come from the top level and from response. {field,message} and {param,msg}
    // become "name: text", a blank-only entry is dropped, and the repeated "bad email" appears
    // once.
    const Json body = Json::parse(R"({"status":-2,"error_inputs":[{"field":"mobile","message":"invalid"},"bad email",{"name":" "}],
                                     "response":{"error_inputs":["bad email",{"param":"deviceLimit","msg":"too big"}]}})");
    EXPECT_EQ(ApiErrorMessageExtractor::collectInputErrors(body),
              (QStringList{"mobile: invalid", "bad email", "deviceLimit: too big"}));
    QStringList found;
    // Only "x" and "y" are collected: the blank error_localized is skipped, and message "z" is not
    // added next to message_localized.
    ApiErrorMessageExtractor::collect(Json::parse(R"({"error":"x","error_localized":"  ","message_localized":"y","message":"z"})"), found);
    EXPECT_EQ(found, (QStringList{"x", "y"}));
}

TEST(HollbexLogInterceptorTest, SecretsAreRedactedListsCountedAndLongBodiesCut)
{
    const Json body = Json::parse(R"({"APITOKEN":"abc","items":[1,2],"pin":"12345",
        "user":{"authToken":{"a":"xy","b":[true]}},"note":"plain"})");
    // Secret keys match whatever their case (APITOKEN, authToken, pin). A secret string shows only
    // its length; arrays become a count plus items; a value of another type under a secret shows
    // only its type.
    const Json red = HollbexLogInterceptor::redact(body);
    EXPECT_EQ(red["APITOKEN"], "<redacted:3 chars>");
    EXPECT_EQ(red["items"]["<count>"], 2);
    EXPECT_EQ(red["items"]["<items>"], Json::array({1, 2}));
    // The SMS code is a secret as well.
    EXPECT_EQ(red["pin"], "<redacted:5 chars>");
    EXPECT_EQ(red["user"]["authToken"]["a"], "<redacted:2 chars>");
    EXPECT_EQ(red["user"]["authToken"]["b"]["<items>"][0], "<redacted:boolean>");
    EXPECT_EQ(red["note"], "plain");
    EXPECT_EQ(HollbexLogInterceptor::redact(Json{{"apiToken", ""}})["apiToken"], "<redacted:empty>");
    // A long plain string keeps its first 120 characters, then an ellipsis and its full length:
    // 130 z's become 120 z's plus "… <130 chars>".
    const QString longText(130, QLatin1Char('z'));
    EXPECT_EQ(HollbexLogInterceptor::redact(Json(longText.toStdString())),
              Json((QString(120, QLatin1Char('z')) + QStringLiteral("… <130 chars>")).toStdString()));

    // A body whose JSON is 4001 characters is cut to 4000 with the total; 4000 is written whole.
    const auto ofLength = [](int target) {
        Json body = Json::object();
        int n = 0;
        // Adds 100-character values until the dump is within 130 of the target; each entry adds
        // about 111 characters, so the loop cannot overshoot.
        while (int(body.dump().size()) < target - 130)
            body[QStringLiteral("k%1").arg(n++, 4, 10, QLatin1Char('0')).toStdString()] = std::string(100, 'a');
        const int last = target - int(body.dump().size()) - 11; // ,"kNNNN":"" adds 11
        // Pads with b's so the dump hits the target exactly. For example, at 3900 characters and a
        // target of 4001, last = 4001 − 3900 − 11 = 90.
        body["zzzzz"] = std::string(std::size_t(last), 'b');
        EXPECT_EQ(int(body.dump().size()), target);
        return body;
    };
    const Json long4001 = ofLength(4001);
    const QString text4001 = QString::fromStdString(long4001.dump());
    // A 4001-character body keeps its first 4000 characters plus a note of the full length.
    EXPECT_EQ(HollbexLogInterceptor::bodyLine("L", long4001),
              QStringLiteral("L ") + text4001.left(4000) + QStringLiteral("… <truncated, 4001 chars total>"));
    EXPECT_EQ(HollbexLogInterceptor::bodyLine("L", ofLength(4000)), QStringLiteral("L ") + QString::fromStdString(ofLength(4000).dump()));
    // A null body produces no line at all.
    EXPECT_TRUE(HollbexLogInterceptor::bodyLine("L", nullptr).isEmpty());
}

TEST(HollbexStatusCodesTest, Table)
{
    EXPECT_EQ(HollbexStatusCodes::getAction(0), HollbexApiAction::none);
    EXPECT_EQ(HollbexStatusCodes::getAction(-131), HollbexApiAction::none);
    EXPECT_EQ(HollbexStatusCodes::getAction(-122), HollbexApiAction::logout);
    EXPECT_EQ(HollbexStatusCodes::getAction(401), HollbexApiAction::logout);
    EXPECT_EQ(HollbexStatusCodes::getAction(std::nullopt), HollbexApiAction::showMessage);
    EXPECT_EQ(HollbexStatusCodes::getAction(-999), HollbexApiAction::showMessage);
}

TEST(HollbexToastTest, TheSameTextWithinFiveSecondsIsShownOnce)
{
    test::TempHome home;
    ASSERT_TRUE(KorvelPreference::initSP().isOk());
    SecretStore::shared().unload();
    auto store = test::awaitTask(PreferencesPaymentStore::create());
    ASSERT_TRUE(store);
    QStringList shown;
    HollbexPaymentHooks hooks;
    hooks.onServerError = [&](const QString &t, std::optional<int>) { shown << t; };
    HollbexPaymentService service(HollbexPaymentConfig{}, *store, hooks);
    // The service reads time in milliseconds from this lambda, so the test moves time by hand.
    qint64 now = 1'000'000;
    service.setClock([&] { return now; });

    // " a " is trimmed and shown as "a".
    service._showErrorToast(QStringLiteral(" a "), 5);
    // 4999 ms later the same "a" is dropped; one more millisecond makes 5000 and it is shown
    // again.
    now += 4999;
    service._showErrorToast(QStringLiteral("a"), 5);
    now += 1;
    service._showErrorToast(QStringLiteral("a"), 5);
    // "b" is shown, and the "a" right after it is shown too, so a text is compared only with the
    // one shown just before it. The blank "  " is never shown.
    service._showErrorToast(QStringLiteral("b"), 5);
    service._showErrorToast(QStringLiteral("a"), 5);
    service._showErrorToast(QStringLiteral("  "), 5);
    EXPECT_EQ(shown, (QStringList{"a", "a", "b", "a"}));
    EXPECT_EQ(service.toastCount(), 4);
    SecretStore::shared().unload();
}
