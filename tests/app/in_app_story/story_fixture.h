/*
 * Gives each story test its own setup. SetUp starts the fake backend and builds a file cache and
 * support folder inside a temporary directory. It points an InAppStoryVM at them, swaps the URL
 * opener for one that records into `opened`, shortens the ring turn and shows a 1100 × 900 window.
 * Tests publish a feed with setStories, which waits for a forced server load, then call open to
 * start the viewer over that window. The members' declaration order sets their teardown: the view
 * model goes before the cache it points to, and the temporary directory goes last.
 */
#pragma once
// A story feed service over the fake backend with a private cache, a shown window to open the
// viewer over, and helpers to play a story set.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "_core/handlers/url_launcher_handler.h"
#include "cache/file_cache_manager.h"
#include "in_app_story/in_app_story.h"
#include "in_app_story/in_app_story_sr.h"
#include "in_app_story/in_app_story_vm.h"
#include "support/fake_backend.h"
#include "support/fake_story.h"

// Waits for a condition (5 s at most) and fails the test when it does not come.
#define WAIT_UNTIL(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond

namespace korvel::test {

// A 2 × 2 PNG.
inline QByteArray tinyPng()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGMQLXgPRAwQCgAlVgXR/3EdxAAAAABJRU5ErkJggg==");
}

class StoryFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // backend that did not start.
        ASSERT_TRUE(backend.start());
        // The cache lives inside the temporary directory, so each test starts with an empty cache
        // and removes it on exit.
        cache = std::make_unique<FileCacheManager>("KorvelStoryCache", 600, dir.filePath("cache"));
        InAppStoryConfig c;
        c.baseUrl = backend.baseUrl();
        c.apiKey = "k";
        c.appSourceKey = "win64";
        c.fileCache = cache.get();
        c.supportFolder = dir.filePath("support");
        vm = std::make_unique<InAppStoryVM>(c);
        // Every URL handed to the opener is recorded and reported as opened, so link tests can
        // inspect `opened` and no browser is launched.
        UrlLauncherHandler::setOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
        // A 20 ms turn keeps tap and long-press tests short; TearDown puts back 3000.
        StoryCircle::setTurnMs(20);
        window.resize(1100, 900);
        window.show();
    }
    void TearDown() override
    {
        // Closes any viewer the test left open, then processEvents lets the close run before the
        // turn length and opener are reset.
        if (InAppStorySr *v = InAppStory::openViewer())
            v->close();
        QApplication::processEvents();
        StoryCircle::setTurnMs(3000);
        UrlLauncherHandler::setOpener({});
    }
    void setStories(std::initializer_list<Json> stories)
    {
        // Starting from an explicit array makes setStories({}) publish "stories": [] rather than
        // null.
        Json list = Json::array();
        for (const Json &s : stories)
            list.push_back(s);
        fake.setFeed(Json{{"stories", list}, {"appAvatarUrl", nullptr}});
        bool done = false;
        // The forced load (true) skips any cached feed; `done` is set when the load's task
        // completes.
        QCoro::connect(vm->getDataFromServer(true), vm.get(), [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }
    // Opens the viewer and waits until it has chosen its first story.
    InAppStorySr *open()
    {
        // Reset before connecting, so a close left over from an earlier open does not count.
        viewerClosed = false;
        // The task from InAppStory::open completes when this viewer closes, which the tests wait
        // for through viewerClosed.
        QCoro::connect(InAppStory::open(&window, vm.get()), &window, [this] { viewerClosed = true; });
        InAppStorySr *v = InAppStory::openViewer();
        // page() stays null until the viewer has chosen its first story.
        QTest::qWaitFor([v] { return v->page() != nullptr; }, 5000);
        return v;
    }
    Json image(const char *id, const QString &click = QString(), int duration = 5)
    {
        // The PNG is served as "<id>.png" and its URL goes into the story; the default 5 s
        // duration becomes the 5000 ms progress the viewer tests expect.
        return FakeStory::story(id, "image", {{"url", fake.serve(QString(id) + ".png", tinyPng(), "image/png").toStdString()},
                                              {"clickUrl", click.toStdString()}},
                                duration);
    }
    // Option index 1 is "Invoices", the option the tests vote for and then expect as the stored
    // answer.
    static Json poll(const char *id) { return FakeStory::story(id, "poll", {{"question", "Which report do you print most?"}, {"options", {"Cheques", "Invoices", "Settlement"}}, {"votes", nullptr}}); }
    static Json question(const char *id) { return FakeStory::story(id, "question_answer", {{"question", "What should we build next?"}, {"answer", ""}}); }
    static Json text(const char *id, const char *bg = "#FFFFFF")
    {
        return FakeStory::story(id, "simple_text", {{"text", "Korvel 5.1 is here"}, {"isRtl", false}, {"backgroundColor", bg},
                                                    {"textColor", "#1570EF"}, {"fontSize", 22}, {"fontFamily", "Yekan"}});
    }
    static Json video(const char *id, const char *url, int duration)
    {
        // The address is passed through as given, so tests can use non-https, non-URL or empty
        // addresses.
        return FakeStory::story(id, "video", {{"url", url}, {"clickUrl", ""}}, duration);
    }

    // Declared first, so it is destroyed last, after the cache has released its files.
    QTemporaryDir dir;
    FakeBackend backend;
    FakeStory fake{backend};
    std::unique_ptr<FileCacheManager> cache;
    // Declared after `cache`, so it is destroyed first; it keeps only a raw pointer to the cache
    // through its config.
    std::unique_ptr<InAppStoryVM> vm;
    QWidget window;
    QList<QUrl> opened;
    bool viewerClosed = false;
};

} // namespace korvel::test
