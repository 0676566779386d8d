/*
 * Sends JSON POSTs to the three story endpoints and turns every outcome into a plain value. post
 * builds the request from the trimmed base address, waits for the reply, and sorts it into success
 * with the body or failure with a reason. The public calls log failures: getAllStories reads the
 * answer's "data" through AppStory::fromJson and gives no value on any error, and the vote and
 * answer calls give whether a 2xx came back.
 */
#include "in_app_story/repository/story_repository.h"

#include <QCoro/QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace korvel {

using Json = nlohmann::ordered_json;

namespace {

Json text(const std::optional<QString> &s) { return s ? Json(s->toStdString()) : Json(nullptr); }

} // namespace

Json AppStoryDto::toJson() const
{
    // The app key is always sent as text; the other fields go out as null when absent.
    return Json{{"appKey", appKey.toStdString()}, {"appSourceKey", text(appSourceKey)}, {"clientId", text(clientId)}};
}

Json StoryVoteDto::toJson() const
{
    return Json{{"appKey", appKey.toStdString()}, {"_id", text(id)}, {"vote", text(vote)}};
}

Json AnswerQuestionDto::toJson() const
{
    return Json{{"appKey", appKey.toStdString()},
                {"appSourceKey", text(appSourceKey)},
                {"storyId", text(storyId)},
                {"clientId", text(clientId)},
                {"answer", text(answer)}};
}

StoryRepository::StoryRepository(QString baseUrl, QString apiKey)
    : _baseUrl(std::move(baseUrl)), _apiKey(std::move(apiKey)), _network(std::make_unique<QNetworkAccessManager>())
{
    while (_baseUrl.endsWith(QLatin1Char('/')))
        _baseUrl.chop(1);
}

StoryRepository::~StoryRepository() = default;

QCoro::Task<StoryRepository::Reply> StoryRepository::post(QString path, Json body)
{
    const QUrl url(_baseUrl + path);
    // An empty or hostless address fails here without touching the network.
    if (_baseUrl.isEmpty() || !url.isValid() || url.host().isEmpty())
        co_return Reply{false, {}, QStringLiteral("no backend address")};
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("api-key", _apiKey.toUtf8());
    // The transfer time-out drops a request that makes no progress for this long: it covers the
    // connection and every wait for the answer.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = _network->post(request, QByteArray::fromStdString(body.dump()));
    co_await reply;
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a failure with no HTTP status at all, such as a refused connection or a time-out,
    // reports the network error text; a reply that carries a status is judged by the status check
    // next.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        co_return Reply{false, {}, reply->errorString()};
    if (status < 200 || status > 299)
        co_return Reply{false, {}, QStringLiteral("HTTP %1").arg(status)};
    co_return Reply{true, reply->readAll(), {}};
}

QCoro::Task<std::optional<AppStory>> StoryRepository::getAllStories(AppStoryDto dto)
{
    const Reply reply = co_await post(QStringLiteral("/public/inappstory/get"), dto.toJson());
    if (!reply.ok) {
        qDebug().noquote() << "[Story API] get failed: " + reply.error;
        co_return std::nullopt;
    }
    try {
        // A parse failure throws nlohmann's parse error, which derives from std::exception and is
        // caught below along with StoryFormatError.
        const Json doc = Json::parse(reply.body.constData(), reply.body.constData() + reply.body.size());
        if (!doc.is_object() || !doc.contains("data"))
            throw StoryFormatError("the answer has no data");
        // Checked with contains above, so the const lookup finds the key; one malformed story
        // makes the whole feed fail.
        co_return AppStory::fromJson(doc["data"]);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Story API] get failed: " + QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
}

QCoro::Task<bool> StoryRepository::sendVote(StoryVoteDto dto)
{
    const QString path = QStringLiteral("/public/inappstory/vote");
    const Reply reply = co_await post(path, dto.toJson());
    if (!reply.ok)
        qDebug().noquote() << "[Story API] " + path + " failed: " + reply.error;
    // The body of a successful reply is ignored; only acceptance counts.
    co_return reply.ok;
}

QCoro::Task<bool> StoryRepository::sendAnswer(AnswerQuestionDto dto)
{
    const QString path = QStringLiteral("/public/inappstory/answer");
    const Reply reply = co_await post(path, dto.toJson());
    if (!reply.ok)
        qDebug().noquote() << "[Story API] " + path + " failed: " + reply.error;
    co_return reply.ok;
}

} // namespace korvel
