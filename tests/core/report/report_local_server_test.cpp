// The report server over real loopback HTTP: who may ask, what the SQL endpoint will run, which
// files it serves and where the relay may fetch from.
#include "core/database/dao/group_fixture.h"
#include "report/report_local_server.h"
#include "report_test_support.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTemporaryDir>

namespace korvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Each test gets a temporary folder holding the template folder "tpl" and a secret.txt outside it.
// It also gets a server on a free port with a fresh token and that base path, plus one group with
// two cheques. The cheques are 1,000,000 due on day 10 and 3,000,000 due on day 30.
class ReportServerTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        ASSERT_TRUE(files.isValid());
        base = files.filePath(QStringLiteral("tpl"));
        QDir().mkpath(base + QStringLiteral("/fonts"));
        write(base + QStringLiteral("/preview.html"), "<html>ok</html>");
        write(base + QStringLiteral("/fonts/a.woff2"), "font");
        write(base + QStringLiteral("/PHOTO.JPG"), "jpg");
        write(base + QStringLiteral("/template.ejs"), "ejs");
        // secret.txt lies outside the base path, so the path tests have a real file to try to
        // reach.
        write(files.filePath(QStringLiteral("secret.txt")), "secret");
        server = std::make_unique<ReportLocalServer>(std::make_shared<KorvelReportQueryExecutor>());
        // Port 0 lets the system pick a free port; port() returns the one actually bound.
        server->start(0);
        token = ReportLocalServer::newAccessToken();
        server->setAccessToken(token);
        server->setBasePath(base);
        addChequeGroup(QStringLiteral("g1"), QStringLiteral("Alpha"));
        addCheque(QStringLiteral("g1"), QStringLiteral("c1"), 1000000, day(10));
        // The later expected headDate of day(25) equals the amount-weighted mean (1e6·10 + 3e6·30)
        // / 4e6 = 25. The expected total is 4,000,000.
        addCheque(QStringLiteral("g1"), QStringLiteral("c2"), 3000000, day(30));
    }
    void TearDown() override
    {
        // The server is destroyed first, while the database it queries still exists.
        server.reset();
        GroupDaoTest::TearDown();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Sends the current token unless withToken is false, which the refusal tests use.
    RawAnswer get(const QByteArray &path, bool withToken = true)
    {
        std::vector<std::pair<QByteArray, QByteArray>> h;
        if (withToken)
            h.emplace_back("X-Report-Token", token.toLatin1());
        return rawHttp(server->port(), "GET", path, h);
    }
    RawAnswer sql(const QByteArray &body, const QByteArray &query = {})
    {
        // query is appended to the path as given, e.g. "?isBatch=TRUE".
        return rawHttp(server->port(), "POST", "/api/sql-query" + query, {{"X-Report-Token", token.toLatin1()}}, body);
    }
    // Parsing with exceptions off turns a non-JSON body into a discarded value, so comparisons
    // fail instead of the test throwing.
    static Json json(const RawAnswer &a) { return Json::parse(a.body.toStdString(), nullptr, false); }
    static QByteArray queryBody(const std::string &q) { return QByteArray::fromStdString(Json{{"query", q}}.dump()); }

    QTemporaryDir files;
    QString base;
    std::unique_ptr<ReportLocalServer> server;
    QString token;
};

TEST_F(ReportServerTest, RefusesRequestsWithoutTheTokenOrFromAnotherHost)
{
    // Each token is 64 characters long, and two calls give different tokens.
    EXPECT_EQ(ReportLocalServer::newAccessToken().size(), 64);
    EXPECT_NE(ReportLocalServer::newAccessToken(), ReportLocalServer::newAccessToken());

    const QByteArray body = queryBody("SELECT 1 AS a");
    EXPECT_EQ(rawHttp(server->port(), "POST", "/api/sql-query", {}, body).status, 403);
    // A well-formed but wrong token is refused just like a missing one.
    EXPECT_EQ(rawHttp(server->port(), "POST", "/api/sql-query", {{"X-Report-Token", QByteArray(64, 'a')}}, body).status, 403);
    // The token in the query string is not accepted: addresses end up in logs and history.
    EXPECT_EQ(rawHttp(server->port(), "POST", "/api/sql-query?token=" + token.toLatin1(), {}, body).status, 403);
    EXPECT_EQ(get("/preview.html", false).status, 403);
    EXPECT_EQ(get("/api/cors-proxy?url=http%3A%2F%2Fexample.com", false).status, 403);
    // A rebound name pointing at the loopback carries another Host.
    const RawAnswer rebound = rawHttp(server->port(), "GET", "/preview.html", {{"X-Report-Token", token.toLatin1()}}, {},
                                      "evil.example:" + QByteArray::number(server->port()));
    EXPECT_EQ(rebound.status, 403);
    // Even "localhost" without the port is refused.
    EXPECT_EQ(rawHttp(server->port(), "GET", "/preview.html", {{"X-Report-Token", token.toLatin1()}}, {}, "localhost").status, 403);

    // A later render's token replaces the earlier one.
    const QString old = token;
    token = ReportLocalServer::newAccessToken();
    server->setAccessToken(token);
    // After setAccessToken, only the newest token is accepted.
    EXPECT_EQ(rawHttp(server->port(), "POST", "/api/sql-query", {{"X-Report-Token", old.toLatin1()}}, body).status, 403);
    EXPECT_EQ(sql(body).status, 200);
}

