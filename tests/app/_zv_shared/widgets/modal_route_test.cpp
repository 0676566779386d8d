// Sheets and dialogs: the width rule, dismissing, the close button and the value a route closes
// with, as the caller awaiting it receives it.
#include <QLabel>
#include <QTest>
#include <qcoro/qcorotask.h>

#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "kit_fixture.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

class ModalRouteTest : public KitTest {
protected:
    // Builds a label at least 120 pixels tall, so every route holds content of a known height.
    static QWidget *content(const QString &text = QStringLiteral("content"))
    {
        auto *l = new QLabel(text);
        l->setMinimumHeight(120);
        return l;
    }
};

// One row of the width table: the host window's width, whether a sheet is expected, and the
// expected panel width.
struct WidthCase {
    int window;
    bool sheet;
    int panelWidth;
};

class SheetOrDialogWidthTest : public ModalRouteTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(SheetOrDialogWidthTest, NarrowWindowsGetASheetWideOnesADialog)
{
    // Only the width of the window varies between cases, and the height stays at 700.
    QWidget *window = host(nullptr, {GetParam().window, 700});
    ModalRoute *route = openBottomSheetOrDialog(window, [](QWidget *) { return content(); });
    EXPECT_EQ(route->kind() == ModalRoute::Kind::sheet, GetParam().sheet);
    EXPECT_EQ(route->panel()->width(), GetParam().panelWidth);
    if (GetParam().sheet) {
        // QRect::bottom is the last pixel row, so a sheet that touches the window's bottom edge
        // ends at height - 1.
        EXPECT_EQ(route->panel()->geometry().bottom(), window->height() - 1); // slides up from the bottom
        EXPECT_EQ(route->closeButton(), nullptr);
        EXPECT_NE(route->findChild<QWidget *>(QStringLiteral("dragHandle")), nullptr);
    } else {
        EXPECT_NE(route->closeButton(), nullptr);
    }
    delete window;
}

// Width 767 is the widest that still opens a sheet, which then spans the full width. From 768 a
// dialog opens, 269 wide at 768 and 490 wide at 1400.
INSTANTIATE_TEST_SUITE_P(Widths, SheetOrDialogWidthTest,
                         ::testing::Values(WidthCase{767, true, 767}, WidthCase{768, false, 269},
                                           WidthCase{1400, false, 490}));

TEST_F(ModalRouteTest, NotDismissibleIgnoresBarrierAndDragButNotTheCloseButton)
{
    QWidget *window = host(nullptr, {1000, 700});
    ModalRoute *dialog = openBottomSheetOrDialog(window, [](QWidget *) { return content(); },
                                                 {.barrierDismissible = false});
    // The barrier dims the page beneath (white in the light look).
    EXPECT_LT(qGray(window->grab().toImage().pixel(5, 5)), 140);
    // The point (5, 5) lies on the dimmed barrier. With barrierDismissible off, neither this click
    // nor Escape closes the dialog.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dialog->isClosed());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isClosed());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isClosed());

    // At 600 wide the window is under 768, so the routes opened next are sheets.
    window->resize(600, 700);
    ModalRoute *sheet = openBottomSheetOrDialog(window, [](QWidget *) { return content(); },
                                                {.barrierDismissible = false});
    // Dragging 400 pixels and tapping the barrier both leave a non-dismissible sheet open.
    sheet->dragSheet(400);
    sheet->tapBarrier();
    EXPECT_FALSE(sheet->isClosed());
    ModalRoute *free = openBottomSheetOrDialog(window, [](QWidget *) { return content(); });
    // A real drag of 295 pixels down, from y 5 to y 300 on the panel, closes a sheet opened with
    // the default options.
    QTest::mousePress(free->panel(), Qt::LeftButton, {}, QPoint(50, 5));
    QTest::mouseRelease(free->panel(), Qt::LeftButton, {}, QPoint(50, 300));
    EXPECT_TRUE(free->isClosed());
    delete window;
}

