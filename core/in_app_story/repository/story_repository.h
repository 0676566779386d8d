#pragma once
// The HTTP client of the three story endpoints on the backend: the feed, a poll vote and a
// question answer. JSON POSTs with the "api-key" header, 10 s connect and receive time-outs,
// certificates validated as usual. Nothing throws: failures are "no answer" or false.
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "in_app_story/model/story.h"

class QNetworkAccessManager;

namespace korvel {

struct AppStoryDto {
    QString appKey = QStringLiteral("korvel");
    std::optional<QString> appSourceKey;
    std::optional<QString> clientId;
    nlohmann::ordered_json toJson() const;
};

struct StoryVoteDto {
    QString appKey = QStringLiteral("korvel");
    std::optional<QString> id; // "_id"
    std::optional<QString> vote;
    nlohmann::ordered_json toJson() const;
};

struct AnswerQuestionDto {
    QString appKey = QStringLiteral("korvel");
    std::optional<QString> appSourceKey;
    std::optional<QString> storyId;
    std::optional<QString> clientId;
    std::optional<QString> answer;
    nlohmann::ordered_json toJson() const;
};

class StoryRepository {
public:
    StoryRepository(QString baseUrl, QString apiKey);
    ~StoryRepository();

    // The feed from the answer's "data"; none on any failure (network, status, format).
    QCoro::Task<std::optional<AppStory>> getAllStories(AppStoryDto dto);
    // True when the backend accepted the request (a 2xx answer in time).
    QCoro::Task<bool> sendVote(StoryVoteDto dto);
    QCoro::Task<bool> sendAnswer(AnswerQuestionDto dto);

    static constexpr int timeoutMs = 10000;

private:
    struct Reply {
        bool ok = false;
        QByteArray body;
        QString error;
    };
    QCoro::Task<Reply> post(QString path, nlohmann::ordered_json body);

    QString _baseUrl;
    QString _apiKey;
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace korvel