TEST_F(ReportServerTest, AnswersQueriesWithRaasColumnsAndRefusesBadBodies)
{
    RawAnswer a = sql(queryBody("SELECT 1 AS a"));
    EXPECT_EQ(a.status, 200);
    // A successful query answers status 0 and a result array with one object per row, keyed by
    // column name.
    EXPECT_EQ(json(a), Json::parse(R"({"status":0,"result":[{"a":1}]})"));
    EXPECT_EQ(a.header("referrer-policy"), "no-referrer");
    // No CORS allow-origin header is sent, so pages from other origins cannot read the answer.
    EXPECT_TRUE(a.header("access-control-allow-origin").isEmpty());
    EXPECT_TRUE(a.header("content-type").startsWith("application/json"));

    // A plain SQL text as body runs as SQL; the raas of a group comes as a computed column.
    a = sql("SELECT uuid, uuid AS _raasCheck FROM CheckGroups");
    ASSERT_EQ(a.status, 200);
    // A column named _raasCheck that holds a group uuid comes back as an object with the group's
    // computed headDate and totalPrice.
    const Json raas = json(a)["result"][0]["_raasCheck"];
    EXPECT_EQ(raas["headDate"].get<qint64>(), day(25));
    EXPECT_EQ(raas["totalPrice"].get<double>(), 4000000.0);

    // Malformed requests get HTTP 400 with a message naming the problem.
    a = sql("");
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(json(a)["message"], "Empty request body");
    a = sql(R"({"sql":"SELECT 1"})");
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(json(a)["message"], "Missing or invalid \"query\" field");
    a = sql(R"({"query":""})");
    EXPECT_EQ(a.status, 400);

    // A query SQLite rejects still answers HTTP 200, with status -1 in the body. This differs from
    // the 400 given for a bad request shape.
    a = sql(queryBody("SELEC nonsense"));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(json(a)["status"], -1);

    // The isBatch value is matched without regard to case, and a batch answers with a message
    // instead of rows.
    a = sql(queryBody("SELECT 1"), "?isBatch=TRUE");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(json(a)["message"], "Batch executed");
}

// Values travel beside the SQL text and are bound in order: an id is matched as it is, whatever
// it holds, and the raas column of bound ids is computed as for ids in the text.
TEST_F(ReportServerTest, BindsTheGivenValuesToTheStatementsParameters)
{
    // This uuid holds a quote and a comment marker; bound as a value, it must match exactly, as
    // text.
    addChequeGroup(QStringLiteral("g2'); --"), QStringLiteral("Quote"));
    const auto withParams = [](const std::string &q, const Json &params) {
        return QByteArray::fromStdString(Json{{"query", q}, {"params", params}}.dump());
    };
    RawAnswer a = sql(withParams("SELECT ? AS t, ? AS i, ? AS r, ? AS b, ? AS n", Json::array({"x", 7, 2.5, true, nullptr})));
    ASSERT_EQ(a.status, 200);
    // true comes back as 1 because SQLite has no boolean type; null stays null.
    EXPECT_EQ(json(a), Json::parse(R"({"status":0,"result":[{"t":"x","i":7,"r":2.5,"b":1,"n":null}]})"));

    // One of the three ids does not exist, so two rows come back; ORDER BY puts "g1" before "g2');
    // --".
    a = sql(withParams("SELECT uuid, uuid AS _raasCheck FROM CheckGroups WHERE uuid IN (?, ?, ?) ORDER BY uuid",
                       Json::array({"g1", "g2'); --", "missing"})));
    ASSERT_EQ(a.status, 200);
    const Json rows = json(a)["result"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["_raasCheck"]["headDate"].get<qint64>(), day(25));
    EXPECT_EQ(rows[1]["uuid"], "g2'); --");
    // The second group has no cheques, so its computed total is 0.
    EXPECT_EQ(rows[1]["_raasCheck"]["totalPrice"].get<double>(), 0.0);

    // Each entry must be refused with 400 and this message. The cases are too few values, too many
    // values, a nested array, params given as an object, and params in batch mode.
    const struct {
        QByteArray body;
        const char *mode;
        int status;
        const char *message;
    } refused[] = {
        {withParams("SELECT ? AS a, ? AS b", Json::array({"x"})), "", 400, "The query takes 2 values, 1 were given"},
        {withParams("SELECT 1 AS a", Json::array({"x"})), "", 400, "The query takes 0 values, 1 were given"},
        {withParams("SELECT ? AS a", Json::array({Json::array({1})})), "", 400, "Value 1 is neither text, number, boolean nor null"},
        {withParams("SELECT ? AS a", Json::object()), "", 400, "Invalid \"params\" field"},
        {withParams("SELECT ? AS a", Json::array({"x"})), "?isBatch=true", 400, "Invalid \"params\" field"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.body.toStdString());
        a = sql(r.body, r.mode);
        EXPECT_EQ(a.status, r.status);
        EXPECT_EQ(json(a)["message"], r.message);
    }
    // Without values a parameter reads as null, as it always has.
    a = sql(queryBody("SELECT ? AS a"));
    EXPECT_EQ(json(a), Json::parse(R"({"status":0,"result":[{"a":null}]})"));
}

