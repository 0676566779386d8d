// The scroll bar at the right edge, the hover region, the status views with their retry, and the
// blocking loading indicator.
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "_zv_shared/widgets/api_status_widget.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "kit_fixture.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

class AppScrollBarTest : public KitTest {};

TEST_F(AppScrollBarTest, RightToLeftContentKeepsTheBarAtTheRightEdge)
{
    // The content is 2000 pixels tall inside a window 300 high, so the bar has to show.
    auto *content = new QWidget;
    content->setMinimumSize(200, 2000);
    auto *scroll = new AppScrollBar(content);
    QWidget *window = host(scroll, {400, 300});
    // The content takes on the fixture's right-to-left direction.
    EXPECT_EQ(content->layoutDirection(), Qt::RightToLeft);
    QScrollBar *bar = scroll->bar();
    ASSERT_TRUE(bar->isVisible());
    // The bar's right edge, mapped into the wrapper, equals the wrapper's width, so the bar stays
    // on the right even in a right-to-left layout.
    EXPECT_EQ(bar->mapTo(scroll, QPoint(bar->width(), 0)).x(), scroll->width());
    delete window;
}

TEST_F(AppScrollBarTest, TheKitScrollAreaKeepsItsBarRightInARightToLeftPage)
{
    // A Persian page (the fixture's language) with a tall column and a wide strip.
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *tall = new AppScrollArea(page);
    auto *column = new QWidget;
    column->setMinimumSize(200, 2000);
    tall->setWidget(column);
    v->addWidget(tall, 1);
    auto *wide = new AppScrollArea(page);
    // With the vertical bar off, the strip can only scroll sideways.
    wide->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    // The strip is 1500 wide inside a window 400 wide, so it overflows and its starting position
    // can be checked.
    strip->setMinimumSize(1500, 40);
    wide->setWidget(strip);
    wide->setFixedHeight(80);
    v->addWidget(wide);
    QWidget *window = host(page, {400, 400});
    ASSERT_EQ(page->layoutDirection(), Qt::RightToLeft);

    EXPECT_EQ(column->layoutDirection(), Qt::RightToLeft) << "the content keeps the page's direction";
    QScrollBar *bar = tall->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->mapTo(tall, QPoint(bar->width(), 0)).x(), tall->width()) << "the bar is at the right edge";
    // Right-to-left content opens at its start, the right end.
    EXPECT_EQ(strip->mapTo(wide->viewport(), QPoint(strip->width(), 0)).x(), wide->viewport()->width());

    // Switching the page to English moves nothing but the content's direction.
    page->setLayoutDirection(Qt::LeftToRight);
    // After the page switches to left to right, the column follows, but the bar still ends at the
    // area's right edge.
    EXPECT_EQ(column->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(bar->mapTo(tall, QPoint(bar->width(), 0)).x(), tall->width());
    delete window;
}

TEST_F(AppScrollBarTest, TheKitScrollAreaDragsWithTheMouseWhereNoControlTakesThePress)
{
    auto *area = new AppScrollArea;
    auto *column = new QWidget;
    column->setMinimumSize(200, 2000);
    int clicks = 0;
    // The button is a child of the column, so it scrolls with the column and starts at (20, 20).
    auto *button = AppButton::filled([&clicks] { ++clicks; }, QStringLiteral("OK"), {}, column);
    button->move(20, 20);
    area->setWidget(column);
    QWidget *window = host(area, {400, 300});
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    // Positions on the viewport, which stays put while the content under it moves; the press
    // lands on the column, which does not take it.
    QWidget *viewport = area->viewport();
    // The press is at y 250 and the moves end at y 130, a drag of 250 - 130 = 120 pixels, which is
    // the scroll value checked below.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 250));
    QTest::mouseMove(viewport, QPoint(150, 200));
    QTest::mouseMove(viewport, QPoint(150, 130));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 130));
    EXPECT_EQ(bar->value(), 120) << "dragging up scrolls down by the same distance";

    // A control keeps its own press: a click is a click, and nothing scrolls.
    const int before = bar->value();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(bar->value(), before);
    delete window;
}

