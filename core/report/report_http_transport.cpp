// The only source that includes cpp-httplib's header.
#include "report/report_http_transport.h"

#include <httplib.h>

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace korvel {

QList<QByteArray> ReportHttpRequestHead::values(const QByteArray &name) const
{
    QList<QByteArray> found;
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            found << v;
    return found;
}

namespace {

using Clock = std::chrono::steady_clock;

// Headers larger than this are not waited for: the request goes to the parser, which refuses it.
constexpr std::size_t headerPeekBytes = 64 * 1024;

struct Connection {
    int fd = -1;
    std::string pending; // read from the socket, not yet taken by the parser
    std::size_t pendingOffset = 0;
    Clock::time_point since;    // when it started waiting (for its first or its next request)
    Clock::time_point deadline; // parked: when it is closed; served: when reading must be done
    qint64 readBudget = 0;      // bytes the request being served may still read
    int served = 0;
    bool closeAfterAnswer = false;
    int writeTimeoutMs = 0;

    bool hasPending() const { return pendingOffset < pending.size(); }
};

// The connection a worker thread is serving, for the handlers httplib calls on that thread.
thread_local Connection *currentConnection = nullptr;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 1 << 30));
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
}

// The socket as httplib's parser reads and writes it: buffered reads that stop at the request's
// deadline and byte budget, writes that give up when the peer stops reading.
class ConnectionStream final : public httplib::Stream {
public:
    explicit ConnectionStream(Connection &c) : _c(c) {}