// The preview asks for compressed answers; the server sends every answer as it is (compressing a
// large page took the preview longer than the whole render).
TEST_F(ReportServerTest, SendsAnswersUncompressedWhateverTheClientAccepts)
{
    // About 200 KB, large enough that a server might choose to compress it.
    const QByteArray page = "<html>" + QByteArray(200000, 'x') + "</html>";
    write(base + QStringLiteral("/big.html"), page);
    // For each Accept-Encoding offer, both a file and a SQL answer must come back without
    // content-encoding and with the exact bytes.
    for (const QByteArray encodings : {QByteArray("gzip, deflate, br"), QByteArray("br"), QByteArray("gzip")}) {
        SCOPED_TRACE(encodings.toStdString());
        RawAnswer a = rawHttp(server->port(), "GET", "/big.html",
                              {{"X-Report-Token", token.toLatin1()}, {"Accept-Encoding", encodings}});
        EXPECT_EQ(a.status, 200);
        EXPECT_TRUE(a.header("content-encoding").isEmpty());
        EXPECT_EQ(a.body, page);
        a = rawHttp(server->port(), "POST", "/api/sql-query", {{"X-Report-Token", token.toLatin1()}, {"Accept-Encoding", encodings}},
                    queryBody("SELECT 1 AS a"));
        EXPECT_TRUE(a.header("content-encoding").isEmpty());
        EXPECT_EQ(json(a), Json::parse(R"({"status":0,"result":[{"a":1}]})"));
    }
}

// A file goes out in pieces as it is read: a long page (not a whole number of pieces, every byte
// value in it) arrives byte for byte with its length, as does an empty one, over one connection
// and several requests.
TEST_F(ReportServerTest, ServesLargeAndEmptyFilesByteForByte)
{
    // The length is 3 × 1,048,576 + 12,345 = 3,158,073 bytes.
    QByteArray page;
    page.reserve(3 * 1024 * 1024 + 12345);
    quint32 x = 7;
    while (page.size() < 3 * 1024 * 1024 + 12345) {
        // A linear congruential step; taking the top byte of the state gives varied byte values
        // from a fixed seed, so the page is the same on every run.
        x = x * 1103515245u + 12345u;
        page.append(char(x >> 24));
    }
    write(base + QStringLiteral("/long.html"), page);
    write(base + QStringLiteral("/empty.css"), QByteArray());
    // The second round checks that the server still answers correctly after a long file has been
    // sent.
    for (int round = 0; round < 2; ++round) {
        const RawAnswer a = get("/long.html");
        EXPECT_EQ(a.status, 200);
        // The type is exactly "text/html", with no charset added.
        EXPECT_EQ(a.header("content-type"), "text/html");
        EXPECT_EQ(a.header("content-length"), QByteArray::number(page.size()));
        // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints only the size instead of
        // megabytes of bytes.
        EXPECT_TRUE(a.body == page) << "got " << a.body.size() << " bytes";
        const RawAnswer e = get("/empty.css");
        EXPECT_EQ(e.status, 200);
        EXPECT_EQ(e.header("content-length"), "0");
        EXPECT_TRUE(e.body.isEmpty());
    }
}

