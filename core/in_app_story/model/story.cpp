/*
 * Parses and writes the story feed's one JSON form with nlohmann's ordered JSON, so keys are
 * written in the order set here. Every reader goes through the helpers below, which throw
 * StoryFormatError on the first bad field; AppStory::fromJson then lets one bad story reject the
 * whole document. The writers emit every key, with absent values as null, and fromJson reads a
 * null back as absent, so a Story written by toJson and read again compares equal.
 */
#include "in_app_story/model/story.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace korvel {

using Json = nlohmann::ordered_json;

namespace {

// Every format failure ends here, with the message prefixed "story: ", for example "story: missing
// \"name\"".
[[noreturn]] void reject(const std::string &why) { throw StoryFormatError("story: " + why); }

// A key that is present but null still passes here; the typed readers below decide whether null is
// allowed.
const Json &required(const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end())
        reject(std::string("missing \"") + key + "\"");
    return *it;
}

// Null is rejected too, since it is not a string, so a required text can never come back absent.
QString requiredText(const Json &o, const char *key)
{
    const Json &v = required(o, key);
    if (!v.is_string())
        reject(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(v.get<std::string>());
}

// Missing and null both read as absent, so the null that toJson writes for an empty optional
// round-trips.
std::optional<QString> optionalText(const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        reject(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(it->get<std::string>());
}

// A number truncated toward zero and kept within int.
int requiredWhole(const Json &o, const char *key)
{
    // Whole and fractional JSON numbers are both read as double and truncated toward zero, so 12.9
    // gives 12 and -3.7 gives -3, while a numeric text such as "12" is rejected.
    const Json &v = required(o, key);
    if (!v.is_number())
        reject(std::string("\"") + key + "\" is not a number");
    const double d = std::trunc(v.get<double>());
    if (!std::isfinite(d))
        reject(std::string("\"") + key + "\" is not finite");
    // Out-of-range values are clamped instead of rejected: 5e9 gives 2147483647 and -5e9 gives
    // -2147483648.
    if (d > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d < double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(d);
}

bool requiredBool(const Json &o, const char *key)
{
    const Json &v = required(o, key);
    if (!v.is_boolean())
        reject(std::string("\"") + key + "\" is not a boolean");
    return v.get<bool>();
}

// The content object of a key: none when null or missing, rejected when not an object.
const Json *content(const Json &o, const char *key)
{
    // Content blocks are optional; only a present, non-null value must be an object.
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        reject(std::string("\"") + key + "\" is not an object");
    return &*it;
}

// Absent optionals are written as JSON null, never dropped, except for userAnswer in
// Story::toJson.
Json text(const QString &s) { return s.toStdString(); }
Json text(const std::optional<QString> &s) { return s ? Json(s->toStdString()) : Json(nullptr); }

} // namespace

QString storyTypeWireName(StoryType type)
{
    switch (type) {
    case StoryType::image: return QStringLiteral("image");
    case StoryType::video: return QStringLiteral("video");
    case StoryType::simpleText: return QStringLiteral("simple_text");
    case StoryType::poll: return QStringLiteral("poll");
    case StoryType::questionAnswer: return QStringLiteral("question_answer");
    }
    // Reached only for a value outside the five enumerators, giving an empty name that
    // storyTypeFromWire never matches.
    return QString();
}

// Case-sensitive and exact: only the five names of storyTypeWireName match, so "simpleText" (the
// content key) is not a valid type name and gives no type.
std::optional<StoryType> storyTypeFromWire(const QString &name)
{
    for (StoryType t : {StoryType::image, StoryType::video, StoryType::simpleText, StoryType::poll,
                        StoryType::questionAnswer})
        if (storyTypeWireName(t) == name)
            return t;
    return std::nullopt;
}

Story Story::fromJson(const Json &o)
{
    if (!o.is_object())
        reject("not an object");
    Story s;
    // Fields are read in this order, so the first bad one names the error.
    s.id = optionalText(o, "_id");
    s.name = requiredText(o, "name");
    s.appKey = optionalText(o, "appKey");
    s.appSourceKey = optionalText(o, "appSourceKey");
    s.userId = optionalText(o, "userId");
    const auto type = storyTypeFromWire(requiredText(o, "type"));
    if (!type)
        reject("unknown type");
    s.type = *type;
    // Each content block is read on its own, whatever "type" says: a "poll" story may also carry
    // an "image" block, and any block present is validated strictly.
    if (const Json *c = content(o, "image"))
        s.image = StoryImage{requiredText(*c, "url"), requiredText(*c, "clickUrl")};
    if (const Json *c = content(o, "video"))
        s.video = StoryVideo{requiredText(*c, "url"), requiredText(*c, "clickUrl")};
    if (const Json *c = content(o, "simpleText"))
        s.simpleText = StorySimpleText{requiredText(*c, "text"),       requiredBool(*c, "isRtl"),
                                       requiredText(*c, "backgroundColor"), requiredText(*c, "textColor"),
                                       requiredWhole(*c, "fontSize"),  requiredText(*c, "fontFamily")};
    if (const Json *c = content(o, "poll")) {
        StoryPoll p;
        p.question = requiredText(*c, "question");
        const Json &options = required(*c, "options");
        if (!options.is_array())
            reject("poll options are not a list");
        for (const Json &option : options) {
            if (!option.is_string())
                reject("a poll option is not a text");
            p.options << QString::fromStdString(option.get<std::string>());
        }
        p.votes = optionalText(*c, "votes");
        s.poll = p;
    }
    if (const Json *c = content(o, "question_answer"))
        s.questionAnswer = StoryQuestionAnswer{requiredText(*c, "question"), requiredText(*c, "answer")};
    s.expiresAt = requiredText(o, "expiresAt");
    // Read through requiredWhole, so a fractional duration is truncated and a huge one clamped.
    s.duration = requiredWhole(o, "duration");
    s.createdAt = optionalText(o, "createdAt");
    s.updatedAt = optionalText(o, "updatedAt");
    // A missing or null "hasSeen" leaves the default false; any other non-boolean rejects the
    // story.
    const auto seen = o.find("hasSeen");
    if (seen != o.end() && !seen->is_null()) {
        if (!seen->is_boolean())
            reject("\"hasSeen\" is not a boolean");
        s.hasSeen = seen->get<bool>();
    }
    s.userAnswer = optionalText(o, "userAnswer");
    return s;
}

Json Story::toJson() const
{
    Json o = Json::object();
    o["_id"] = text(id);
    o["name"] = text(name);
    o["appKey"] = text(appKey);
    o["appSourceKey"] = text(appSourceKey);
    o["userId"] = text(userId);
    o["type"] = text(storyTypeWireName(type));
    o["image"] = image ? Json{{"url", text(image->url)}, {"clickUrl", text(image->clickUrl)}} : Json(nullptr);
    o["video"] = video ? Json{{"url", text(video->url)}, {"clickUrl", text(video->clickUrl)}} : Json(nullptr);
    if (simpleText) {
        const StorySimpleText &t = *simpleText;
        o["simpleText"] = Json{{"text", text(t.text)},           {"isRtl", t.isRtl},
                               {"backgroundColor", text(t.backgroundColor)}, {"textColor", text(t.textColor)},
                               {"fontSize", t.fontSize},         {"fontFamily", text(t.fontFamily)}};
    } else {
        o["simpleText"] = nullptr;
    }
    if (poll) {
        Json options = Json::array();
        for (const QString &option : poll->options)
            options.push_back(text(option));
        o["poll"] = Json{{"question", text(poll->question)}, {"options", options}, {"votes", text(poll->votes)}};
    } else {
        o["poll"] = nullptr;
    }
    o["question_answer"] = questionAnswer
                               ? Json{{"question", text(questionAnswer->question)}, {"answer", text(questionAnswer->answer)}}
                               : Json(nullptr);
    o["expiresAt"] = text(expiresAt);
    o["duration"] = duration;
    o["createdAt"] = text(createdAt);
    o["updatedAt"] = text(updatedAt);
    o["hasSeen"] = hasSeen;
    // Unlike the other optional fields, an absent answer leaves the key out; fromJson reads a
    // missing key as absent as well.
    if (userAnswer)
        o["userAnswer"] = text(userAnswer);
    return o;
}

// The content types compare presence first; two versions that both lack the block count as the
// same.
bool Story::isStoryHasDifference(const Story &other, StoryType kind) const
{
    switch (kind) {
    case StoryType::image: {
        // An absent block compares as a default one, but the presence check before it still
        // reports a difference, so a missing image and an image with empty texts differ.
        const auto a = image.value_or(StoryImage{}), b = other.image.value_or(StoryImage{});
        return image.has_value() != other.image.has_value() || a.url != b.url || a.clickUrl != b.clickUrl;
    }
    case StoryType::video: {
        const auto a = video.value_or(StoryVideo{}), b = other.video.value_or(StoryVideo{});
        return video.has_value() != other.video.has_value() || a.url != b.url || a.clickUrl != b.clickUrl;
    }
    case StoryType::simpleText:
        return simpleText.has_value() != other.simpleText.has_value() ||
               (simpleText && !(*simpleText == *other.simpleText));
    case StoryType::poll:
        // The vote counts change with every vote; only the question and the options matter.
        return poll.has_value() != other.poll.has_value() ||
               (poll && (poll->question != other.poll->question || poll->options != other.poll->options));
    case StoryType::questionAnswer:
        return questionAnswer.has_value() != other.questionAnswer.has_value() ||
               (questionAnswer && !(*questionAnswer == *other.questionAnswer));
    }
    // Reached only for a kind outside the five enumerators, which counts as a difference.
    return true;
}

AppStory AppStory::fromJson(const Json &o)
{
    if (!o.is_object())
        reject("the feed is not an object");
    // "stories" must be present and a list even when empty; "appAvatarUrl" may be missing or null.
    const Json &list = required(o, "stories");
    if (!list.is_array())
        reject("\"stories\" is not a list");
    AppStory doc;
    for (const Json &item : list)
        doc.stories << Story::fromJson(item);
    doc.appAvatarUrl = optionalText(o, "appAvatarUrl");
    return doc;
}

Json AppStory::toJson() const
{
    Json list = Json::array();
    for (const Story &s : stories)
        list.push_back(s.toJson());
    return Json{{"stories", list}, {"appAvatarUrl", text(appAvatarUrl)}};
}

QColor storyColorFromText(const QString &input)
{
    QString t = input;
    // Every "#" is removed, not only a leading one, before trimming.
    t.remove(QLatin1Char('#'));
    t = t.trimmed();
    // Six digits get an opaque alpha: "#4CAF50" becomes "ff4CAF50". Other lengths are read as they
    // stand, so the short form "fff" becomes 0x00000fff, whose alpha is zero, and "80FF0000" is
    // half-transparent red.
    if (t.size() == 6)
        t.prepend(QStringLiteral("ff"));
    bool ok = false;
    const quint64 v = t.toULongLong(&ok, 16);
    if (!ok || t.isEmpty())
        return QColor(0, 0, 0, 0);
    // The bytes are taken as ARGB from the low 32 bits; digits above the eighth from the right are
    // dropped.
    return QColor(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff), int((v >> 24) & 0xff));
}

} // namespace korvel
