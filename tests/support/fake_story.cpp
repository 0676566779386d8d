/*
 * Registers the story routes on the fake backend at construction; each handler reads the object's
 * switches and feed when a request arrives, so switches set later change later answers. serve adds
 * one counting media route per name, bodies reads back the request bodies the backend recorded,
 * and story builds a single story in wire form.
 */
#include "support/fake_story.h"

namespace korvel::test {

FakeStory::FakeStory(FakeBackend &backend) : _backend(backend)
{
    backend.on(QStringLiteral("/public/inappstory/get"), [this](const FakeBackend::Request &) {
        // A raw body, once set, wins over both the no-data switch and the feed.
        if (!_rawBody.isEmpty()) {
            FakeBackend::Response r;
            r.body = _rawBody;
            return r;
        }
        if (_withoutData)
            return FakeBackend::json(Json{{"status", 0}});
        return FakeBackend::json(Json{{"status", 0}, {"data", _feed}});
    });
    backend.on(QStringLiteral("/public/inappstory/vote"), [this](const FakeBackend::Request &) {
        return _refuseVotes ? FakeBackend::json(Json{{"status", 1}}, 500) : FakeBackend::json(Json{{"status", 0}});
    });
    backend.on(QStringLiteral("/public/inappstory/answer"), [this](const FakeBackend::Request &) {
        return _refuseAnswers ? FakeBackend::json(Json{{"status", 1}}, 500) : FakeBackend::json(Json{{"status", 0}});
    });
}

QString FakeStory::serve(const QString &name, QByteArray bytes, QByteArray contentType)
{
    const QString path = QStringLiteral("/story-media/") + name;
    _media.insert(name, {std::move(bytes), std::move(contentType)});
    // The route takes the decoded path part of the address, while the returned address keeps the
    // name as given.
    _backend.on(QUrl(path).path(QUrl::FullyDecoded), [this, name](const FakeBackend::Request &) {
        _mediaHits[name] += 1;
        FakeBackend::Response r;
        // Bytes are looked up per request, so serving a name again replaces what it answers.
        r.body = _media.value(name).first;
        r.contentType = _media.value(name).second;
        return r;
    });
    return _backend.baseUrl() + path;
}

std::vector<FakeStory::Json> FakeStory::bodies(const QString &path) const
{
    std::vector<Json> out;
    for (const auto &r : _backend.requestsTo(path))
        out.push_back(r.json());
    return out;
}

FakeStory::Json FakeStory::story(const QString &id, const QString &type, Json content, int duration)
{
    Json s = {{"_id", id.toStdString()},
              {"name", ("story " + id).toStdString()},
              {"appKey", "korvel"},
              {"appSourceKey", "win64"},
              {"userId", nullptr},
              {"type", type.toStdString()}};
    // "simple_text" fills the member "simpleText"; any other type fills its own name, e.g. "poll"
    // sets "poll" and nulls the other four. A type matching none of the five leaves all five null.
    const std::string key = type == QLatin1String("simple_text") ? "simpleText" : type.toStdString();
    for (const char *k : {"image", "video", "simpleText", "poll", "question_answer"})
        s[k] = k == key ? content : Json(nullptr);
    s["expiresAt"] = "2027-01-01T00:00:00.000Z";
    s["duration"] = duration;
    s["createdAt"] = nullptr;
    s["updatedAt"] = nullptr;
    return s;
}

} // namespace korvel::test
