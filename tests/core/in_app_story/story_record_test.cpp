// The story records' one JSON form: strict reading (one bad story rejects the document), the
// numbers truncated, the client's own fields, the order of the written keys, and colour texts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "in_app_story/model/story.h"
#include "support/fake_story.h"

using namespace korvel;
using Json = nlohmann::ordered_json;
using test::FakeStory;

namespace {

// Builds an image story with the given id whose content is a url and an empty clickUrl; the
// malformed cases below start from it and change one key.
Json imageStory(const char *id) { return FakeStory::story(id, "image", {{"url", "https://x/a.png"}, {"clickUrl", ""}}); }

TEST(StoryRecord, ReadsEveryTypeAndWritesTheSameDocumentBack)
{
    // One story of each of the five types, followed by the app avatar; the right-to-left Persian
    // text must come back byte for byte.
    Json doc = {{"stories",
                 {imageStory("a"),
                  FakeStory::story("b", "video", {{"url", "https://x/v.mp4"}, {"clickUrl", ""}}),
                  FakeStory::story("c", "simple_text",
                                   {{"text", "سلام"}, {"isRtl", true}, {"backgroundColor", "#FFFFFF"}, {"textColor", "#000000"},
                                    {"fontSize", 18}, {"fontFamily", "Yekan"}}),
                  FakeStory::story("d", "poll", {{"question", "Q?"}, {"options", {"x", "y"}}, {"votes", nullptr}}),
                  FakeStory::story("e", "question_answer", {{"question", "Why?"}, {"answer", ""}})}},
                {"appAvatarUrl", "https://x/avatar.png"}};
    const AppStory read = AppStory::fromJson(doc);
    ASSERT_EQ(read.stories.size(), 5);
    EXPECT_EQ(read.stories[2].type, StoryType::simpleText);
    EXPECT_EQ(read.stories[3].poll->options, QStringList({"x", "y"}));
    // Written back: the keys in their order, hasSeen always, userAnswer only when set.
    Json expected = doc;
    // Each written story also carries hasSeen, false by default, so the expected document gains
    // that key before the string comparison, which checks key order too.
    for (auto &s : expected["stories"])
        s["hasSeen"] = false;
    EXPECT_EQ(read.toJson().dump(), expected.dump());
    // Reading the written form must give an equal record, so nothing is lost in either direction.
    EXPECT_EQ(AppStory::fromJson(read.toJson()), read);
}

TEST(StoryRecord, OneMalformedStoryRejectsTheWholeDocument)
{
    // Each entry breaks one rule: an unknown type, a missing type, a missing duration, a number
    // for expiresAt, image content given as a plain string, a poll option that is not a string,
    // and a story that is not an object.
    const Json bad[] = {
        FakeStory::story("x", "gif", nullptr),
        [] { Json s = imageStory("x"); s.erase("type"); return s; }(),
        [] { Json s = imageStory("x"); s.erase("duration"); return s; }(),
        [] { Json s = imageStory("x"); s["expiresAt"] = 5; return s; }(),
        [] { Json s = imageStory("x"); s["image"] = "https://x/a.png"; return s; }(),
        FakeStory::story("x", "poll", {{"question", "Q"}, {"options", {"a", 2}}}),
        Json("not an object"),
    };
    for (const Json &story : bad) {
        // Each bad story follows a valid one, so the throw shows the reader does not drop the bad
        // entry and keep the rest.
        const Json doc = {{"stories", {imageStory("ok"), story}}};
        EXPECT_THROW(AppStory::fromJson(doc), StoryFormatError) << story.dump();
    }
    // A document without the stories key is rejected even when its other keys are present.
    EXPECT_THROW(AppStory::fromJson(Json{{"appAvatarUrl", nullptr}}), StoryFormatError) << "stories are required";
}

TEST(StoryRecord, NumbersAreTruncatedAndClientFieldsDefault)
{
    Json s = FakeStory::story("a", "simple_text",
                              {{"text", "t"}, {"isRtl", false}, {"backgroundColor", ""}, {"textColor", ""},
                               {"fontSize", 18.5}, {"fontFamily", "f"}});
    // 7.9 reads as 7 and 18.5 as 18: the fraction is dropped, not rounded.
    s["duration"] = 7.9;
    // A null _id reads as an empty optional, not as an error.
    s["_id"] = nullptr;
    Story story = Story::fromJson(s);
    EXPECT_EQ(story.duration, 7);
    EXPECT_EQ(story.simpleText->fontSize, 18);
    EXPECT_FALSE(story.hasSeen);
    EXPECT_FALSE(story.id.has_value()) << "a null id is read";
    EXPECT_FALSE(story.toJson().contains("userAnswer"));
    story.hasSeen = true;
    story.userAnswer = "x";
    const Json written = story.toJson();
    EXPECT_EQ(written["hasSeen"], true);
    EXPECT_EQ(written["userAnswer"], "x");
    EXPECT_EQ(written["duration"], 7) << "written as an integer";
}

TEST(StoryRecord, ContentOfAnotherTypeIsCarriedUnchanged)
{
    Json s = imageStory("a");
    // Poll content on an image story is kept exactly as given, a string vote count included, and
    // written back unchanged.
    s["poll"] = {{"question", "Q"}, {"options", {"x"}}, {"votes", "3"}};
    const Story story = Story::fromJson(s);
    EXPECT_EQ(story.toJson()["poll"], s["poll"]);
}

TEST(StoryRecord, ColourTexts)
{
    // Each text is paired with the ARGB value it must give: six digits get full alpha, eight
    // digits carry their own alpha in the first pair, surrounding spaces and extra leading hashes
    // are ignored, and text that is not hex or is empty gives zero.
    const struct {
        const char *text;
        QRgb argb;
    } cases[] = {
        {"#FF0000", 0xFFFF0000}, {"  ff0000 ", 0xFFFF0000}, {"80FF0000", 0x80FF0000}, {"#F00", 0x00000F00},
        {"red", 0x00000000},     {"", 0x00000000},          {"##00ff00", 0xFF00FF00},
    };
    for (const auto &c : cases)
        EXPECT_EQ(storyColorFromText(c.text).rgba(), c.argb) << c.text;
}

} // namespace
