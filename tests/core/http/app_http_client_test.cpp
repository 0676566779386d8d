/*
 * These tests drive AppHttpClient's POST against a local test backend and check the headers it
 * sends, how the body's status field becomes success or failure, HTTP errors, offline mode,
 * time-outs, the masking of secrets in the HTTP log and the refusal of an untrusted TLS
 * certificate. The fixture prepares preferences, production API mode, the "en" locale and a
 * connectivity check that always says online, then starts the backend. post() turns the client's
 * coroutine into a plain Result, and logText() reads back the log files the client writes.
 * LoopbackTlsServer supplies a real HTTPS endpoint with a certificate made for the run.
 */
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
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

// Sent as the api-key header. The tests require that it reaches the server and that it never
// appears in either log.
const QString kApiKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567ABCDEFGHIJKLMNOPQRST");

class AppHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KorvelGlobal::instance()->setIsUsingDevModeForApi(false);
        // The accept-language header must carry this value.
        KorvelGlobal::instance()->setAppLocale("en");
        // The connectivity check is static. Forcing it online lets requests go out, and
        // OfflineSendsNothing replaces it for its own test.
        AppHttpClient::setConnectivityCheck([] { return true; });
        ASSERT_TRUE(backend.start());
    }
    // Clearing the static check keeps one test's setting from carrying over into the next test.
    void TearDown() override { AppHttpClient::setConnectivityCheck({}); }

    Result<Json> post(AppHttpClient &client, const QString &path, const Json &body = Json::object())
    {
        // awaitTask gives an empty optional when the task never completes. That case becomes a
        // failure, so the caller's assertions report it instead of dereferencing nothing.
        std::optional<Result<Json>> r = test::awaitTask(client.post(path, body));
        if (!r)
            return FailureModel(QStringLiteral("test: the call never finished"));
        return *r;
    }
    QString logText(const QString &prefix) const
    {
        // Log files live under the temp home's data folder as prefix_*.txt. The pattern
        // "log_*.txt" does not match "logApi_…" files, so logText("log") reads only the general
        // log and logText("logApi") only the HTTP trace.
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

// A body status of 0 is the only success case, and the whole response body is returned, so the
// test reads data.updateStatus from it.
TEST_F(AppHttpClientTest, StatusZeroIsASuccessWithTheFourHeadersAndATracedExchange)
{
    AppHttpClient client(backend.baseUrl(), kApiKey);
    const Result<Json> answer = post(client, "/public/check-update", Json{{"versionCode", "1"}});
    ASSERT_TRUE(answer.isOk()) << answer.failure().message().toStdString();
    EXPECT_EQ(answer.value()["data"]["updateStatus"], "updated");

    // Exactly one request must arrive: the client sends no retries and no preflight calls.
    ASSERT_EQ(backend.requests().size(), 1u);
    const auto &req = backend.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.headers.value("content-type"), "application/json");
    EXPECT_EQ(req.headers.value("accept"), "application/json");
    EXPECT_EQ(req.headers.value("accept-language"), "en");
    EXPECT_EQ(req.headers.value("api-key"), kApiKey.toUtf8());
    EXPECT_EQ(req.json()["versionCode"], "1");

    const QString api = logText("logApi");
    // The trace must show the request block with the full URL, the response block, the JSON body
    // and a 47-dash separator. Since this call succeeds, no onError block may appear.
    EXPECT_TRUE(api.contains("=========== OnRequest Method POST " + backend.baseUrl() + "/public/check-update\n"));
    EXPECT_TRUE(api.contains("======== onResponse Method POST "));
    EXPECT_TRUE(api.contains("Body => {\"versionCode\":\"1\"}\n"));
    EXPECT_TRUE(api.contains(QString(47, '-') + "\n\n"));
    EXPECT_FALSE(api.contains("onError"));
    EXPECT_TRUE(logText("log").contains("===> Success : /public/check-update\n"));
    // Both logs are searched together, which proves the key is absent from each.
    EXPECT_FALSE((api + logText("log")).contains(kApiKey)); // the key is never logged

    // Repeated calls on one client behave the same.
    EXPECT_TRUE(post(client, "/public/check-update").isOk());
}