TEST_F(AppScrollBarTest, DetachedBarStartsBelowTheHeaderAndFollowsVerticalScrollingOnly)
{
    auto *table = new QTableWidget(200, 40);
    // 104 is the offset at which the detached bar starts, which keeps it clear of the table's
    // header.
    auto *scroll = new AppScrollBar(table, 104);
    QWidget *window = host(scroll, {500, 400});
    QScrollBar *strip = scroll->bar();
    EXPECT_EQ(strip->geometry().top(), 104);
    // right() is width - 1, the last pixel column, so this puts the bar against the right edge.
    EXPECT_EQ(strip->geometry().right(), scroll->width() - 1);
    EXPECT_TRUE(strip->isVisible());
    table->verticalScrollBar()->setValue(50);
    EXPECT_EQ(strip->value(), 50);
    // Horizontal scrolling must leave the strip's value at 50.
    table->horizontalScrollBar()->setValue(10);
    EXPECT_EQ(strip->value(), 50);
    // A wheel turn over the strip scrolls the content and stops at the ends.
    for (int i = 0; i < 400; ++i) {
        // Each event is one notch of -120 toward the end. 400 notches run past the end, and the
        // check below shows the value is clamped at the maximum.
        QWheelEvent wheel(QPointF(8, 100), strip->mapToGlobal(QPointF(8, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(strip, &wheel);
    }
    EXPECT_EQ(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
    delete window;
}

TEST_F(AppScrollBarTest, MouseRegionRebuildsWithTheHoverFlag)
{
    std::vector<bool> builds;
    // The builder runs once when the region is made and again on each change of hover, recording
    // the flag each time.
    auto *region = new AppMouseRegin([&](bool hovered) {
        builds.push_back(hovered);
        return new QLabel(hovered ? "on" : "off");
    });
    QWidget *window = host(region, {200, 100});
    // The enter and leave events are sent directly, so the test does not depend on where the real
    // cursor is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(region, &enter);
    EXPECT_TRUE(region->isHovered());
    EXPECT_EQ(region->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(region, &leave);
    // Three builds: one at creation, one on enter and one on leave.
    EXPECT_EQ(builds, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(region->cursor().shape(), Qt::ArrowCursor);
    delete window;
}

class ApiStatusViewTest : public KitTest {};

TEST_F(ApiStatusViewTest, EachStateHasItsViewAndRetryRunsTheGivenAction)
{
    // The view follows every value set on this holder.
    RxValue<ApiStatus<int>> status;
    int retries = 0;
    auto *view = new ApiStatusWidget<int>(status, [](const int &v) { return new QLabel(QString::number(v)); },
                                          [&] { ++retries; });
    QWidget *window = host(view, {400, 300});
    // Before any status is set, the view shows nothing and asks for no space.
    EXPECT_EQ(view->shown(), ApiStatusViewBase::Shown::nothing);
    EXPECT_EQ(view->sizeHint(), QSize(0, 0));
    status.set(ApiStatus<int>::loading());
    EXPECT_EQ(view->shown(), ApiStatusViewBase::Shown::spinner);
    status.set(ApiStatus<int>::success(7));
    ASSERT_EQ(view->shown(), ApiStatusViewBase::Shown::result);
    EXPECT_EQ(static_cast<QLabel *>(view->current())->text(), QStringLiteral("7"));
    // A failure brings up the retry button, whose Persian label is checked once pending events
    // have run.
    status.set(ApiStatus<int>::failure(FailureModel(QStringLiteral("x"))));
    ASSERT_NE(view->retryButton(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->retryButton()->label(), QStringLiteral("تلاش مجدد"));
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    delete window;

    RxValue<ApiStatus<int>> failed;
    failed.set(ApiStatus<int>::failure());
    // When no retry action is given, the retry button is still there but disabled.
    ApiStatusWidget<int> noAction(failed, [](const int &) { return new QWidget; });
    EXPECT_FALSE(noAction.retryButton()->isEnabled());
}

TEST_F(ApiStatusViewTest, ListenerCallsOnlyOnChangesToSuccessOrFailure)
{
    RxValue<ApiStatus<QList<int>>> status;
    status.set(ApiStatus<QList<int>>::success({1, 2})); // held before the listener: not reported
    int successes = 0;
    int failures = 0;
    // Each callback counts its calls. The null-pointer form of the failure handler is only
    // declared and is not used here.
    ApiStatusListener<QList<int>> listener(status, new QWidget, [&](const QList<int> &) { ++successes; },
                                           [&](const FailureModel *) { ++failures; });
    status.set(ApiStatus<QList<int>>::success({1, 2})); // equal: the holder does not notify
    // Idle and the two loading states call neither handler.
    status.set(ApiStatus<QList<int>>::idle());
    status.set(ApiStatus<QList<int>>::loading());
    status.set(ApiStatus<QList<int>>::loading());
    status.set(ApiStatus<QList<int>>::failure(FailureModel(QStringLiteral("a"))));
    EXPECT_EQ(failures, 1);
    status.set(ApiStatus<QList<int>>::failure(FailureModel(QStringLiteral("a")))); // a new failure object
    EXPECT_EQ(failures, 2);
    // {2, 1} differs from {1, 2}, so this success is reported. The earlier equal success was not,
    // which leaves one.
    status.set(ApiStatus<QList<int>>::success({2, 1}));
    EXPECT_EQ(successes, 1);

    RxValue<ApiStatus<int>> quiet;
    // Built with no failure handler and a null widget, so the failure set below must be ignored.
    ApiStatusListener<int> noFailureHandler(quiet, nullptr, [](const int &) {});
    quiet.set(ApiStatus<int>::failure()); // nothing to call, nothing breaks
}

TEST_F(ApiStatusViewTest, RetryWidgetAndPlaceholdersShowTheirTexts)
{
    int retries = 0;
    auto *retry = new RetryWidget([&] { ++retries; });
    QWidget *window = host(retry, {400, 300});
    EXPECT_EQ(retry->button()->label(), QStringLiteral("تلاش مجدد"));
    // The retry widget uses the outlined button type.
    EXPECT_EQ(retry->button()->type(), ButtonType::outlined);
    QTest::mouseClick(retry->button(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    delete window;

    setLanguage(QStringLiteral("en"));
    // An empty query shows only the title, so there is no value text.
    NotFoundWidget empty{QString()};
    EXPECT_EQ(empty.titleText()->text(), QStringLiteral("No results found"));
    EXPECT_EQ(empty.valueText(), nullptr);
    NotFoundWidget withText(QStringLiteral("abc"));
    // With a query, the value text names it.
    EXPECT_EQ(withText.valueText()->text(), QStringLiteral("No results found for abc."));
}

TEST_F(ApiStatusViewTest, QuenloftBoxCapsThePageBodyAt660)
{
    auto *body = new QWidget;
    // The box holds its body at no more than 660 wide and centres it.
    auto *box = new QuenloftBox(body);
    QWidget *window = host(box, {1300, 400});
    EXPECT_EQ(body->width(), 660);
    // The host adds no margins, so the box spans the whole 1300 and x is (1300 - 660) / 2 = 320.
    EXPECT_EQ(body->x(), (box->width() - 660) / 2);
    window->resize(500, 400);
    QCoreApplication::processEvents();
    // Below 660, the body takes the box's whole width, 500 here.
    EXPECT_EQ(body->width(), 500);
    delete window;
}

class LoadingTest : public KitTest {
protected:
    // LoadingController is a singleton, so any shows a test leaves behind are hidden before the
    // next test.
    void TearDown() override
    {
        while (LoadingController::instance().count() > 0)
            LoadingController::instance().hide();
        KitTest::TearDown();
    }
};

TEST_F(LoadingTest, OneBoxPerRunningOperationAndNeverBelowZero)
{
    auto &c = LoadingController::instance();
    auto *page = new QWidget;
    QWidget *window = host(page, {800, 600});
    // The widget sits on the host window and keeps one box for each show the controller has
    // counted.
    auto *loading = new LoadingWidget(window);
    EXPECT_EQ(loading->boxCount(), 0);
    // Two shows make two boxes, one for each running operation.
    c.show(QStringLiteral("Loading..."));
    c.show();
    EXPECT_EQ(loading->boxCount(), 2);
    // A show without a text brings back the default text, for every box.
    for (QWidget *box : loading->boxes())
        EXPECT_EQ(box->findChild<AppText *>()->text(), LoadingController::defaultText());
    c.hide();
    EXPECT_EQ(loading->boxCount(), 1);
    // The box that remains covers the whole window.
    EXPECT_EQ(loading->boxes().first()->geometry(), window->rect());
    // The second of these hides has no show left to match, and the count stays at zero.
    c.hide();
    c.hide();
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(loading->boxCount(), 0);
    delete window;
}

TEST_F(LoadingTest, OverlayRingShowsProgressOrSpins)
{
    // A progress of 40 gives a sweep of 40 / 100 × 360 = 144 degrees, and the ring does not spin.
    OverlayLoadingWidget withProgress(QString(), 40);
    EXPECT_DOUBLE_EQ(withProgress.ring()->sweepDegrees(), 144.0);
    EXPECT_FALSE(withProgress.ring()->isSpinning());
    // Without progress the ring spins, and the text falls back to the Persian loading text.
    OverlayLoadingWidget endless;
    EXPECT_TRUE(endless.ring()->isSpinning());
    EXPECT_EQ(endless.displayText(), QStringLiteral("در حال بارگذاری..."));
}

} // namespace
