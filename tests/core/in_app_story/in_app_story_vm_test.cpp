// The story feed service against the fake backend: one load at a time, the 600 s freshness
// marker (also across a restart), forced loads, the merge with the cached copy, the summary state,
// the cache file written whole, votes and answers, the viewer texts, and the media loader's rules.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cache/file_cache_manager.h"
#include "in_app_story/in_app_story_vm.h"
#include "in_app_story/story_media_loader.h"
#include "support/fake_backend.h"
#include "support/fake_story.h"

using namespace korvel;
using Json = nlohmann::ordered_json;
using test::FakeStory;

namespace {

// Builds an image story with an empty clickUrl. Passing a different url makes a story with the
// same id but changed content.
Json image(const char *id, const char *url = "https://x/a.png")
{
    return FakeStory::story(id, "image", {{"url", url}, {"clickUrl", ""}});
}

Story story(const Json &j) { return Story::fromJson(j); }

class StoryFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        // The file cache is given a 600 value and a folder inside the test's temporary directory.
        cache = std::make_unique<FileCacheManager>("KorvelStoryCache", 600, dir.filePath("cache"));
        // The cache clock reads the fixture's now field, so tests move time forward by adding
        // milliseconds to it.
        FileCacheManager::setClock([this] { return now; });
    }
    void TearDown() override { FileCacheManager::setClock({}); }

    // An empty base means the test backend. Each call builds a fresh view model over the same
    // cache and support folder, which is how the tests simulate a restart.
    std::unique_ptr<InAppStoryVM> makeVm(const QString &base = QString())
    {
        InAppStoryConfig c;
        c.baseUrl = base.isEmpty() ? backend.baseUrl() : base;
        c.apiKey = "story-key";
        c.appSourceKey = "win64";
        c.fileCache = cache.get();
        c.supportFolder = dir.filePath("support");
        return std::make_unique<InAppStoryVM>(c);
    }
    void load(InAppStoryVM &vm, bool force = false)
    {
        // getDataFromServer is wrapped in a task that returns true, so awaitTask has a value to
        // hand back. The assertion fails if the load never finishes.
        ASSERT_TRUE(test::awaitTask([&]() -> QCoro::Task<bool> {
            co_await vm.getDataFromServer(force);
            co_return true;
        }()));
    }

    QTemporaryDir dir;
    test::FakeBackend backend;
    FakeStory fake{backend};
    std::unique_ptr<FileCacheManager> cache;
    qint64 now = 1'700'000'000'000;
};

TEST_F(StoryFeedTest, LoadsTheFeedAndSendsTheRequestBody)
{
    fake.setFeed({{"stories", {image("a"), image("b")}}, {"appAvatarUrl", "https://x/av.png"}});
    auto vm = makeVm();
    // Before any load the state reads loading.
    EXPECT_EQ(vm->state(), StoryState::loading);
    load(*vm);
    EXPECT_EQ(vm->stories().size(), 2);
    EXPECT_EQ(vm->avatarUrl(), "https://x/av.png");
    EXPECT_EQ(vm->state(), StoryState::hasUnseenStories);
    const Json body = fake.feedBodies().at(0);
    // The body is compared as dumped text, so the three keys must appear in the order appKey,
    // appSourceKey, clientId.
    EXPECT_EQ(body.dump(), Json({{"appKey", "korvel"}, {"appSourceKey", "win64"}, {"clientId", vm->clientId().toStdString()}}).dump());
    EXPECT_EQ(backend.requestsTo("/public/inappstory/get").at(0).headers.value("api-key"), "story-key");
    // The freshness key joins the app key and the source key, so each source gets its own marker.
    EXPECT_EQ(vm->freshnessKey(), "in_app_story_fresh_korvel_win64");
    EXPECT_TRUE(QFile::exists(dir.filePath("support/app_story.json")));
}

TEST_F(StoryFeedTest, TwoLoadsAtOnceReachTheBackendOnce)
{
    fake.setFeed({{"stories", {image("a")}}});
    backend.delayAnswers("/public/inappstory/get", 150);
    auto vm = makeVm();
    int done = 0;
    // The 150 ms delay keeps the first load in flight while the second starts. Both handlers must
    // run, yet only one request may be sent.
    QCoro::connect(vm->getDataFromServer(false), vm.get(), [&] { ++done; });
    QCoro::connect(vm->getDataFromServer(true), vm.get(), [&] { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 2; }, 10000));
    EXPECT_EQ(fake.feedRequests(), 1) << "the second caller shares the first load; its force has no effect";
}