TEST_F(ModalRouteTest, CloseIconCanBeLeftOutAndSitsAtTheStart)
{
    QWidget *window = host(nullptr, {1000, 700});
    ModalRoute *none = openBottomSheetOrDialog(window, [](QWidget *) { return content(); }, {.showCloseIcon = false});
    EXPECT_EQ(none->closeButton(), nullptr);
    none->close();
    // Right to left, the start is the right side of the dialog.
    ModalRoute *rtl = openBottomSheetOrDialog(window, [](QWidget *) { return content(); });
    const QRect button = rtl->closeButton()->geometry();
    // The fixture loads Persian, so the layout is right to left and the close button's centre lies
    // past the middle of the panel.
    EXPECT_GT(button.center().x(), rtl->panel()->width() / 2);
    delete window;
}

TEST_F(ModalRouteTest, AppDialogWidths)
{
    QWidget *window = host(nullptr, {1400, 800});
    // In a 1400-wide window a requested width of 450 is kept. Without a requested width the panel
    // is 490 wide.
    EXPECT_EQ(openAppDialog(content(), window, true, 450)->panel()->width(), 450);
    EXPECT_EQ(openAppDialog(content(), window)->panel()->width(), 490);
    ModalRoute *fixed = openAppDialog(content(), window, false);
    EXPECT_EQ(fixed->closeButton(), nullptr);
    fixed->tapBarrier();
    // With false as the third argument there is no close button, and a barrier tap leaves the
    // dialog open.
    EXPECT_FALSE(fixed->isClosed());
    window->resize(700, 800);
    // At 700 wide the panel grows past the requested 450 to at least 700 - 32 = 668.
    EXPECT_GE(openAppDialog(content(), window, true, 450)->panel()->width(), 700 - 32);
    delete window;
}

TEST_F(ModalRouteTest, AwaitingCallerGetsTheValueOrNone)
{
    QWidget *window = host(nullptr, {1000, 700});
    QWidget *built = nullptr;
    // The builder stores its content so that ModalRoute::of can find the route holding it.
    auto withValue = showBottomSheetOrDialog(window, [&](QWidget *) { return built = content(); });
    // close(42) hands 42 to the waiting task. QCoro::waitFor runs the event loop until that task
    // finishes.
    ModalRoute::of(built)->close(42);
    const QVariant value = QCoro::waitFor(withValue);
    EXPECT_EQ(value.toInt(), 42);

    auto typed = showAppDialogFor<QString>(content(), window);
    // openRoutes lists the window's routes, and the last one is the route just opened.
    ModalRoute *route = ModalRoute::openRoutes(window).last();
    QTest::mouseClick(route->closeButton(), Qt::LeftButton);
    // Closing with the close button gives the typed caller std::nullopt.
    EXPECT_EQ(QCoro::waitFor(typed), std::nullopt);

    auto barrier = showBottomSheetOrDialog(window, [](QWidget *) { return content(); });
    // A barrier click on a dismissible route closes it with an invalid QVariant and leaves no
    // route open.
    QTest::mouseClick(ModalRoute::openRoutes(window).last(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(QCoro::waitFor(barrier).isValid());
    EXPECT_FALSE(ModalRoute::isAnyOpen(window));
    delete window;
}

TEST_F(ModalRouteTest, SubmitCancelButtonsCancelClosesTheSheetWhileSubmitIsBusy)
{
    QWidget *window = host(nullptr, {600, 700});
    int submits = 0;
    SubmitCancelButtons *bar = nullptr;
    // With isLoading set, the submit button shows a spinner and ignores clicks, while cancel still
    // closes the sheet.
    ModalRoute *sheet = openBottomSheetOrDialog(window, [&](QWidget *) {
        return bar = new SubmitCancelButtons(QStringLiteral("ثبت"), [&] { ++submits; }, {.isLoading = true});
    });
    QCoreApplication::processEvents();
    EXPECT_NE(bar->submitButton()->spinner(), nullptr);
    QTest::mouseClick(bar->submitButton(), Qt::LeftButton);
    EXPECT_EQ(submits, 0);
    // The cancel label is the Persian string because the fixture loads "fa".
    EXPECT_EQ(bar->cancelButton()->label(), QStringLiteral("لغو"));
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->isClosed());
    delete window;
}

} // namespace
