// The report server under hostile clients, with a 100 ms heartbeat on the window's event loop:
// huge bodies refused from their headers, queries stopped at their budget and caps, idle and
// slow connections closed, malformed framing refused; and the relay's address rules.
#include "core/database/dao/group_fixture.h"
#include "report/report_local_server.h"
#include "report_test_support.h"
#include "support/gtest_qtry.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace korvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The longest pause of the event loop while it lives.
class Heartbeat {
public:
    Heartbeat()
    {
        _timer.setInterval(100);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.elapsed();
            _maxGap = std::max(_maxGap, now - _last);
            _last = now;
        });
        _clock.start();
        _timer.start();
    }
    qint64 maxGapMs() const { return std::max(_maxGap, _clock.elapsed() - _last); }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _maxGap = 0;
};

qint64 residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

int connectTo(quint16 port, int timeoutSeconds = 10)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    timeval tv{timeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Everything the server sends until it closes (or the socket's time-out).
QByteArray readToClose(int fd)
{
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return data;
        data.append(buffer, n);
    }
}

int statusOf(const QByteArray &answer) { return answer.split(' ').value(1).toInt(); }
QByteArray bodyOf(const QByteArray &answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

// Runs a blocking client on a thread of its own while the event loop keeps running here.
template <typename F>
auto offThread(F client) -> decltype(client())
{
    std::optional<decltype(client())> result;
    std::atomic<bool> done{false};
    std::thread t([&] {
        result = client();
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    t.join();
    EXPECT_TRUE(finished);
    return *result;
}

class ReportServerLimitsTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        ASSERT_TRUE(files.isValid());
        QFile page(files.filePath(QStringLiteral("preview.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html>ok</html>");
        page.close();
        addChequeGroup(QStringLiteral("g1"), QStringLiteral("Alpha"));
        addCheque(QStringLiteral("g1"), QStringLiteral("c1"), 1000000, day(10));
        startServer({}, {});
    }
    void TearDown() override
    {
        server.reset();
        GroupDaoTest::TearDown();
    }
    void startServer(ReportHttpLimits limits, ReportQueryLimits queryLimits)
    {
        server.reset();
        server = std::make_unique<ReportLocalServer>(std::make_shared<KorvelReportQueryExecutor>(queryLimits), nullptr, limits);
        server->start(0);
        token = ReportLocalServer::newAccessToken().toLatin1();
        server->setAccessToken(QString::fromLatin1(token));
        server->setBasePath(files.path());
        host = "127.0.0.1:" + QByteArray::number(server->port());
    }
    QByteArray head(const QByteArray &requestLine, const QByteArray &extra = {}, bool withToken = true) const
    {
        return requestLine + "\r\nHost: " + host + "\r\n" + (withToken ? "X-Report-Token: " + token + "\r\n" : QByteArray()) +
               extra + "Connection: close\r\n\r\n";
    }
    // One whole request from another thread; the answer as it came.
    QByteArray exchange(const QByteArray &request) const
    {
        const quint16 port = server->port();
        return offThread([port, request] {
            const int fd = connectTo(port);
            if (fd < 0)
                return QByteArray();
            sendAll(fd, request);
            const QByteArray answer = readToClose(fd);
            ::close(fd);
            return answer;
        });
    }
    QByteArray query(const std::string &sql) const
    {
        const QByteArray body = QByteArray::fromStdString(Json{{"query", sql}}.dump());
        return exchange(head("POST /api/sql-query HTTP/1.1", "Content-Length: " + QByteArray::number(body.size()) + "\r\n") + body);
    }

    QTemporaryDir files;
    std::unique_ptr<ReportLocalServer> server;
    QByteArray token;
    QByteArray host;
};

TEST_F(ReportServerLimitsTest, AHugeBodyIsRefusedFromItsHeadersWithoutGrowingOrPausingTheWindow)
{
    constexpr qint64 huge = 100ll * 1024 * 1024;
    const quint16 port = server->port();
    const qint64 before = residentBytes();
    Heartbeat heartbeat;
    struct Outcome {
        int status = 0;
        qint64 bodySent = 0;
    };
    // Without a token, and with one but declaring more than the cap: answered before the body,
    // which is never read; the connection closes under the sender.
    for (const bool withToken : {false, true}) {
        SCOPED_TRACE(withToken);
        const QByteArray request = head("POST /api/sql-query HTTP/1.1", "Content-Length: " + QByteArray::number(huge) + "\r\n", withToken);
        const Outcome outcome = offThread([port, request] {
            Outcome o;
            const int fd = connectTo(port, 5);
            sendAll(fd, request);
            char answer[512] = {};
            const ssize_t n = ::recv(fd, answer, sizeof answer - 1, 0);
            o.status = n > 0 ? statusOf(QByteArray(answer, int(n))) : -1;
            const QByteArray chunk(64 * 1024, 'x');
            while (o.bodySent < huge && sendAll(fd, chunk))
                o.bodySent += chunk.size();
            ::close(fd);
            return o;
        });
        EXPECT_EQ(outcome.status, withToken ? 413 : 403);
        EXPECT_LT(outcome.bodySent, huge / 4);
    }
    EXPECT_LT(heartbeat.maxGapMs(), 200);
    EXPECT_LT(residentBytes() - before, 8ll * 1024 * 1024);

    // A chunked body that only shows its size as it comes is cut off at the cap.
    QByteArray chunked = head("POST /api/sql-query HTTP/1.1", "Transfer-Encoding: chunked\r\n");
    const QByteArray piece(64 * 1024, ' ');
    for (int i = 0; i < 40; ++i)
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    chunked += "0\r\n\r\n";
    const QByteArray answer = exchange(chunked);
    EXPECT_EQ(statusOf(answer), 413);
    EXPECT_EQ(Json::parse(bodyOf(answer).toStdString())["message"], "Request body too large");
    EXPECT_EQ(statusOf(query("SELECT 1 AS a")), 200);
}

TEST_F(ReportServerLimitsTest, QueriesEndAtTheirBudgetAndCapsWhileTheWindowKeepsTicking)
{
    startServer({}, {.timeBudgetMs = 500, .maxRows = 1000, .maxResultBytes = 4 * 1024 * 1024, .maxValueBytes = 1024 * 1024});
    Heartbeat heartbeat;
    struct Case {
        const char *sql;
        int status;
    };
    const Case cases[] = {
        // Never yields a row: only the budget stops it.
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c", 503},
        // Rows without end: the row cap.
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c", 507},
        // Larger than any value may be.
        {"SELECT zeroblob(20000000) AS b", 507},
        // Within the value limit, but as byte numbers larger than the answer may be.
        {"SELECT zeroblob(1000000) AS a, zeroblob(1000000) AS b", 507},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QElapsedTimer took;
        took.start();
        const QByteArray answer = query(c.sql);
        EXPECT_EQ(statusOf(answer), c.status);
        const Json json = Json::parse(bodyOf(answer).toStdString(), nullptr, false);
        EXPECT_EQ(json.value("status", 0), -1);
        EXPECT_FALSE(json.value("message", std::string()).empty());
        EXPECT_LT(took.elapsed(), 3000);
    }
    EXPECT_LT(heartbeat.maxGapMs(), 200);

    // The raas columns are read on the server's own connection; ordinary queries still answer.
    const QByteArray answer = query("SELECT uuid, uuid AS _raasCheck FROM CheckGroups");
    ASSERT_EQ(statusOf(answer), 200);
    EXPECT_EQ(Json::parse(bodyOf(answer).toStdString())["result"][0]["_raasCheck"]["totalPrice"].get<double>(), 1000000.0);
}

TEST_F(ReportServerLimitsTest, IdleAndSlowConnectionsNeitherPileUpNorStopANewRequest)
{
    // Two thousand sockets of this process on top of the server's own.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlimit saved = files;
    if (files.rlim_cur < 4096) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 2600)
        GTEST_SKIP() << "the descriptor limit cannot be raised far enough";

    std::vector<int> idle;
    for (int i = 0; i < 2000; ++i) {
        const int fd = connectTo(server->port());
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    // A new request still gets through, and the server holds no more than its cap.
    const RawAnswer a = rawHttp(server->port(), "GET", "/preview.html", {{"X-Report-Token", token}});
    EXPECT_EQ(a.status, 200);
    EXPECT_LE(server->openConnections(), ReportHttpLimits{}.maxConnections);
    for (const int fd : idle)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // A connection that says nothing, or never finishes its headers, is closed when its time is up.
    startServer({.headerWaitMs = 300, .idleTimeoutMs = 300}, {});
    const quint16 port = server->port();
    const QByteArray half = "GET /preview.html HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray &said : {QByteArray(), half}) {
        const auto closedAfter = offThread([port, said] {
            QElapsedTimer t;
            t.start();
            const int fd = connectTo(port, 5);
            sendAll(fd, said);
            const QByteArray got = readToClose(fd);
            ::close(fd);
            return got.isEmpty() ? t.elapsed() : qint64(-1);
        });
        EXPECT_GE(closedAfter, 250);
        EXPECT_LT(closedAfter, 2000);
    }
    EXPECT_EQ(rawHttp(server->port(), "GET", "/preview.html", {{"X-Report-Token", token}}).status, 200);
}

TEST_F(ReportServerLimitsTest, RefusesMalformedTargetsHostsAndFraming)
{
    const struct {
        QByteArray request;
        int status;
    } cases[] = {
        // The absolute form counts its own authority, not Host.
        {head("GET http://evil.example/preview.html HTTP/1.1"), 400},
        {head("GET http://127.0.0.1:1/preview.html HTTP/1.1"), 400},
        {head("GET http://" + host + "/preview.html HTTP/1.1"), 200},
        {head("OPTIONS * HTTP/1.1"), 400},
        {head("GET /preview.html HTTP/1.1", "Host: " + host + "\r\n"), 400},
        {head("GET /preview.html HTTP/1.1", "Host: evil.example\r\n"), 400},
        {"GET /preview.html HTTP/1.1\r\nX-Report-Token: " + token + "\r\nConnection: close\r\n\r\n", 400},
        {head("GET /preview.html HTTP/1.1", "X-Report-Token: " + token + "\r\n"), 403},
        // Framing that two readers could read two ways, or a body that could unpack to any size.
        {head("POST /api/sql-query HTTP/1.1", "Content-Length: 8\r\nTransfer-Encoding: chunked\r\n") + "SELECT 1", 400},
        {head("POST /api/sql-query HTTP/1.1", "Content-Length: 8\r\nContent-Length: 9\r\n") + "SELECT 1", 400},
        {head("POST /api/sql-query HTTP/1.1", "Content-Length: 8\r\nContent-Encoding: gzip\r\n") + "SELECT 1", 415},
        {head("POST /api/sql-query HTTP/1.1", "Content-Length: 8\r\n") + "SELECT 1", 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        EXPECT_EQ(statusOf(exchange(c.request)), c.status);
    }
}

TEST_F(ReportServerLimitsTest, NoConnectionOfTheProcessRegistersTokenizersAndReportsCannotReadTheirAddresses)
{
    // The report connection refuses the function outright (one argument tells a library address).
    const QByteArray refused = query("SELECT fts3_tokenizer('simple') AS p");
    EXPECT_EQ(statusOf(refused), 400) << refused.toStdString();
    // The workspace's own connection, and one any code of the process opens, have the two-argument
    // form switched off.
    EXPECT_THROW(db->select(QStringLiteral("SELECT fts3_tokenizer('mine', X'0100000000000000')")), std::exception);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &other), SQLITE_OK);
    int enabled = -1;
    sqlite3_db_config(other, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, -1, &enabled);
    EXPECT_EQ(enabled, 0);
    sqlite3_close(other);
}

TEST(ReportRelayAddresses, RefusesPrivateAddressesHiddenInIpv6Forms)
{
    const struct {
        const char *address;
        bool allowed;
    } cases[] = {
        {"64:ff9b::7f00:1", false},  // NAT64 of 127.0.0.1
        {"64:ff9b::808:808", false}, // NAT64 of a public address: the translator is someone else's
        {"2002:7f00:1::", false},    // 6to4 of 127.0.0.1
        {"2002:c0a8:101::1", false}, // 6to4 of 192.168.1.1
        {"::7f00:1", false},         // IPv4-compatible 127.0.0.1
        {"::a00:1", false},          // IPv4-compatible 10.0.0.1
        {"::ffff:10.0.0.1", false},
        {"2606:4700:4700::1111", true},
        {"93.184.216.34", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ReportServerCorsProxy::isPublicAddress(QHostAddress(QLatin1String(c.address))), c.allowed);
    }
}

TEST_F(ReportServerLimitsTest, HttpsRelaysConnectToTheCheckedAddressAndNameTheHostInTls)
{
    // The name is looked up once, checked, and that address is the one connected to.
    QTcpServer upstream;
    ASSERT_TRUE(upstream.listen(QHostAddress::LocalHost, 0));
    QByteArray hello;
    QObject::connect(&upstream, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = upstream.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [s, &hello] {
            hello += s->readAll();
            s->close();
        });
    });
    QStringList looked;
    server->corsProxy().setResolver([&looked](const QString &name) {
        looked << name;
        return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
    });
    server->corsProxy().setAddressFilter([](const QHostAddress &a) { return a == QHostAddress(QHostAddress::LocalHost); });
    const QString url = QStringLiteral("https://pinned.example:%1/data.json").arg(upstream.serverPort());
    const RawAnswer a = rawHttp(server->port(), "GET", "/api/cors-proxy?url=" + QUrl::toPercentEncoding(url), {{"X-Report-Token", token}});
    EXPECT_EQ(a.status, 500);
    EXPECT_TRUE(a.body.startsWith("CORS proxy error: "));
    EXPECT_EQ(looked, QStringList{QStringLiteral("pinned.example")});
    ASSERT_FALSE(hello.isEmpty());
    EXPECT_EQ(quint8(hello.at(0)), 0x16); // a TLS handshake
    EXPECT_TRUE(hello.contains("pinned.example")); // its server name
}

} // namespace
} // namespace korvel::test