    bool is_readable() const override { return _c.hasPending() || waitFor(_c.fd, POLLIN, remainingMs(_c.deadline)); }
    bool is_writable() const override { return waitFor(_c.fd, POLLOUT, _c.writeTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (_c.hasPending()) {
            const std::size_t n = std::min(size, _c.pending.size() - _c.pendingOffset);
            std::memcpy(ptr, _c.pending.data() + _c.pendingOffset, n);
            _c.pendingOffset += n;
            if (!_c.hasPending()) {
                _c.pending.clear();
                _c.pendingOffset = 0;
            }
            return ssize_t(n);
        }
        char buffer[16 * 1024];
        for (;;) {
            if (_c.readBudget <= 0)
                return -1;
            const ssize_t n = ::recv(_c.fd, buffer, std::min<qint64>(sizeof buffer, _c.readBudget), 0);
            if (n > 0) {
                _c.readBudget -= n;
                const std::size_t given = std::min(size, std::size_t(n));
                std::memcpy(ptr, buffer, given);
                if (std::size_t(n) > given)
                    _c.pending.assign(buffer + given, std::size_t(n) - given);
                return ssize_t(given);
            }
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(_c.fd, POLLIN, remainingMs(_c.deadline)))
                return -1;
        }
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        for (;;) {
            const ssize_t n = ::send(_c.fd, ptr, size, MSG_NOSIGNAL);
            if (n >= 0)
                return n;
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(_c.fd, POLLOUT, _c.writeTimeoutMs))
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { addressOf(true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { addressOf(false, ip, port); }
    socket_t socket() const override { return _c.fd; }

private:
    void addressOf(bool peer, std::string &ip, int &port) const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        const int rc = peer ? ::getpeername(_c.fd, reinterpret_cast<sockaddr *>(&address), &length)
                            : ::getsockname(_c.fd, reinterpret_cast<sockaddr *>(&address), &length);
        if (rc != 0 || address.sin_family != AF_INET)
            return;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(address.sin_port);
    }

    Connection &_c;
};

// httplib hands each accepted socket to its task queue; ours takes it on the accepting thread,
// where adopting it only parks it with the poller.
class InlineQueue final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

void writeAnswer(httplib::Response &res, const ReportHttpAnswer &answer)
{
    res.status = answer.status;
    // An empty file goes out as an empty body: the library announces no length for a provider
    // of nothing.
    const qint64 fileSize = answer.file ? answer.file->size() : 0;
    const bool streamed = fileSize > 0;
    if (!answer.contentType.isEmpty() && !streamed)
        res.set_header("Content-Type", answer.contentType.toStdString());
    // The page's address holds nothing secret, but it is nobody else's business either.
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    for (const auto &[k, v] : answer.headers)
        res.set_header(k.toStdString(), v.toStdString());
    if (!streamed) {
        res.body.assign(answer.body.constData(), std::size_t(answer.body.size()));
        return;
    }
    // Its length is fixed now; a file cut short meanwhile ends the connection instead of the
    // answer going out with fewer bytes than it announced. (A page the render replaces is a new
    // file; the one open here is read whole.)
    const std::shared_ptr<QFile> file = answer.file;
    res.set_content_provider(std::size_t(fileSize), answer.contentType.toStdString(),
                             [file](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                 char piece[64 * 1024];
                                 for (;;) {
                                     const ssize_t n = ::pread(file->handle(), piece, std::min(length, sizeof piece), off_t(offset));
                                     if (n > 0)
                                         return sink.write(piece, std::size_t(n));
                                     if (n < 0 && errno == EINTR)
                                         continue;
                                     return false;
                                 }
                             });
}

bool allDigits(const std::string &text)
{
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

class ReportHttpTransport::Impl final : public httplib::Server {
public:
    Impl(ReportHttpLimits limits, QByteArray bodyPath, ReportHttpTransport::Gate gate, ReportHttpTransport::Handler handler)
        : _limits(limits), _bodyPath(bodyPath.toStdString()), _gate(std::move(gate)), _handler(std::move(handler))
    {
        new_task_queue = [] { return new InlineQueue; };
        set_keep_alive_max_count(std::size_t(std::max(1, _limits.maxRequestsPerConnection)));
        set_keep_alive_timeout(std::max(1, _limits.idleTimeoutMs / 1000));
        // Only what every listener needs: no SO_REUSEPORT (a second server must not share the port)
        // and no descriptor handed to a child process.
        set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            ::fcntl(sock, F_SETFD, FD_CLOEXEC);
        });
        set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) { return preRoute(req, res); });
        set_expect_100_continue_handler([this](const httplib::Request &req, httplib::Response &res) {
            // The client waits for our word before sending the body: a refusal goes out instead.
            if (auto refused = screen(req)) {
                writeAnswer(res, *refused);
                if (currentConnection)
                    currentConnection->closeAfterAnswer = true;
                return refused->status;
            }
            return 100;
        });
        set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            writeAnswer(res, ReportHttpAnswer::plain(500, "Error: internal error"));
        });
        Post(_bodyPath, [this](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
            readBodyAndHandle(req, res, reader);
        });
    }

    ~Impl() override { shutdownAll(); }

    quint16 bindPort(quint16 port)
    {
        const int bound = port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
        if (bound <= 0)
            throw std::runtime_error("Report server could not bind 127.0.0.1:" + std::to_string(port) + ": " +
                                     std::strerror(errno));
        // The library listens with a backlog of five; a burst of connections must not wait for SYN
        // retries.
        ::listen(svr_sock_, SOMAXCONN);
        _absolutePrefix = "http://127.0.0.1:" + std::to_string(bound);
        Post(_absolutePrefix + _bodyPath, [this](const httplib::Request &req, httplib::Response &res,
                                                 const httplib::ContentReader &reader) { readBodyAndHandle(req, res, reader); });
        return quint16(bound);
    }

    void serve()
    {

        _epoll = ::epoll_create1(EPOLL_CLOEXEC);
        _wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (_epoll < 0 || _wake < 0)
            throw std::runtime_error("Report server could not start its poller");
        epoll_event wakeEvent{};
        wakeEvent.events = EPOLLIN;
        wakeEvent.data.fd = _wake;
        ::epoll_ctl(_epoll, EPOLL_CTL_ADD, _wake, &wakeEvent);

        _poller = std::thread([this] { pollLoop(); });
        for (int i = 0; i < std::max(1, _limits.workers); ++i)
            _workers.emplace_back([this] { workLoop(); });
        _listener = std::thread([this] { listen_after_bind(); });
    }

    int openConnections() const { return _open.load(); }