// Any body status other than 0 fails with only the generic message, even when the body holds its
// own text, and statusCode carries the body's status.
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
    // The general log keeps the backend's own text together with the status, with two spaces
    // before it.
    EXPECT_TRUE(logText("log").contains("Api CALLED : /x statusCode=-122  denied\n"));
    // A JSON body with no status field and a body that is not JSON both end in the same generic
    // failure.
    for (const char *path : {"/nostatus", "/notjson"}) {
        const Result<Json> r = post(client, path);
        ASSERT_TRUE(r.isFailure()) << path;
        EXPECT_EQ(r.failure().message(), AppHttpClient::genericErrorMessage());
    }
}

// For an HTTP error, statusCode holds the HTTP code (500) rather than a body status. The HTTP log
// then gets an onError block.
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

// When the check reports offline, nothing reaches the server and statusCode stays empty. The
// request trace is still written, the general log prints the status as "null", and no onError
// block is written.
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
    // With both limits at 300 ms, an answer delayed by 100 ms succeeds. The same route delayed by
    // 2000 ms fails with no status and writes an onError block.
    client.setTimeouts(300, 300);
    backend.delayAnswers("/public/check-update", 100);
    EXPECT_TRUE(post(client, "/public/check-update").isOk());
    backend.delayAnswers("/public/check-update", 2000);
    const Result<Json> slow = post(client, "/public/check-update");
    ASSERT_TRUE(slow.isFailure());
    EXPECT_EQ(slow.failure().statusCode, std::nullopt);
    EXPECT_TRUE(logText("logApi").contains("onError"));

    // The built-in base URL is empty. A request against it must come back as a failed Result and
    // must not throw.
    AppHttpClient unconfigured(KorvelGlobal::instance()->korvelBaseUrl(), KorvelGlobal::backendApiKey());
    EXPECT_EQ(KorvelGlobal::instance()->korvelBaseUrl(), ""); // no built-in backend address
    EXPECT_TRUE(post(unconfigured, "/public/check-update").isFailure());
}

TEST_F(AppHttpClientTest, SecretsAreMaskedInTheHttpLog)
{
    AppHttpClient client(backend.baseUrl(), kApiKey);
    // Secret keys sit at the top level, inside a nested object and inside an object in an array.
    // This shows the masking walks the whole body and applies to each of these spellings.
    const Json body = {{"mobile", "0912"},
                       {"password", "hunter2-secret"},
                       {"pinCode", "4321-secret"},
                       {"auth", {{"apiToken", "tok-secret"}, {"api_key", "key-secret"}}},
                       {"items", Json::array({Json{{"refreshToken", "r-secret"}}})}};
    ASSERT_TRUE(post(client, "/public/check-update", body).isOk());
    EXPECT_EQ(backend.requests()[0].json()["password"], "hunter2-secret"); // sent intact
    const QString api = logText("logApi");
    // Every secret value contains "secret", so the word's absence shows that all five were masked.
    // Meanwhile "mobile" stays readable and "password" shows as "***".
    EXPECT_FALSE(api.contains("secret")) << api.toStdString();
    EXPECT_TRUE(api.contains("\"mobile\":\"0912\""));
    EXPECT_TRUE(api.contains("\"password\":\"***\""));
}

TEST(ApiStatusCodeHandlerTest, MapsCodesToActions)
{
    // The body status 0 maps to no action. Both -122 and 401 mean logout, and a missing code, 500
    // and -1 all fall back to showMessage.
    EXPECT_EQ(ApiStatusCodeHandler::getAction(0), ApiAction::none);
    EXPECT_EQ(ApiStatusCodeHandler::getAction(-122), ApiAction::logout);
    EXPECT_EQ(ApiStatusCodeHandler::getAction(401), ApiAction::logout);
    for (std::optional<int> code : {std::optional<int>(), std::optional<int>(500), std::optional<int>(-1)})
        EXPECT_EQ(ApiStatusCodeHandler::getAction(code), ApiAction::showMessage);
}

} // namespace

