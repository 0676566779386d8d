#pragma once
// A real HTTP server on 127.0.0.1 (ephemeral port) that stands in for the maker's backend in
// tests. Endpoints answer from memory; switches make a path answer with an HTTP error, with a
// body "status" other than 0, slowly, or not at all. Later work adds endpoints with on().
#include <QByteArray>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <vector>

namespace korvel::test {

class FakeBackend : public QObject {
public:
    using Json = nlohmann::ordered_json;

    struct Request {
        QByteArray method;
        QString path; // without the query
        QUrl url;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
        Json json() const;
    };
    struct Response {
        int httpStatus = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray contentType = "application/json";
        bool omitContentLength = false; // the body then ends when the connection closes
    };
    using Handler = std::function<Response(const Request &)>;

    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    // Listens on 127.0.0.1 with a port chosen by the system.
    bool start();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Adds or replaces the handler of a path (any method).
    void on(const QString &path, Handler handler);
    static Response json(const Json &body, int httpStatus = 200);

    // Switches, per path.
    void failWithHttpStatus(const QString &path, int httpStatus, const QByteArray &reason = "Internal Server Error");
    void answerWithStatus(const QString &path, int status, const QString &error = QString());
    void delayAnswers(const QString &path, int ms);
    void neverAnswer(const QString &path);
    void clearSwitches();

    // The update-check endpoint "/public/check-update" answers {"status":0,"data":<this>}.
    void setUpdateData(const Json &data) { _updateData = data; }

    const std::vector<Request> &requests() const { return _requests; }
    std::vector<Request> requestsTo(const QString &path) const;

private:
    void onConnection();
    void handle(QTcpSocket *socket, const Request &request);
    static void write(QTcpSocket *socket, const Response &response);

    QTcpServer _server;
    QHash<QString, Handler> _handlers;
    QHash<QString, std::pair<int, QByteArray>> _httpFailures;
    QHash<QString, std::pair<int, QString>> _statusFailures;
    QHash<QString, int> _delays;
    QHash<QString, bool> _silent;
    std::vector<Request> _requests;
    Json _updateData;
};

// Runs the event loop until the task has finished and returns its result (for results that are
// not default-constructible, which QCoro::waitFor needs). Gives up after timeoutMs.
template <typename T>
std::optional<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    std::optional<T> out;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        out.emplace(co_await std::move(task));
        done = true;
    };
    QCoro::Task<void> running = wrapper();
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return out;
}

} // namespace korvel::test
