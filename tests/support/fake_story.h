#pragma once
// The story endpoints of the fake backend: the feed ("/public/inappstory/get"), poll votes
// ("/public/inappstory/vote") and question answers ("/public/inappstory/answer"), kept in memory,
// plus the story pictures and videos served under "/story-media/". Switches give the odd answers
// a client must survive: a feed without "data", a malformed document, refused votes and answers.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "support/fake_backend.h"

namespace korvel::test {

class FakeStory {
public:
    using Json = nlohmann::ordered_json;

    explicit FakeStory(FakeBackend &backend);

    // The feed's "data" member.
    void setFeed(Json data) { _feed = std::move(data); }
    // The next feed answers carry {"status":0} and no data.
    void answerWithoutData(bool on = true) { _withoutData = on; }
    // The feed answers with this body as it stands (e.g. a story of an unknown type).
    void answerWithBody(QByteArray body) { _rawBody = std::move(body); }
    // Votes and answers answered with HTTP 500 while refused.
    void refuseVotes(bool on = true) { _refuseVotes = on; }
    void refuseAnswers(bool on = true) { _refuseAnswers = on; }

    // A file served at "/story-media/<name>"; its full address.
    QString serve(const QString &name, QByteArray bytes, QByteArray contentType = "application/octet-stream");
    int mediaRequests(const QString &name) const { return _mediaHits.value(name); }

    int feedRequests() const { return int(_backend.requestsTo(QStringLiteral("/public/inappstory/get")).size()); }
    std::vector<Json> votes() const { return bodies(QStringLiteral("/public/inappstory/vote")); }
    std::vector<Json> answers() const { return bodies(QStringLiteral("/public/inappstory/answer")); }
    std::vector<Json> feedBodies() const { return bodies(QStringLiteral("/public/inappstory/get")); }

    // A story object of the wire form with the given id, type and content object.
    static Json story(const QString &id, const QString &type, Json content, int duration = 5);

private:
    std::vector<Json> bodies(const QString &path) const;
    FakeBackend &_backend;
    Json _feed = Json{{"stories", Json::array()}, {"appAvatarUrl", nullptr}};
    bool _withoutData = false;
    QByteArray _rawBody;
    bool _refuseVotes = false;
    bool _refuseAnswers = false;
    QHash<QString, std::pair<QByteArray, QByteArray>> _media;
    QHash<QString, int> _mediaHits;
};

} // namespace korvel::test
