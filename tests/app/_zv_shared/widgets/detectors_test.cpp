// Hot keys bound to the screen in front and the focus-gained notice of a screen.
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "_zv_shared/widgets/app_focus_detector.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "_zv_shared/widgets/modal_route.h"
#include "kit_fixture.h"
#include "support/timer_waits.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

class KeyboardEventDetectorTest : public KitTest {
protected:
    // One screen: a 100x100 body under a detector that binds the given id and an unknown id, both
    // counting into counter, which must outlive the screen.
    KeyboardEventDetector *screen(int &counter, const QString &id = QStringLiteral("save_cheques"))
    {
        auto *body = new QWidget;
        body->setMinimumSize(100, 100);
        // The unknown id adds 100, so any run of it would show in the counts.
        return new KeyboardEventDetector(body, {{id, [&counter] { ++counter; }},
                                                {QStringLiteral("unknown_id"), [&counter] { counter += 100; }}});
    }
    // Keys go to the window, not to the screen, as a user's press would.
    static void pressCtrlS(QWidget *window) { QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier); }
};

TEST_F(KeyboardEventDetectorTest, KeyRunsTheActionOfTheScreenInFrontOnly)
{
    int front = 0;
    int covered = 0;
    auto *stack = new QStackedWidget;
    KeyboardEventDetector *coveredScreen = screen(covered);
    KeyboardEventDetector *frontScreen = screen(front);
    stack->addWidget(coveredScreen);
    stack->addWidget(frontScreen);
    stack->setCurrentWidget(frontScreen);
    QWidget *window = host(stack);
    EXPECT_EQ(frontScreen->boundIds(), QStringList{QStringLiteral("save_cheques")}); // unknown ids bind nothing
    pressCtrlS(window);
    EXPECT_EQ(front, 1);
    // The covered screen binds the same key but stays at zero.
    EXPECT_EQ(covered, 0);
    delete window;
}

TEST_F(KeyboardEventDetectorTest, KeysDoNothingWhileASheetOrDialogIsOpen)
{
    int runs = 0;
    KeyboardEventDetector *s = screen(runs);
    QWidget *window = host(s, {1000, 700});
    // The dialog covers the hosted screen.
    ModalRoute *dialog = openAppDialog(new QWidget, window);
    pressCtrlS(window);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(s->isAnyDialogOpen());
    dialog->close();
    // Lets the close finish before the next press.
    QCoreApplication::processEvents();
    pressCtrlS(window);
    // With the dialog gone, the same key runs the action once.
    EXPECT_EQ(runs, 1);
    delete window;
}

TEST_F(KeyboardEventDetectorTest, KeyStaysBoundOnTheScreenThatRemains)
{
    // Two screens on the page stack bind the same key; closing the upper one must not take the
    // key away from the one that comes back into view.
    int lower = 0;
    int upper = 0;
    auto *stack = new QStackedWidget;
    KeyboardEventDetector *lowerScreen = screen(lower);
    KeyboardEventDetector *upperScreen = screen(upper);
    stack->addWidget(lowerScreen);
    stack->addWidget(upperScreen);
    stack->setCurrentWidget(upperScreen);
    QWidget *window = host(stack);
    pressCtrlS(window);
    EXPECT_EQ(upper, 1);
    delete upperScreen; // the upper page closes
    stack->setCurrentWidget(lowerScreen);
    // Lets the stack settle on the lower screen before the press.
    QCoreApplication::processEvents();
    pressCtrlS(window);
    // The key still reaches the lower screen after the upper one, bound to the same key, was
    // deleted.
    EXPECT_EQ(lower, 1);
    delete window;
}

class AppFocusDetectorTest : public KitTest {};

TEST_F(AppFocusDetectorTest, FiresOnFirstShowOnReturnAndOnResume)
{
    int gained = 0;
    auto *body = new QWidget;
    body->setMinimumSize(100, 100);
    auto *detector = new AppFocusDetector(body, [&] { ++gained; });
    auto *other = new QWidget;
    auto *stack = new QStackedWidget;
    stack->addWidget(detector);
    stack->addWidget(other);
    QWidget *window = host(stack);
    // Waits, since the first notice arrives after the first show rather than at once.
    QTRY_COMPARE(gained, 1);
    stack->setCurrentWidget(other); // a page pushed over it
    QCoreApplication::processEvents();
    stack->setCurrentWidget(detector); // and back
    // Returning to the screen after another page covered it fires again.
    QTRY_COMPARE(gained, 2);
    detector->onApplicationStateChanged(Qt::ApplicationHidden);
    // Hidden then active counts as a resume and fires a third time.
    detector->onApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(gained, 3);
    detector->onApplicationStateChanged(Qt::ApplicationActive); // no pause in between: nothing
    EXPECT_EQ(gained, 3);
    delete window;
}

TEST_F(AppFocusDetectorTest, HalfVisibleDoesNotCount)
{
    int gained = 0;
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    auto *spacer = new QWidget;
    // A 150-pixel spacer above a 100-pixel body in a 200-pixel area leaves part of the body out of
    // view.
    spacer->setFixedHeight(150);
    auto *body = new QWidget;
    body->setFixedHeight(100);
    auto *detector = new AppFocusDetector(body, [&] { ++gained; });
    col->addWidget(spacer);
    col->addWidget(detector);
    col->addStretch(1);
    auto *area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFixedHeight(200);
    auto *page = new QWidget;
    auto *pl = new QVBoxLayout(page);
    pl->addWidget(area);
    pl->addStretch(1);
    QWidget *window = host(page, {400, 400});
    // Waits until part of the body is on show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return detector->visibleFraction() > 0.0; }, 5000));
    ASSERT_TRUE(test::flushQueued()); // the detector's own rechecks
    EXPECT_LT(detector->visibleFraction(), 1.0);
    EXPECT_GT(detector->visibleFraction(), 0.0);
    EXPECT_EQ(gained, 0);
    // Scrolling to the bottom brings the whole body into view, and the notice fires once.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QTRY_COMPARE(gained, 1);
    delete window;
}

} // namespace
