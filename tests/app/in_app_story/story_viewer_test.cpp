// The story viewer and its pages over the fake backend: where it starts, moving on and back, the
// end closing it, holding, the tap zones, a video that cannot play, a poll vote, a question
// answer, picture links, and the ring that opens it.
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include "_zv_shared/widgets/app_text.h"
#include "in_app_story/in_app_story_scope.h"
#include "in_app_story/story_network_image.h"
#include "in_app_story/story_pages.h"
#include "support/timer_waits.h"
#include "app/in_app_story/story_fixture.h"

using namespace korvel;
using test::FakeStory;

namespace {

using StoryViewer = test::StoryFixture;

// sendEvent delivers the key press synchronously, so the viewer has handled it when key() returns;
// no key release is sent.
void key(QWidget *w, Qt::Key k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(StoryViewer, PlaysASetWithAPictureAVideoAndAPollThenCloses)
{
    // Three stories, and the bar count checked below matches them one to one.
    setStories({image("img"), video("vid", "ftp://media.example/v.mp4", 5), poll("poll")});
    InAppStorySr *v = open();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->currentIndex(), 0);
    ASSERT_TRUE(qobject_cast<ImageStoryWidget *>(v->page()));
    auto *picture = v->page()->findChild<StoryNetworkImage *>();
    WAIT_UNTIL((int(picture->shown())) == (int(StoryNetworkImage::Shown::raster)));
    EXPECT_EQ(v->progress()->duration(), 5000);
    EXPECT_FALSE(v->previousButton()->isEnabled());
    EXPECT_TRUE(v->nextButton()->isEnabled());
    EXPECT_EQ(v->bars().size(), 3);

    // Finishing the progress by hand stands in for the picture's 5 s running out.
    v->progress()->finish(); // the picture's time is up
    EXPECT_EQ(v->currentIndex(), 1);
    // The video's address is refused (not https): the unavailable page, for the story's 5 s.
    WAIT_UNTIL(v->hasVideoFailed());
    auto *unavailable = qobject_cast<VideoUnavailable *>(v->page());
    ASSERT_TRUE(unavailable);
    EXPECT_TRUE(unavailable->openButton()) << "the address has a scheme";
    unavailable->openButton()->click();
    // The opener records every URL it is given, so an empty list shows the ftp link was never
    // handed to it.
    EXPECT_TRUE(opened.isEmpty()) << "an ftp link is not a web link";
    EXPECT_EQ(v->progress()->duration(), 5000);

    key(v, Qt::Key_Right);
    auto *pollPage = qobject_cast<PollQuestionWidget *>(v->page());
    ASSERT_TRUE(pollPage);
    EXPECT_FALSE(v->nextButton()->isEnabled()) << "the last story";
    pollPage->options()[1]->click();
    WAIT_UNTIL((int(fake.votes().size())) == (1));
    // The exact body sent for the vote, in field order.
    EXPECT_EQ(fake.votes()[0].dump(), R"({"appKey":"korvel","_id":"poll","vote":"Invoices"})");
    pollPage->options()[2]->click();
    EXPECT_EQ(vm->stories()[2].userAnswer, "Invoices") << "once voted, other options do nothing";
    // The 50 ms wait gives a stray second vote time to reach the fake backend before the count is
    // checked.
    ASSERT_TRUE(test::waitPastDelay(50));
    EXPECT_EQ(fake.votes().size(), 1u);
    EXPECT_TRUE(pollPage->options()[1]->isChosen());

    // Every story, the last included, is marked seen once shown.
    for (const Story &s : vm->stories())
        EXPECT_TRUE(s.hasSeen) << s.name.toStdString();
    key(v, Qt::Key_Right); // next from the last story
    WAIT_UNTIL(viewerClosed);
    EXPECT_EQ(vm->state(), StoryState::allSeen);
    EXPECT_EQ(vm->readFromCache().stories[2].userAnswer, "Invoices") << "the vote is saved with the list";
}

TEST_F(StoryViewer, StartsAtTheFirstUnseenStoryAndNotBeforeTheFirst)
{
    setStories({text("a"), text("b"), text("c")});
    // With story 0 seen, the viewer opens at story 1.
    vm->markSeen(0);
    InAppStorySr *v = open();
    EXPECT_EQ(v->currentIndex(), 1);
    v->previous();
    EXPECT_EQ(v->currentIndex(), 0);
    key(v, Qt::Key_Left);
    EXPECT_EQ(v->currentIndex(), 0) << "nothing before the first story";
    // A refused move back leaves the progress running, not paused.
    EXPECT_TRUE(v->progress()->isRunning()) << "and it keeps playing";
    v->close();
    WAIT_UNTIL(viewerClosed);

    for (int i = 0; i < 3; ++i)
        vm->markSeen(i);
    v = open();
    EXPECT_EQ(v->currentIndex(), 0) << "all seen: from the first";
}

TEST_F(StoryViewer, AStoryOfNoDurationIsSkippedButCountsAsSeen)
{
    // Duration 0 on the first story; the viewer passes over it to "b" and still marks it seen.
    setStories({FakeStory::story("z", "simple_text", {{"text", "-"}, {"isRtl", false}, {"backgroundColor", ""},
                                                      {"textColor", ""}, {"fontSize", 10}, {"fontFamily", ""}}, 0),
                 text("b")});
    InAppStorySr *v = open();
    WAIT_UNTIL((v->currentIndex()) == (1));
    EXPECT_TRUE(vm->stories()[0].hasSeen);
}

TEST_F(StoryViewer, HoldingStopsTheProgressAndHidesTheBars)
{
    setStories({text("a"), text("b")});
    InAppStorySr *v = open();
    v->hold();
    EXPECT_FALSE(v->isOverlayVisible());
    EXPECT_FALSE(v->progress()->isRunning());
    // Taking the value while held lets the check after release show that progress resumes from
    // there rather than restarting.
    const double at = v->progress()->value();
    // 0.9 of the stage width lies in the forward zone, which the hold must block.
    v->tapAt(v->stage()->width() * 0.9);
    ASSERT_TRUE(test::waitPastDelay(120));
    EXPECT_EQ(v->currentIndex(), 0) << "a held story ignores taps";
    v->release();
    EXPECT_TRUE(v->isOverlayVisible());
    EXPECT_TRUE(v->progress()->isRunning());
    EXPECT_GE(v->progress()->value(), at);
    // Space toggles play and pause of the progress.
    key(v, Qt::Key_Space);
    EXPECT_FALSE(v->progress()->isRunning());
    key(v, Qt::Key_Space);
    EXPECT_TRUE(v->progress()->isRunning());
}

TEST_F(StoryViewer, TapZonesMoveOnAndBackExceptBackOnAVideo)
{
    // "not a url" with duration 0 gives a failed video with no open button, shown for the 8 s
    // fallback.
    setStories({text("a"), text("b"), video("v", "not a url", 0)});
    InAppStorySr *v = open();
    const double w = v->stage()->width();
    // Tap zones by stage width: 0.5 does nothing, 0.9 goes forward and 0.1 goes back.
    v->tapAt(w * 0.5);
    ASSERT_TRUE(test::waitPastDelay(120));
    EXPECT_EQ(v->currentIndex(), 0) << "the middle does nothing";
    v->tapAt(w * 0.9);
    WAIT_UNTIL((v->currentIndex()) == (1));
    v->tapAt(w * 0.1);
    WAIT_UNTIL((v->currentIndex()) == (0));
    v->next();
    v->next();
    ASSERT_EQ(v->currentIndex(), 2);
    WAIT_UNTIL(v->hasVideoFailed());
    auto *unavailable = qobject_cast<VideoUnavailable *>(v->page());
    ASSERT_TRUE(unavailable);
    EXPECT_FALSE(unavailable->openButton()) << "no scheme: no open button";
    EXPECT_EQ(v->progress()->duration(), 8000) << "a failed video without duration shows for 8 s";
    v->tapAt(w * 0.1);
    ASSERT_TRUE(test::waitPastDelay(120));
    EXPECT_EQ(v->currentIndex(), 2) << "the left zone is off on a video";
    v->previous();
    EXPECT_EQ(v->currentIndex(), 1) << "the button and the arrow still go back";
}

TEST_F(StoryViewer, AVideoWithoutAnAddressIsSkipped)
{
    // An empty address skips the video and goes straight to index 1.
    setStories({video("v", "", 5), text("t")});
    InAppStorySr *v = open();
    WAIT_UNTIL((v->currentIndex()) == (1));
}

TEST_F(StoryViewer, AQuestionAsksForTextThenSendsTheAnswer)
{
    setStories({question("q"), text("t")});
    InAppStorySr *v = open();
    auto *page = qobject_cast<StoryAnswerQuestionWidget *>(v->page());
    ASSERT_TRUE(page);
    // Sending with an empty field shows the required message and sends no request.
    page->sendButton()->click();
    EXPECT_TRUE(page->requiredMessage()->isVisible());
    EXPECT_TRUE(fake.answers().empty());

    // Focusing the answer field pauses the story, and Space then types rather than resuming.
    page->answerField()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(v->isAnswerFocused());
    EXPECT_FALSE(v->progress()->isRunning()) << "typing pauses the story";
    key(v, Qt::Key_Space);
    EXPECT_FALSE(v->progress()->isRunning()) << "Space does not resume while typing";
    QTest::keyClicks(page->answerField(), "Recurring cheques");

    // The backend records the refused answer, so the count reaches 1 while no answer is stored.
    fake.refuseAnswers();
    page->sendButton()->click();
    WAIT_UNTIL((int(fake.answers().size())) == (1));
    WAIT_UNTIL(!page->isSending());
    // After a refused send the typed text stays, so the user can send again.
    EXPECT_EQ(page->answerField()->toPlainText(), "Recurring cheques") << "kept for another try";
    EXPECT_FALSE(vm->stories()[0].userAnswer);

    fake.refuseAnswers(false);
    page->sendButton()->click();
    WAIT_UNTIL(vm->stories()[0].userAnswer.has_value());
    EXPECT_EQ(*vm->stories()[0].userAnswer, "Recurring cheques");
    EXPECT_EQ(fake.answers().back()["storyId"], "q");
    // Once the answer is stored, the field goes and the answer is shown as a label named
    // "userAnswer".
    WAIT_UNTIL(!page->answerField());
    EXPECT_TRUE(page->findChild<QLabel *>("userAnswer"));
}

TEST_F(StoryViewer, PictureLinksOpenOnlyAsWebAddressesAndNeverMoveTheViewer)
{
    // Story a links to https, b has no link, and c has a javascript: address; only the first may
    // reach the opener.
    setStories({image("a", "https://example.org/offer"), image("b"), image("c", "javascript:alert(1)")});
    InAppStorySr *v = open();
    auto tapPicture = [&] {
        auto *page = qobject_cast<ImageStoryWidget *>(v->page());
        ASSERT_TRUE(page);
        QWidget *target = page->image()->parentWidget();
        // 30 px from the picture's right edge, in the stage's forward zone, yet the tap must not
        // move the viewer.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 30, target->height() / 2));
        ASSERT_TRUE(test::waitPastDelay(120));
    };
    tapPicture();
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.org/offer")}));
    EXPECT_EQ(v->currentIndex(), 0) << "the tap does not reach the right zone";
    v->next();
    tapPicture();
    v->next();
    tapPicture();
    // Only the https link from story a was opened.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(v->currentIndex(), 2);
}

TEST_F(StoryViewer, EscapeAndTheBackdropClose)
{
    setStories({text("a")});
    InAppStorySr *v = open();
    key(v, Qt::Key_Escape);
    WAIT_UNTIL(viewerClosed);
    v = open();
    // (5, 5) is a corner of the viewer outside the stage, that is, the backdrop.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(5, 5));
    WAIT_UNTIL(viewerClosed);
}

TEST(StoryRing, ArcsTurnWithTheProgressAndPulseBetween70And100Percent)
{
    // Five arcs, each spanning a fifth of a turn (2π/5).
    const double fifth = 2 * M_PI / 5;
    const struct {
        double p;
        double firstStart;
        double share;
    } cases[] = {{0.0, -M_PI / 2, 0.85}, {0.25, M_PI / 2 - M_PI / 2, 1.0}, {0.75, 1.5 * M_PI - M_PI / 2, 0.7}};
    for (const auto &c : cases) {
        const StoryRingPainter painter{c.p, 5};
        for (int k = 0; k < 5; ++k) {
            const auto [start, sweep] = painter.arc(k);
            EXPECT_NEAR(start, c.firstStart + k * fifth, 1e-9) << c.p << " arc " << k;
            EXPECT_NEAR(sweep, fifth * c.share, 1e-9) << c.p << " arc " << k;
        }
    }
}

TEST(StoryStage, SizeFollowsTheWindow)
{
    // Both full sizes keep the same width-to-height ratio: 390/844 and 255/552 are both about
    // 0.462.
    EXPECT_EQ(InAppStorySr::stageSizeFor({1300, 900}), QSize(390, 844));
    EXPECT_EQ(InAppStorySr::stageSizeFor({1300, 600}), QSize(255, 552));
    // A 300 px window still gets a 320 px stage height.
    EXPECT_EQ(InAppStorySr::stageSizeFor({400, 300}).height(), 320);
    // 400 − 160 = 240.
    EXPECT_EQ(InAppStorySr::stageSizeFor({400, 900}).width(), 240) << "at most the window width less 160";
}

TEST_F(StoryViewer, TheRingShowsUnseenStoriesAndOpensTheViewer)
{
    setStories({text("a")});
    int emptyActions = 0;
    InAppStory ring(vm.get(), 60, "assets/images/Logo.svg", [&](QWidget *) { ++emptyActions; }, &window);
    ring.show();
    EXPECT_TRUE(ring.showsUnseenBorder());
    // Clicking the ring starts its turn animation; the viewer opens once the turn ends.
    QTest::mouseClick(ring.circle(), Qt::LeftButton);
    EXPECT_TRUE(ring.circle()->isAnimating());
    WAIT_UNTIL(InAppStory::openViewer() && InAppStory::openViewer()->page());
    InAppStory::openViewer()->close();
    WAIT_UNTIL(!ring.showsUnseenBorder()); // every story was opened

    // A forced reload that brings a changed story shows the border again.
    fake.setFeed(Json{{"stories", {text("a", "#000000")}}});
    bool done = false;
    // The long press reloads and opens the viewer; `done` is set when that task completes.
    QCoro::connect(ring.circle()->longPress(), &window, [&] { done = true; });
    // The state turns to loading as soon as the long press starts.
    EXPECT_EQ(vm->state(), StoryState::loading);
    WAIT_UNTIL(done);
    EXPECT_TRUE(InAppStory::openViewer() && !InAppStory::openViewer()->isClosing()) << "the viewer opens once the load ends";
    InAppStory::openViewer()->close();
    // The empty action never runs while the feed has stories.
    EXPECT_EQ(emptyActions, 0);
}

TEST_F(StoryViewer, AnEmptyFeedRunsTheEmptyActionAfterTheTurn)
{
    setStories({});
    int emptyActions = 0;
    auto *ring = new InAppStory(vm.get(), 60, "assets/images/Logo.svg", [&](QWidget *) { ++emptyActions; }, &window);
    ring->show();
    EXPECT_FALSE(ring->showsUnseenBorder());
    bool done = false;
    // The tap's turn lasts the 20 ms set in the fixture; the empty action runs only after it.
    QCoro::connect(ring->circle()->tap(), &window, [&] { done = true; });
    EXPECT_EQ(emptyActions, 0) << "not before the turn ends";
    WAIT_UNTIL(done);
    EXPECT_EQ(emptyActions, 1);
    // A ring that leaves the screen during the turn runs nothing.
    QCoro::connect(ring->circle()->tap(), &window, [] {});
    delete ring;
    // 60 ms is longer than the 20 ms turn, so a leftover empty action would have run by now.
    ASSERT_TRUE(test::waitPastDelay(60));
    EXPECT_EQ(emptyActions, 1);
}

} // namespace
