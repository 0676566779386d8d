#pragma once
// The story feed's records and their one JSON form, shared by the feed answer and the local
// cache file "app_story.json". Reading is strict: a malformed story rejects the whole document
// (StoryFormatError), so a half-read feed never replaces a good one.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>

namespace korvel {

class StoryFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class StoryType { image, video, simpleText, poll, questionAnswer };

// "image", "video", "simple_text", "poll", "question_answer"
QString storyTypeWireName(StoryType type);
std::optional<StoryType> storyTypeFromWire(const QString &name);

struct StoryImage {
    QString url;
    QString clickUrl;
    bool operator==(const StoryImage &) const = default;
};

struct StoryVideo {
    QString url;
    QString clickUrl;
    bool operator==(const StoryVideo &) const = default;
};

struct StorySimpleText {
    QString text;
    bool isRtl = false;
    QString backgroundColor;
    QString textColor;
    int fontSize = 0;
    QString fontFamily;
    bool operator==(const StorySimpleText &) const = default;
};

struct StoryPoll {
    QString question;
    QStringList options;
    std::optional<QString> votes;
    bool operator==(const StoryPoll &) const = default;
};

struct StoryQuestionAnswer {
    QString question;
    QString answer;
    bool operator==(const StoryQuestionAnswer &) const = default;
};

struct Story {
    std::optional<QString> id; // "_id"
    QString name;
    std::optional<QString> appKey;
    std::optional<QString> appSourceKey;
    std::optional<QString> userId;
    StoryType type = StoryType::image;
    std::optional<StoryImage> image;
    std::optional<StoryVideo> video;
    std::optional<StorySimpleText> simpleText;
    std::optional<StoryPoll> poll;
    std::optional<StoryQuestionAnswer> questionAnswer; // "question_answer"
    QString expiresAt;
    int duration = 0; // whole seconds
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    bool hasSeen = false;
    std::optional<QString> userAnswer;

    bool operator==(const Story &) const = default;

    static Story fromJson(const nlohmann::ordered_json &json); // throws StoryFormatError
    nlohmann::ordered_json toJson() const;

    // Whether the other version of this story differs in the content the given type shows.
    bool isStoryHasDifference(const Story &other, StoryType type) const;
};

struct AppStory {
    QList<Story> stories;
    std::optional<QString> appAvatarUrl;

    bool operator==(const AppStory &) const = default;

    static AppStory fromJson(const nlohmann::ordered_json &json); // throws StoryFormatError
    nlohmann::ordered_json toJson() const;
};

// A colour text of a story: "#" removed and blanks trimmed, six digits read as opaque, otherwise
// the hex number read as ARGB; anything unreadable is fully transparent.
QColor storyColorFromText(const QString &text);

} // namespace korvel