TEST_F(ReportServerTest, RefusesEverySqlThatWouldChangeOrReachBeyondTheDatabase)
{
    const std::vector<std::pair<std::string, QByteArray>> refused = {
        {"DELETE FROM CheckGroups", {}},
        {"UPDATE CheckGroups SET name = 'x'", {}},
        {"INSERT INTO CheckGroups (uuid) VALUES ('z')", {}},
        {"DROP TABLE CheckGroups", {}},
        {"SELECT 1; DELETE FROM CheckGroups", {}},
        {"SELECT 1; SELECT 2", {}},
        {"ATTACH DATABASE '/tmp/korvel-attach.db' AS x", {}},
        {"PRAGMA writable_schema = 1", {}},
        {"PRAGMA journal_mode = DELETE", {}},
        {"CREATE TABLE t (a)", {}},
        {"DELETE FROM CheckGroups", "?isBatch=true"},
        {"UPDATE CheckDetails SET price = 0", "?isBatch=true"},
        {"WITH x AS (SELECT 1) DELETE FROM CheckGroups", {}},
    };
    for (const auto &[q, mode] : refused) {
        SCOPED_TRACE(q);
        const RawAnswer a = sql(queryBody(q), mode);
        // These are HTTP 400 with status -1, unlike a plain syntax error, which answers HTTP 200.
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(json(a)["status"], -1);
    }
    // The tables still hold what SetUp put in them: one group named Alpha and two cheques. The
    // ATTACH target was never created.
    EXPECT_EQ(count(QStringLiteral("CheckGroups")), 1);
    EXPECT_EQ(count(QStringLiteral("CheckDetails")), 2);
    EXPECT_EQ(db->select(QStringLiteral("SELECT name FROM CheckGroups")).at(0).text(u"name"), QStringLiteral("Alpha"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/korvel-attach.db")));
    // The application's own connection still writes.
    addChequeGroup(QStringLiteral("g2"), QStringLiteral("Beta"));
    EXPECT_EQ(json(sql(queryBody("SELECT COUNT(*) AS n FROM CheckGroups")))["result"][0]["n"], 2);
}

TEST_F(ReportServerTest, ServesOnlyFilesInsideTheTemplateFolder)
{
    RawAnswer a = get("/preview.html");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "<html>ok</html>");
    EXPECT_EQ(a.header("content-type"), "text/html");
    EXPECT_EQ(a.header("referrer-policy"), "no-referrer");
    EXPECT_EQ(get("/fonts/a.woff2").header("content-type"), "font/woff2");
    EXPECT_EQ(get("/PHOTO.JPG").header("content-type"), "image/jpeg");
    EXPECT_EQ(get("/template.ejs").header("content-type"), "image/jpeg");
    // %61 decodes to "a", so an encoded name that stays inside the folder is served.
    EXPECT_EQ(get("/fonts/%61.woff2").status, 200);

    // Forms of escape: plain dot-dot, nested dot-dot, encoded dots, an encoded slash, an absolute
    // path and a backslash. Each must get a 403, and no part of the secret may leak into the body.
    for (const QByteArray path : {"/../secret.txt", "/fonts/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
                                  "/fonts/%2e%2e/%2e%2e/secret.txt", "/%2Fetc%2Fpasswd", "/..%5Csecret.txt"}) {
        SCOPED_TRACE(path.toStdString());
        const RawAnswer refused = get(path);
        EXPECT_EQ(refused.status, 403);
        EXPECT_FALSE(refused.body.contains("secret"));
    }
    // The HTTP layer reads "//etc/passwd" as an authority and a path "/passwd": never the file.
    EXPECT_NE(get("//etc/passwd").status, 200);
    // A link inside the folder that points outside it is refused, whether it links to a file or a
    // directory.
    ASSERT_TRUE(QFile::link(files.filePath(QStringLiteral("secret.txt")), base + QStringLiteral("/link.txt")));
    EXPECT_EQ(get("/link.txt").status, 403);
    ASSERT_TRUE(QFile::link(files.path(), base + QStringLiteral("/up")));
    EXPECT_EQ(get("/up/secret.txt").status, 403);

    // The root, a missing file and a directory all answer 404, not a listing.
    EXPECT_EQ(get("/").status, 404);
    EXPECT_EQ(get("/missing.css").status, 404);
    EXPECT_EQ(get("/fonts").status, 404);

    ReportLocalServer fresh(std::make_shared<KorvelReportQueryExecutor>());
    fresh.start(0);
    fresh.setAccessToken(token);
    EXPECT_EQ(rawHttp(fresh.port(), "GET", "/preview.html", {{"X-Report-Token", token.toLatin1()}}).status, 503);
    EXPECT_EQ(fresh.baseUrl(), QStringLiteral("http://127.0.0.1:") + QString::number(fresh.port()));
}

TEST_F(ReportServerTest, BindingATakenPortFailsAndLeavesTheServerStopped)
{
    // A null executor is accepted here because the server never starts.
    ReportLocalServer other(nullptr);
    // Binding a port that is already in use throws; afterwards the server is not running and has
    // no baseUrl.
    EXPECT_THROW(other.start(server->port()), std::runtime_error);
    EXPECT_FALSE(other.isRunning());
    EXPECT_FALSE(other.baseUrl().has_value());
}

// Adds a real upstream HTTP server on the loopback, with a CSV answer, a 204 answer and a body 10
// bytes over the relay's cap.
class ReportProxyTest : public ReportServerTest {
protected:
    void SetUp() override
    {
        ReportServerTest::SetUp();
        upstream.route("/ok", [] { return QHttpServerResponse("text/csv", "a,b"); });
        upstream.route("/empty", [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent); });
        upstream.route("/big", [] { return QHttpServerResponse("application/octet-stream", QByteArray(ReportServerCorsProxy::maxAnswerBytes + 10, 'x')); });
        // listen returns 0 when it cannot bind.
        upstreamPort = upstream.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(upstreamPort, 0);
    }
    RawAnswer relay(const QString &url)
    {
        // The target URL is percent-encoded, so its own query and slashes stay inside the url
        // parameter.
        return get("/api/cors-proxy?url=" + QUrl::toPercentEncoding(url));
    }
    QString up(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(upstreamPort).arg(QLatin1String(path)); }

    QHttpServer upstream;
    quint16 upstreamPort = 0;
};