TEST_F(StoryFeedTest, FreshnessMarkerSkipsLoadsFor600SecondsAcrossARestart)
{
    fake.setFeed({{"stories", {image("a")}}});
    auto vm = makeVm();
    load(*vm);
    load(*vm);
    EXPECT_EQ(fake.feedRequests(), 1) << "still fresh";
    // A restart within the period: no request, the list comes from the cache file.
    auto restarted = makeVm();
    // 599'000 ms is just inside the 600 s window that began at the first load, so the restarted
    // model reads the file instead.
    now += 599'000;
    load(*restarted);
    EXPECT_EQ(fake.feedRequests(), 1);
    EXPECT_EQ(restarted->stories().size(), 1);
    EXPECT_EQ(restarted->state(), StoryState::hasUnseenStories);
    // A forced load always asks; an expired marker asks again.
    load(*restarted, true);
    EXPECT_EQ(fake.feedRequests(), 2);
    // The forced load renewed the marker. Another 601'000 ms puts it 601 s old, past the window,
    // so the next plain load asks again.
    now += 601'000;
    load(*restarted);
    EXPECT_EQ(fake.feedRequests(), 3);
}

TEST_F(StoryFeedTest, WithoutAnAnswerTheListComesFromTheFileAndNoMarkerIsWritten)
{
    // No network and no cache file: nothing, noStories.
    auto offline = makeVm("http://127.0.0.1:9"); // nothing listens there
    load(*offline);
    EXPECT_TRUE(offline->stories().isEmpty());
    EXPECT_EQ(offline->state(), StoryState::noStories);
    // No marker is cached after a failed load, which is why the next load is not held back by
    // freshness.
    EXPECT_FALSE(cache->cachedFile(QUrl(offline->freshnessKey()))) << "the next load tries again";

    // A good load, then odd answers: the list stays, the file is still there.
    fake.setFeed({{"stories", {image("a")}}, {"appAvatarUrl", "https://x/av.png"}});
    auto vm = makeVm();
    load(*vm);
    // Three bad answers in turn: one with no data, one whose only story is an unknown "gif" type
    // with no id, and one HTTP 500. Each is tried on a new model with a forced load, and the list
    // and avatar from the earlier good load must survive each time.
    for (int odd = 0; odd < 3; ++odd) {
        fake.answerWithoutData(odd == 0);
        fake.answerWithBody(odd == 1 ? QByteArray(R"({"status":0,"data":{"stories":[{"type":"gif"}]}})") : QByteArray());
        if (odd == 2)
            backend.failWithHttpStatus("/public/inappstory/get", 500);
        auto again = makeVm();
        load(*again, true);
        EXPECT_EQ(again->stories().size(), 1) << "odd answer " << odd;
        EXPECT_EQ(again->avatarUrl(), "https://x/av.png");
    }
}

TEST_F(StoryFeedTest, MergeKeepsSeenMarksOfUnchangedStoriesOnly)
{
    // cached [A seen, B seen, C], answer [D, B changed, A] → A (cached), B (answer, unseen), D.
    Story a = story(image("A")), b = story(image("B")), c = story(image("C"));
    a.hasSeen = b.hasSeen = true;
    b.userAnswer = "old";
    const Story bChanged = story(image("B", "https://x/new.png"));
    const Story d = story(image("D"));
    // The answer comes first and the cached list second. C is missing from the answer, so it is
    // dropped. The result follows the cached order for kept stories, with new ones after them.
    const QList<Story> merged = InAppStoryVM::updateStories({d, bChanged, story(image("A"))}, {a, b, c});
    ASSERT_EQ(merged.size(), 3);
    // Unchanged A comes back as the cached copy, keeping its seen mark.
    EXPECT_EQ(merged[0], a);
    EXPECT_EQ(merged[1].id, "B");
    EXPECT_FALSE(merged[1].hasSeen);
    // Changed content replaces B with the answer's copy, which drops both the seen mark and the
    // stored answer.
    EXPECT_FALSE(merged[1].userAnswer.has_value());
    EXPECT_EQ(merged[1].image->url, "https://x/new.png");
    EXPECT_EQ(merged[2], d);

    // Stories without an id never reach the list; a later duplicate replaces the earlier one.
    Json noId = image("x");
    noId["_id"] = nullptr;
    // The id-less story is discarded, and the second "E" replaces the first, so its url is the one
    // that remains.
    const QList<Story> dup = InAppStoryVM::updateStories({story(noId), story(image("E")), story(image("E", "https://x/2.png"))}, {});
    ASSERT_EQ(dup.size(), 1);
    EXPECT_EQ(dup[0].image->url, "https://x/2.png");
}