namespace {

// A loopback HTTPS server with a key and certificate made for this test run (by the openssl
// tool); it answers every complete request with a success body and counts what it decrypted.
class LoopbackTlsServer {
public:
    bool start(const QString &folder)
    {
        const QString key = folder + "/key.pem", cert = folder + "/cert.pem";
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return false;
        QFile k(key), c(cert);
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly))
            return false;
        certificate = QSslCertificate(c.readAll(), QSsl::Pem);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem));
        server.setSslConfiguration(config);
        // Each accepted socket gets its own readyRead handler, because one request can arrive in
        // several reads.
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [this] {
            while (auto *socket = qobject_cast<QSslSocket *>(server.nextPendingConnection()))
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { read(socket); });
        });
        // listen on LocalHost with no port, so the port comes from the system and baseUrl() reads
        // it back afterwards.
        return !certificate.isNull() && server.listen(QHostAddress::LocalHost);
    }
    QString baseUrl() const { return QString("https://127.0.0.1:%1").arg(server.serverPort()); }

    QSslServer server;
    QSslCertificate certificate;
    // Counts only complete requests that were decrypted. It stays 0 when the client aborts the
    // handshake.
    int requests = 0;

private:
    // Data for each socket builds up in its buffer until the blank line ending the headers
    // arrives, and then until the body announced by Content-Length is complete. The head is
    // lowercased so the header name matches in any case, and 15 is the length of
    // "content-length:". For example, "content-length: 2" needs end+4+2 bytes buffered before the
    // answer is sent.
    void read(QSslSocket *socket)
    {
        QByteArray &buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        // When Content-Length is the last header line, no "\r\n" follows it inside head, so
        // indexOf returns -1, the length goes negative and mid returns the rest of head. An absent
        // header counts as length 0.
        const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
        if (buffer.size() < end + 4 + length)
            return;
        ++requests;
        const QByteArray body = R"({"status":0,"data":{}})";
        // The canned body always has status 0. "Connection: close" plus disconnectFromHost means
        // each connection serves exactly one request.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QHash<QSslSocket *, QByteArray> _buffers;
};

} // namespace

// A server whose certificate the system does not trust is refused: the call fails generically
// without a status and the request never reaches the server. Trusting the same certificate makes
// the same call succeed, so the refusal is the certificate's and nothing else's.
TEST_F(AppHttpClientTest, AnUntrustedServerCertificateIsRefusedBeforeAnythingIsSent)
{
    QTemporaryDir folder;
    LoopbackTlsServer tls;
    // Without a TLS backend the test would fail for a reason other than the certificate, so it
    // stops here first.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    ASSERT_TRUE(tls.start(folder.path()));

    AppHttpClient client(tls.baseUrl(), kApiKey);
    // The body carries a token only to show that nothing reaches the server when the certificate
    // is refused.
    const Result<Json> refused = post(client, "/public/check-update", Json{{"apiToken", "tok"}});
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), AppHttpClient::genericErrorMessage());
    EXPECT_EQ(refused.failure().statusCode, std::nullopt);
    // Zero decrypted requests shows that the refusal came during the handshake, before any bytes
    // of the request were sent.
    EXPECT_EQ(tls.requests, 0);
    EXPECT_TRUE(logText("logApi").contains("========== onError Method POST " + tls.baseUrl() + "/public/check-update\n"));

    // The process-wide default is saved and replaced with one that also trusts the test
    // certificate. A new client is then built while that default is in force.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(tls.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    AppHttpClient trusted(tls.baseUrl(), kApiKey);
    const Result<Json> accepted = post(trusted, "/public/check-update");
    // The saved default is restored before any assertion, so a failing ASSERT cannot leave the
    // process trusting the test certificate.
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(accepted.isOk()) << accepted.failure().message().toStdString();
    EXPECT_EQ(tls.requests, 1);
}