TEST_F(ReportProxyTest, FetchesOnlyPublicHttpAddresses)
{
    // Without a url parameter the answer is 400 with a plain-text message.
    EXPECT_EQ(get("/api/cors-proxy").status, 400);
    EXPECT_EQ(get("/api/cors-proxy").body, "Missing \"url\" query parameter");
    // By default the loopback (and every private or link-local address) is out of reach.
    EXPECT_EQ(relay(up("/ok")).status, 403);
    // Private ranges, link-local, IPv6 loopback and link-local, the unspecified address and
    // multicast are all refused with 403.
    for (const char *url : {"http://10.1.2.3/", "http://192.168.1.1/", "http://169.254.169.254/latest", "http://[::1]/",
                            "http://0.0.0.0/", "http://224.0.0.1/", "http://[fe80::1]/", "http://172.16.0.1/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(relay(QString::fromLatin1(url)).status, 403);
    }
    // Schemes other than http are refused with 400, before any address check.
    EXPECT_EQ(relay(QStringLiteral("file:///etc/passwd")).status, 400);
    EXPECT_EQ(relay(QStringLiteral("ftp://example.com/x")).status, 400);
    EXPECT_TRUE(ReportServerCorsProxy::isPublicAddress(QHostAddress(QStringLiteral("93.184.216.34"))));
    // An IPv4-mapped loopback address still counts as not public.
    EXPECT_FALSE(ReportServerCorsProxy::isPublicAddress(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
}

TEST_F(ReportProxyTest, RelaysUpstreamAnswersWithinTheCap)
{
    // Lets the loopback upstream through; the default filter would refuse it.
    server->corsProxy().setAddressFilter([](const QHostAddress &) { return true; });
    RawAnswer a = relay(up("/ok"));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "a,b");
    EXPECT_EQ(a.header("content-type"), "text/csv");
    EXPECT_TRUE(a.header("access-control-allow-origin").isEmpty());

    // An upstream 404 becomes a 500 with a "CORS proxy error: " text. A 204 becomes a 502 that
    // names the URL, and a body over the cap also gives 502.
    a = relay(up("/missing"));
    EXPECT_EQ(a.status, 500);
    EXPECT_TRUE(a.body.startsWith("CORS proxy error: "));
    a = relay(up("/empty"));
    EXPECT_EQ(a.status, 502);
    EXPECT_EQ(a.body, "Upstream returned 204 for: " + up("/empty").toUtf8());
    a = relay(up("/big"));
    EXPECT_EQ(a.status, 502);
}

} // namespace
} // namespace korvel::test