TEST(StoryDifference, ComparesTheContentOfTheAnswersType)
{
    const Json poll = FakeStory::story("p", "poll", {{"question", "Q"}, {"options", {"a", "b"}}, {"votes", "1"}});
    Json reordered = poll, revoted = poll, retyped = poll;
    reordered["poll"]["options"] = {"b", "a"};
    revoted["poll"]["votes"] = "9";
    // Reordering poll options counts as a change, but new vote counts do not, so votes are outside
    // the compared content.
    const struct {
        const char *what;
        Json answer;
        bool changed;
    } cases[] = {
        {"options reordered", reordered, true},
        {"votes changed", revoted, false},
        {"unchanged", poll, false},
    };
    for (const auto &c : cases) {
        const Story s = Story::fromJson(c.answer);
        EXPECT_EQ(s.isStoryHasDifference(Story::fromJson(poll), s.type), c.changed) << c.what;
    }
    // A new type counts as a change even with equal content.
    retyped["type"] = "question_answer";
    retyped["question_answer"] = {{"question", "Q"}, {"answer", ""}};
    Story cached = Story::fromJson(poll);
    cached.hasSeen = true;
    const QList<Story> merged = InAppStoryVM::updateStories({Story::fromJson(retyped)}, {cached});
    EXPECT_FALSE(merged[0].hasSeen);
}

// Empty means noStories, any unseen story means hasUnseenStories, and allSeen needs every story
// marked.
TEST(StoryState, FollowsTheSeenMarks)
{
    Story a = Story::fromJson(image("a")), b = Story::fromJson(image("b"));
    EXPECT_EQ(InAppStoryVM::stateOf({}), StoryState::noStories);
    EXPECT_EQ(InAppStoryVM::stateOf({a, b}), StoryState::hasUnseenStories);
    a.hasSeen = true;
    EXPECT_EQ(InAppStoryVM::stateOf({a, b}), StoryState::hasUnseenStories);
    b.hasSeen = true;
    EXPECT_EQ(InAppStoryVM::stateOf({a, b}), StoryState::allSeen);
}

TEST_F(StoryFeedTest, SeenMarksAndAnswersSurviveAReload)
{
    fake.setFeed({{"stories", {image("a"), FakeStory::story("p", "poll", {{"question", "Q"}, {"options", {"x", "y"}}, {"votes", nullptr}})}}});
    auto vm = makeVm();
    load(*vm);
    // The story is marked by index but answered by id. Both end up in the cache file, and a forced
    // reload merges them back because the stories are unchanged.
    vm->markSeen(0);
    vm->setUserAnswer("p", "y");
    EXPECT_EQ(vm->state(), StoryState::hasUnseenStories);
    auto restarted = makeVm();
    load(*restarted, true);
    ASSERT_EQ(restarted->stories().size(), 2);
    EXPECT_TRUE(restarted->stories()[0].hasSeen);
    EXPECT_EQ(restarted->stories()[1].userAnswer, "y");
}

// A save writes path.tmp and then replaces the real file. Turning .tmp into a folder makes the
// write fail, so the one-story file must stay as it was.
TEST_F(StoryFeedTest, AFailedSaveLeavesTheOldFileWholeAndALeftoverTempFileIsReplaced)
{
    auto vm = makeVm();
    const QString path = vm->cacheFilePath();
    Story a = story(image("a"));
    vm->saveDataInCache(AppStory{{a}, std::nullopt});
    QFile leftover(path + ".tmp");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a docu");
    leftover.close();
    // The temporary file cannot be written while it is a folder: the old file stays.
    ASSERT_TRUE(QFile::remove(path + ".tmp"));
    ASSERT_TRUE(QDir().mkpath(path + ".tmp"));
    vm->saveDataInCache(AppStory{{a, story(image("b"))}, std::nullopt});
    EXPECT_EQ(vm->readFromCache().stories.size(), 1);
    ASSERT_TRUE(QDir(path + ".tmp").removeRecursively());
    leftover.open(QIODevice::WriteOnly);
    leftover.write("garbage");
    leftover.close();
    // A stale .tmp holding garbage must not block the save: the new file holds two stories and no
    // .tmp remains afterwards.
    vm->saveDataInCache(AppStory{{a, story(image("b"))}, std::nullopt});
    EXPECT_EQ(vm->readFromCache().stories.size(), 2);
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
    // An unreadable file reads as an empty feed.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{");
    broken.close();
    // A truncated JSON file reads as an empty feed rather than an error.
    EXPECT_TRUE(vm->readFromCache().stories.isEmpty());
}