private:
    // Accepted sockets arrive here, on the accepting thread.
    bool process_and_close_socket(socket_t sock) override
    {
        ::fcntl(sock, F_SETFD, FD_CLOEXEC);
        ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
        std::unique_lock lock(_mutex);
        if (_stopping) {
            ::close(sock);
            return false;
        }
        if (_open.load() >= _limits.maxConnections && !evictLongestIdle()) {
            lock.unlock();
            static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] const ssize_t sent = ::send(sock, busy, sizeof busy - 1, MSG_NOSIGNAL);
            ::close(sock);
            return false;
        }
        auto c = std::make_unique<Connection>();
        c->fd = sock;
        c->writeTimeoutMs = _limits.requestTimeoutMs;
        ++_open;
        park(std::move(c), _limits.headerWaitMs);
        return true;
    }

    // Under _mutex.
    void park(std::unique_ptr<Connection> c, int waitMs)
    {
        c->since = Clock::now();
        c->deadline = c->since + std::chrono::milliseconds(waitMs);
        epoll_event event{};
        // Edge-triggered: a connection whose headers are still incomplete is looked at again only
        // when more bytes come.
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        event.data.fd = c->fd;
        const int fd = c->fd;
        _parked.emplace(fd, std::move(c));
        if (::epoll_ctl(_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
            closeParked(fd);
    }

    // Under _mutex.
    void closeParked(int fd)
    {
        const auto it = _parked.find(fd);
        if (it == _parked.end())
            return;
        ::epoll_ctl(_epoll, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        _parked.erase(it);
        --_open;
    }

    // Under _mutex.
    bool evictLongestIdle()
    {
        auto oldest = _parked.end();
        for (auto it = _parked.begin(); it != _parked.end(); ++it)
            if (oldest == _parked.end() || it->second->since < oldest->second->since)
                oldest = it;
        if (oldest == _parked.end())
            return false;
        closeParked(oldest->first);
        return true;
    }

    void pollLoop()
    {
        std::vector<epoll_event> events(256);
        std::vector<char> peek(headerPeekBytes);
        auto nextSweep = Clock::now();
        for (;;) {
            const int n = ::epoll_wait(_epoll, events.data(), int(events.size()), 100);
            std::lock_guard lock(_mutex);
            if (_stopping)
                return;
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == _wake) {
                    eventfd_t drained;
                    ::eventfd_read(_wake, &drained);
                    continue;
                }
                const auto it = _parked.find(fd);
                if (it == _parked.end())
                    continue;
                const ssize_t got = ::recv(fd, peek.data(), peek.size(), MSG_PEEK | MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    closeParked(fd); // the peer went away without a request
                    continue;
                }
                if (got < 0)
                    continue;
                const bool headersComplete = ::memmem(peek.data(), std::size_t(got), "\r\n\r\n", 4) != nullptr;
                if (headersComplete || std::size_t(got) >= peek.size() || (events[i].events & EPOLLRDHUP))
                    dispatch(fd);
            }
            const auto now = Clock::now();
            if (now >= nextSweep) {
                std::vector<int> expired;
                for (const auto &[fd, c] : _parked)
                    if (c->deadline <= now)
                        expired.push_back(fd);
                for (const int fd : expired)
                    closeParked(fd);
                nextSweep = now + std::chrono::milliseconds(50);
            }
        }
    }

    // Under _mutex: from the poller to the workers.
    void dispatch(int fd)
    {
        const auto it = _parked.find(fd);
        ::epoll_ctl(_epoll, EPOLL_CTL_DEL, fd, nullptr);
        _ready.push_back(std::move(it->second));
        _parked.erase(it);
        _readyChanged.notify_one();
    }

    void workLoop()
    {
        for (;;) {
            std::unique_ptr<Connection> c;
            {
                std::unique_lock lock(_mutex);
                _readyChanged.wait(lock, [this] { return _stopping || !_ready.empty(); });
                if (_stopping)
                    return;
                c = std::move(_ready.front());
                _ready.pop_front();
                _busy.insert(c->fd);
            }
            const bool keep = serveOne(*c);
            std::lock_guard lock(_mutex);
            _busy.erase(c->fd);
            if (!keep || _stopping) {
                ::close(c->fd);
                --_open;
            } else if (c->hasPending()) {
                _ready.push_back(std::move(c)); // a pipelined request is already here
                _readyChanged.notify_one();
            } else {
                park(std::move(c), _limits.idleTimeoutMs);
            }
        }
    }

    // One request on the connection; whether the connection stays open.
    bool serveOne(Connection &c)
    {
        c.deadline = Clock::now() + std::chrono::milliseconds(_limits.requestTimeoutMs);
        // Headers, the body (chunked framing at most doubles it) and some slack; past it reading fails.
        c.readBudget = qint64(headerPeekBytes) * 2 + _limits.maxBodyBytes * 2;
        c.closeAfterAnswer = false;
        const bool last = c.served + 1 >= _limits.maxRequestsPerConnection;
        bool closed = false;
        ConnectionStream stream(c);
        currentConnection = &c;
        const bool ok = process_request(stream, last, closed, nullptr);
        currentConnection = nullptr;
        ++c.served;
        return ok && !closed && !last && !c.closeAfterAnswer;
    }

    static bool declaresBody(const httplib::Request &req)
    {
        return req.has_header("Transfer-Encoding") ||
               (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
    }

    ReportHttpRequestHead headOf(const httplib::Request &req) const
    {
        ReportHttpRequestHead head;
        head.method = QByteArray::fromStdString(req.method);
        head.target = QByteArray::fromStdString(req.target);
        for (const auto &[k, v] : req.headers)
            head.headers.emplace_back(QByteArray::fromStdString(k), QByteArray::fromStdString(v));
        return head;
    }

    // The framing rules and the owner's gate, from the headers alone.
    std::optional<ReportHttpAnswer> screen(const httplib::Request &req) const
    {
        // Two lengths, or a length beside a transfer coding, can be read two ways: smuggling.
        if (req.get_header_value_count("Content-Length") > 1 ||
            (req.has_header("Transfer-Encoding") && req.has_header("Content-Length")))
            return ReportHttpAnswer::empty(400);
        if (req.has_header("Transfer-Encoding") &&
            (req.get_header_value_count("Transfer-Encoding") > 1 ||
             QByteArray::fromStdString(req.get_header_value("Transfer-Encoding")).trimmed().toLower() != "chunked"))
            return ReportHttpAnswer::empty(501);
        if (req.has_header("Content-Length") && !allDigits(req.get_header_value("Content-Length")))
            return ReportHttpAnswer::empty(400);
        try {
            if (auto refused = _gate(headOf(req)))
                return refused;
        } catch (const std::exception &e) {
            return ReportHttpAnswer::plain(500, QByteArray("Error: ") + e.what());
        }
        if (req.has_header("Content-Length") && std::stoll(req.get_header_value("Content-Length")) > _limits.maxBodyBytes)
            return tooLarge();
        // A compressed body could unpack to any size.
        if (req.has_header("Content-Encoding") &&
            QByteArray::fromStdString(req.get_header_value("Content-Encoding")).trimmed().toLower() != "identity")
            return ReportHttpAnswer::empty(415);
        return std::nullopt;
    }

    static ReportHttpAnswer tooLarge()
    {
        return {413, QByteArrayLiteral(R"({"status":-1,"message":"Request body too large"})"),
                QByteArrayLiteral("application/json; charset=utf-8"), {}, {}};
    }

    bool isBodyPath(const std::string &path) const { return path == _bodyPath || path == _absolutePrefix + _bodyPath; }

    HandlerResponse preRoute(const httplib::Request &req, httplib::Response &res)
    {
        // Answers go out as they are: the library would otherwise compress every text answer the
        // client accepts compressed (brotli of a large report page costs the preview many seconds,
        // for bytes that only cross the loopback). The request object is the library's own,
        // not a constant one.
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
        const bool body = declaresBody(req);
        if (auto refused = screen(req)) {
            writeAnswer(res, *refused);
        } else if (body && req.method == "POST" && isBodyPath(req.path)) {
            return HandlerResponse::Unhandled; // the body is read through readBodyAndHandle
        } else {
            writeAnswer(res, handle(headOf(req), {}));
        }
        // An unread body would be taken for the next request.
        if (body && currentConnection) {
            currentConnection->closeAfterAnswer = true;
            res.set_header("Connection", "close");
        }
        return HandlerResponse::Handled;
    }

    void readBodyAndHandle(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
    {
        QByteArray body;
        bool over = false;
        const bool complete = reader([&](const char *data, size_t length) {
            if (body.size() + qint64(length) > _limits.maxBodyBytes) {
                over = true;
                return false;
            }
            body.append(data, qsizetype(length));
            return true;
        });
        if (!complete) {
            if (currentConnection)
                currentConnection->closeAfterAnswer = true;
            res.set_header("Connection", "close");
            writeAnswer(res, over ? tooLarge() : ReportHttpAnswer::empty(400));
            return;
        }
        writeAnswer(res, handle(headOf(req), body));
    }

    ReportHttpAnswer handle(const ReportHttpRequestHead &head, const QByteArray &body) const
    {
        try {
            return _handler(head, body);
        } catch (const std::exception &e) {
            return ReportHttpAnswer::plain(500, QByteArray("Error: ") + e.what());
        }
    }

    void shutdownAll()
    {
        // Closing the listening socket ends the accepting loop, whether or not it has started.
        const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
        if (listening != INVALID_SOCKET) {
            ::shutdown(listening, SHUT_RDWR);
            ::close(listening);
        }
        if (_listener.joinable())
            _listener.join();
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            // Workers blocked on a slow peer return at once.
            for (const int fd : _busy)
                ::shutdown(fd, SHUT_RDWR);
        }
        _readyChanged.notify_all();
        if (_wake >= 0)
            ::eventfd_write(_wake, 1);
        if (_poller.joinable())
            _poller.join();
        for (auto &w : _workers)
            w.join();
        for (auto &[fd, c] : _parked)
            ::close(fd);
        for (auto &c : _ready)
            ::close(c->fd);
        _parked.clear();
        _ready.clear();
        _open = 0;
        if (_epoll >= 0)
            ::close(_epoll);
        if (_wake >= 0)
            ::close(_wake);
    }

    const ReportHttpLimits _limits;
    const std::string _bodyPath;
    std::string _absolutePrefix;
    const ReportHttpTransport::Gate _gate;
    const ReportHttpTransport::Handler _handler;

    int _epoll = -1;
    int _wake = -1;
    std::thread _listener;
    std::thread _poller;
    std::vector<std::thread> _workers;

    std::mutex _mutex;
    std::condition_variable _readyChanged;
    std::unordered_map<int, std::unique_ptr<Connection>> _parked;
    std::deque<std::unique_ptr<Connection>> _ready;
    std::unordered_set<int> _busy;
    std::atomic<int> _open{0};
    bool _stopping = false;
};

ReportHttpTransport::ReportHttpTransport(ReportHttpLimits limits, QByteArray bodyPath, Gate gate, Handler handler)
    : _impl(std::make_unique<Impl>(limits, std::move(bodyPath), std::move(gate), std::move(handler)))
{
}

ReportHttpTransport::~ReportHttpTransport() = default;

quint16 ReportHttpTransport::bind(quint16 port) { return _impl->bindPort(port); }

void ReportHttpTransport::serve() { _impl->serve(); }

int ReportHttpTransport::openConnections() const { return _impl->openConnections(); }

} // namespace korvel