TEST_F(StoryFeedTest, VotesAndAnswersReportTheBackendsVerdict)
{
    auto vm = makeVm();
    // sendStoryVote resolves to the backend's verdict as a bool, so it is true before refuseVotes
    // and false after.
    EXPECT_TRUE(*test::awaitTask(vm->sendStoryVote("p1", "yes")));
    fake.refuseVotes();
    EXPECT_FALSE(*test::awaitTask(vm->sendStoryVote("p1", "no")));
    EXPECT_EQ(fake.votes().at(0).dump(), R"({"appKey":"korvel","_id":"p1","vote":"yes"})");

    QStringList outcomes;
    auto answer = [&]() -> QCoro::Task<bool> {
        // Exactly one of the two callbacks runs for each answer: the first on success, the second
        // on refusal. The story id is passed last.
        co_await vm->sendStoryAnswer("hello", [&] { outcomes << "ok"; }, [&] { outcomes << "failed"; }, "q1");
        co_return true;
    };
    ASSERT_TRUE(test::awaitTask(answer()));
    fake.refuseAnswers();
    ASSERT_TRUE(test::awaitTask(answer()));
    EXPECT_EQ(outcomes, QStringList({"ok", "failed"}));
    EXPECT_EQ(fake.answers().at(0).dump(),
              Json({{"appKey", "korvel"}, {"appSourceKey", "win64"}, {"storyId", "q1"},
                    {"clientId", vm->clientId().toStdString()}, {"answer", "hello"}}).dump());
}

TEST(StoryTexts, PickTheRowOfTheLanguage)
{
    const QString persian = "پیام شما:";
    // "fa", the unsupported "fr" and a missing locale all give the Persian row, while "tr" and
    // "en_US" get their own rows.
    EXPECT_EQ(InAppStoryTexts::forLocale(QString("fa")).answerLabel, persian);
    EXPECT_EQ(InAppStoryTexts::forLocale(QString("fr")).answerLabel, persian);
    EXPECT_EQ(InAppStoryTexts::forLocale(std::nullopt).answerLabel, persian);
    EXPECT_EQ(InAppStoryTexts::forLocale(QString("tr")).sendLabel, "Gönder");
    EXPECT_EQ(InAppStoryTexts::forLocale(QString("en_US")).openVideo, "Open video");
}

// ---- media ----

TEST(StoryMedia, OnlyHttpsOrLoopbackHttpIsFetched)
{
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://cdn.example/a.png", true},  {"http://cdn.example/a.png", false}, {"http://127.0.0.1:8080/a.png", true},
        {"http://localhost/a.png", true},     {"file:///etc/passwd", false},     {"ftp://x/a.png", false},
        {"javascript:alert(1)", false},       {"https:///nohost", false},        {"a.png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoryMediaLoader::isAllowedUrl(QUrl(c.url)), c.allowed) << c.url;
}

TEST_F(StoryFeedTest, MediaIsCachedAndCappedInSize)
{
    const QString small = fake.serve("small.png", QByteArray(1000, 'x'));
    const QString big = fake.serve("big.png", QByteArray(5000, 'x'));
    // The cap is a size limit in bytes. The 1000-byte file fits a cap of 2000, while the 5000-byte
    // file is refused and is not kept in the cache.
    auto fetch = [&](const QString &u, qint64 cap) { return *test::awaitTask(StoryMediaLoader::fetch(*cache, QUrl(u), cap)); };
    ASSERT_TRUE(fetch(small, 2000).isOk());
    ASSERT_TRUE(fetch(small, 2000).isOk());
    EXPECT_EQ(fake.mediaRequests("small.png"), 1) << "the second read comes from the cache";
    EXPECT_TRUE(fetch(big, 2000).isFailure()) << "larger than the cap";
    EXPECT_FALSE(cache->cachedFile(QUrl(big)));
    EXPECT_TRUE(fetch("http://203.0.113.7/a.png", 2000).isFailure()) << "plain http off the loopback";
    // Spaces in an address travel percent-encoded.
    const QString spaced = fake.serve("a b.png", QByteArray(10, 'y'));
    ASSERT_TRUE(fetch(spaced, 2000).isOk());
    // The fetched address is checked in its encoded form, where the space must appear as %20.
    EXPECT_EQ(backend.requests().back().url.toEncoded().contains("a%20b.png"), true);
}

} // namespace
