// AppGrid driven like a user: clicks, right clicks, header drags, column menu, and a restart
// that must bring the column layout back.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "_zv_shared/grid/app_grid.h"
#include "_zv_shared/grid/app_grid_colors.h"
#include "_zv_shared/grid/app_grid_header.h"
#include "_zv_shared/grid/grid_menu_delegate.h"

using namespace korvel;

namespace {

// Tests AppGrid through its public calls and through real mouse and key events on its table views.
// makeColumns and makeRows supply up to six text columns with a minimum width of 80, and rows
// whose selected and pinned flags are objects of their own. build replaces the grid, runs an
// optional hook before the columns and rows are set, then shows it at 1000 by 600. menuValues
// flattens a column's menu into strings, with dividers as "-" and disabled items marked "(off)",
// and cellCenter finds where a cell sits in whichever view holds its column. GridRestart repeats
// one layout round trip over two stores.
QList<AppGridColumnPtr> makeColumns(int n)
{
    static const char *fields[] = {"number", "title", "payee", "offset", "count", "sum"};
    QList<AppGridColumnPtr> out;
    // n may be at most six, the number of field names; each title is "T " plus the field, which
    // cellCenter relies on.
    for (int i = 0; i < n; ++i)
        out.append(std::make_shared<AppGridColumn>(fields[i], QString("T ") + fields[i],
                                                   AppGridColumnType::text, 80, 150));
    return out;
}

QVector<AppGridRow> makeRows(int n)
{
    QVector<AppGridRow> rows;
    for (int i = 0; i < n; ++i) {
        // Only the number and title cells are filled; the other columns show empty cells.
        AppGridRow r;
        r.cells.insert("number", AppGridCell::generateCell(QString::number(i), {}, i));
        r.cells.insert("title", AppGridCell::generateCell(QString("row %1").arg(i)));
        // Each row owns fresh flag objects, so setting one row's pinned or selected flag leaves
        // the others alone.
        r.isSelected = std::make_shared<AppGridFlag>(false);
        r.isPinned = std::make_shared<AppGridFlag>(false);
        rows.append(r);
    }
    return rows;
}

struct GridFixture : ::testing::Test {
    std::unique_ptr<AppGrid> grid;
    void build(int columns, int rows, std::function<void(AppGrid &)> before = {})
    {
        grid = std::make_unique<AppGrid>();
        // The hook runs on the empty grid, so a layout store or empty view is in place before
        // setColumns and setRows use it.
        if (before)
            before(*grid);
        grid->setColumns(makeColumns(columns));
        grid->setRows(makeRows(rows));
        grid->resize(1000, 600);
        grid->show();
        QApplication::processEvents();
    }
    QStringList menuValues(const QString &field)
    {
        QStringList v;
        for (const auto &e : GridMenuDelegate::buildMenuItems(*grid->column(field), *grid))
            v << (e.isDivider() ? QString("-") : e.value + (e.enabled ? "" : "(off)"));
        return v;
    }
    QPoint cellCenter(int row, const QString &field)
    {
        // The view depends on freezing: the column may sit in the body or in a frozen view.
        QTableView *view = grid->viewOf(field);
        const int col = [&] {
            // Matches on header text rather than position, so moved or frozen columns are still
            // found; -1 when no header matches gives an invalid index.
            for (int i = 0; i < view->model()->columnCount(); ++i)
                if (view->model()->headerData(i, Qt::Horizontal).toString() == "T " + field)
                    return i;
            return -1;
        }();
        // visualRect is in viewport coordinates, which is what mouse events sent to viewport()
        // take.
        return view->visualRect(view->model()->index(row, col)).center();
    }
};

} // namespace

TEST_F(GridFixture, HideIsOfferedOnlyWhileMoreThanThreeColumnsShow)
{
    build(3, 2);
    // With exactly three columns the hide item is present but disabled.
    EXPECT_TRUE(menuValues("title").contains("hideColumn(off)"));
    build(4, 2);
    EXPECT_TRUE(menuValues("title").contains("hideColumn"));
    // Hiding payee leaves three visible, which disables the item again.
    grid->hideColumn("payee", true);
    EXPECT_TRUE(menuValues("title").contains("hideColumn(off)")) << "three left after hiding one";
}

TEST_F(GridFixture, FrozenColumnOffersFloatingAndUnfrozenOffersBothFreezes)
{
    build(5, 2);
    // An unfrozen column offers both freezes, then a divider, then the common items.
    EXPECT_EQ(menuValues("title"),
              QStringList({"freezeToStart", "freezeToEnd", "-", "autoFit", "hideColumn", "setColumns"}));
    GridMenuDelegate::run("freezeToEnd", "title", *grid);
    EXPECT_EQ(grid->column("title")->frozen, AppGridFrozen::end);
    // Freezing moves the column out of the body into the end view, which becomes visible.
    EXPECT_EQ(grid->viewOf("title"), grid->frozenEndView());
    EXPECT_TRUE(grid->frozenEndView()->isVisible());
    // A frozen column offers only unfreeze in place of the two freezes.
    EXPECT_EQ(menuValues("title"), QStringList({"unfreeze", "-", "autoFit", "hideColumn", "setColumns"}));
    GridMenuDelegate::run("unfreeze", "title", *grid);
    EXPECT_EQ(grid->viewOf("title"), grid->bodyView());
    // With no column left in it the frozen end view hides again.
    EXPECT_FALSE(grid->frozenEndView()->isVisible());
}

TEST_F(GridFixture, FreezingIsDisabledWhenFrozenColumnsWouldLeaveNoRoomForTheBody)
{
    build(5, 2);
    // Narrowed so that one frozen column uses up the spare room.
    grid->resize(360, 400);
    QApplication::processEvents();
    // Before any freeze, freezing title still fits.
    EXPECT_TRUE(menuValues("title").contains("freezeToStart"));
    grid->freezeColumn("number", AppGridFrozen::start);
    // The body (about 330) less this column (80) cannot hold the frozen 80 and 200 more.
    EXPECT_TRUE(menuValues("title").contains("freezeToStart(off)"));
    EXPECT_TRUE(menuValues("title").contains("freezeToEnd(off)"));
}

TEST_F(GridFixture, SelectedRowWinsOverPinnedAndRepaintsWhenItsFlagChanges)
{
    build(4, 3);
    const AppGridColors colors = AppGridColors::current();
    const AppGridRow *r0 = grid->row(0);
    const AppGridRow *r1 = grid->row(1);
    r0->isPinned->setValue(true);
    // A pinned row takes the surface variant colour.
    EXPECT_EQ(grid->rowBackground(0), colors.surfaceVariant);
    r0->isSelected->setValue(true);
    r1->isPinned->setValue(true);
    // Selection takes precedence over pinning on the same row.
    EXPECT_EQ(grid->rowBackground(0), colors.selectedRow());
    EXPECT_EQ(grid->rowBackground(1), colors.surfaceVariant);
    // A row with neither flag keeps the background.
    EXPECT_EQ(grid->rowBackground(2), colors.background);

    // And on screen: the pixel inside row 0 is the selection tint over the background.
    QApplication::processEvents();
    const QImage shot = grid->bodyView()->viewport()->grab().toImage();
    // x = 3 is inside the first column, and half the row height is the middle of row 0.
    const QColor px = shot.pixelColor(3, AppGrid::rowHeight / 2);
    EXPECT_NE(px, colors.background);
    // The expected green blends primary at an alpha of 30/255 over a channel of 255: with a
    // primary green of 100 it is 255 - 155*30/255 = 255 - 18 = 237, allowed to differ by 3.
    EXPECT_NEAR(px.green(), 255 - (255 - colors.primary.green()) * 30 / 255, 3);
}

TEST_F(GridFixture, RowsFromASourceAreMadeOnlyWhenShownOrAskedFor)
{
    // Built with no rows so the row source is the only supplier.
    build(4, 0);
    const QVector<AppGridRow> made = makeRows(10000);
    QList<int> built;
    // The callback records each index it is asked for, which shows how many rows the grid made.
    grid->setRowSource(10000, [&](int i) {
        built << i;
        return made[i];
    });
    QApplication::processEvents();
    EXPECT_EQ(grid->rowCount(), 10000);
    // With a non-zero count the empty view, if there is one, must not show.
    EXPECT_FALSE(grid->emptyViewWidget() && grid->emptyViewWidget()->isVisible());
    EXPECT_FALSE(built.isEmpty()) << "the rows in sight are painted";
    EXPECT_LT(built.size(), 100) << "only the rows in sight are made";
    EXPECT_EQ(grid->bodyView()->model()->index(0, 1).data().toString(), "row 0");

    // A row asked for is made once and kept until the next reset; its flags repaint it.
    built.clear();
    // built was cleared, so this call should make exactly one row.
    const AppGridRow *last = grid->row(9999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->cells.value("title").value, "row 9999");
    // The second call returns the same pointer: the row is kept, not rebuilt.
    EXPECT_EQ(grid->row(9999), last);
    EXPECT_EQ(built, QList<int>{9999});
    // One past the last index gives nullptr instead of calling the source.
    EXPECT_EQ(grid->row(10000), nullptr);
    // The flag belongs to the kept row; changing it alters rowBackground at once.
    last->isPinned->setValue(true);
    EXPECT_EQ(grid->rowBackground(9999), AppGridColors::current().surfaceVariant);

    // A click hands over the row the source made.
    int tapped = -1;
    QString tappedTitle;
    grid->onRowSelected = [&](int row, const AppGridRow &r) {
        tapped = row;
        tappedTitle = r.cells.value("title").value;
    };
    // The click lands on row 2's title cell in the body viewport.
    QTest::mouseClick(grid->bodyView()->viewport(), Qt::LeftButton, {}, cellCenter(2, "title"));
    EXPECT_EQ(tapped, 2);
    EXPECT_EQ(tappedTitle, "row 2");

    // Plain rows again, then an empty source.
    grid->setRows(makeRows(3));
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->row(2)->cells.value("title").value, "row 2");
    // A source with zero rows never calls its callback, so row(0) is out of range.
    grid->setRowSource(0, [](int) { return AppGridRow(); });
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->row(0), nullptr);
}

TEST_F(GridFixture, ClickSelectsTheCallersRowEvenAfterSorting)
{
    build(4, 5);
    grid->sortBy("number", false); // 4,3,2,1,0
    int selected = -1;
    grid->onRowSelected = [&](int row, const AppGridRow &) { selected = row; };
    // View row 1 after the descending sort holds number 3, so the grid reports the caller's index
    // 3, not the view position 1.
    QTest::mouseClick(grid->bodyView()->viewport(), Qt::LeftButton, {}, cellCenter(1, "title"));
    EXPECT_EQ(selected, 3);
}

TEST_F(GridFixture, RightClickOpensTheRowMenuOnlyWhenTheCallerGivesOne)
{
    build(4, 3);
    QWidget *vp = grid->bodyView()->viewport();
    const QPoint pos = cellCenter(2, "title");
    QContextMenuEvent plain(QContextMenuEvent::Mouse, pos, vp->mapToGlobal(pos));
    // Without rowMenuItems a context menu event opens nothing.
    QApplication::sendEvent(vp, &plain);
    EXPECT_EQ(grid->rowMenu(), nullptr);

    int asked = -1;
    bool tapped = false;
    grid->rowMenuItems = [&](int row) {
        asked = row;
        // The item list is built on each right click and receives the row under the pointer.
        return QList<AppGridRowMenuItem>{{"Edit", [&] { tapped = true; }}};
    };
    QContextMenuEvent withMenu(QContextMenuEvent::Mouse, pos, vp->mapToGlobal(pos));
    QApplication::sendEvent(vp, &withMenu);
    ASSERT_NE(grid->rowMenu(), nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(grid->rowMenu()->isVisible());
    // The menu opens at the click position, within two pixels of Manhattan distance.
    EXPECT_LE((grid->rowMenu()->pos() - vp->mapToGlobal(pos)).manhattanLength(), 2);
    // Triggering the action runs the caller's lambda.
    grid->rowMenu()->actions().first()->trigger();
    EXPECT_TRUE(tapped);
}

TEST_F(GridFixture, SortToggleOfAFreshColumnReportsDescending)
{
    std::vector<bool> reported;
    auto cols = makeColumns(4);
    // Only the number column has a sort callback.
    cols[0]->onAscendingSortChanged = [&](bool asc) { reported.push_back(asc); };
    grid = std::make_unique<AppGrid>();
    grid->setColumns(cols);
    grid->resize(900, 500);
    grid->show();
    AppGridHeaderCell *cell = grid->headerCell("number");
    ASSERT_NE(cell->sortButton(), nullptr);
    // A fresh column shows the ascending icon, so the first toggle moves to descending and reports
    // false.
    EXPECT_EQ(cell->sortIconName(), "SortAscending");
    QTest::mouseClick(cell->sortButton(), Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<bool>{false});
    EXPECT_EQ(cell->sortIconName(), "SortDescending");
    // The button's iconName property follows the cell's icon.
    EXPECT_EQ(cell->sortButton()->property("iconName").toString(), "SortDescending");
    EXPECT_EQ(grid->headerCell("title")->sortButton(), nullptr) << "no toggle without a callback";
}

TEST_F(GridFixture, SelectAllShowsTheCallersFlagAndSearchReportsEveryEdit)
{
    auto cols = makeColumns(4);
    auto flag = std::make_shared<AppGridFlag>(false);
    std::vector<bool> asked;
    // The box reads the caller's flag rather than keeping a checked state of its own.
    cols[0]->selectedAll = flag;
    cols[0]->onSelectAll = [&](bool v) { asked.push_back(v); };
    QStringList searches;
    cols[1]->onSearchChanged = [&](const QString &t) { searches << t; };
    grid = std::make_unique<AppGrid>();
    grid->setColumns(cols);
    grid->resize(900, 500);
    grid->show();
    QAbstractButton *box = grid->headerCell("number")->selectAllBox();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_FALSE(box->isChecked()) << "the caller has not set the flag yet";
    // Setting the flag is what checks the box.
    flag->setValue(true);
    EXPECT_TRUE(box->isChecked());

    QLineEdit *search = grid->headerCell("title")->searchField();
    ASSERT_NE(search, nullptr);
    // Each keystroke reports the whole text so far: "a", then "ab".
    QTest::keyClicks(search, "ab");
    EXPECT_EQ(searches, QStringList({"a", "ab"}));
}

TEST_F(GridFixture, EmptyViewShowsWithoutRowsAndLetsClicksThrough)
{
    // The factory is set in the hook so the grid can show it as soon as it has no rows.
    build(4, 0, [](AppGrid &g) { g.emptyView = [] { return new QLabel("nothing here"); }; });
    ASSERT_NE(grid->emptyViewWidget(), nullptr);
    EXPECT_TRUE(grid->emptyViewWidget()->isVisible());
    // The empty view lets clicks pass through to the grid below it.
    EXPECT_TRUE(grid->emptyViewWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // It sits below the header, whose height is AppGrid::headerHeight.
    EXPECT_GE(grid->emptyViewWidget()->y(), AppGrid::headerHeight);
    grid->setRows(makeRows(2));
    // Adding rows hides it.
    EXPECT_FALSE(grid->emptyViewWidget()->isVisible());
}

TEST_F(GridFixture, ColumnsFillTheWidthAndResizingPushesTheNeighbour)
{
    build(4, 2);
    auto sum = [&] {
        double s = 0;
        for (const auto &c : grid->columns())
            s += c->width;
        return s;
    };
    const double total = sum();
    // Columns stretch so their widths add up to the body viewport's width, within a pixel.
    EXPECT_NEAR(total, grid->bodyView()->viewport()->width(), 1.0);
    const double title = grid->column("title")->width, payee = grid->column("payee")->width;
    // Growing title by 40 takes the 40 from payee, its right-hand neighbour, so the total stays
    // the same.
    grid->resizeColumn("title", title + 40);
    EXPECT_NEAR(grid->column("title")->width, title + 40, 1.0);
    EXPECT_NEAR(grid->column("payee")->width, payee - 40, 1.0);
    EXPECT_NEAR(sum(), total, 1.0);
    // The neighbour stops at its minimum width, and so does the growth.
    grid->resizeColumn("title", 5000);
    // payee drops to 80, and title grows only by what payee gave up, so the sum still matches.
    EXPECT_DOUBLE_EQ(grid->column("payee")->width, 80);
    EXPECT_NEAR(sum(), total, 1.0);
}

TEST_F(GridFixture, DraggingAHeaderMovesTheColumnAndReportsIt)
{
    build(4, 2);
    std::vector<std::pair<int, int>> moves;
    grid->onColumnsMoved = [&](const AppGridColumnMovedEvent &e) { moves.push_back({e.oldPosition, e.newPosition}); };
    QHeaderView *header = grid->bodyView()->horizontalHeader();
    QWidget *vp = header->viewport();
    const int y = 8; // above the header cell's controls? the cell leaves the grip margins free
    // The press starts twelve pixels into section 0 and the drag ends at the middle of section 2.
    const int from = header->sectionViewportPosition(0) + 2;
    const int to = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(from + 10, y));
    // Moves in 20-pixel steps so the header sees a drag rather than one jump.
    for (int x = from + 10; x <= to; x += 20)
        QTest::mouseMove(vp, QPoint(x, y));
    QTest::mouseMove(vp, QPoint(to, y));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(to, y));
    // A single drag gives one report, from position 0 to the number column's new place in
    // columns().
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, 0);
    EXPECT_EQ(grid->columns().indexOf(grid->column("number")), moves[0].second);
    EXPECT_GT(moves[0].second, 0);
}

TEST_F(GridFixture, TabWalksTheCellsAndWrapsToTheNextRow)
{
    build(3, 2);
    QTableView *body = grid->bodyView();
    body->setFocus();
    // Column 2 is the last of three; Tab from there goes to column 0 of the next row.
    body->setCurrentIndex(body->model()->index(0, 2));
    QTest::keyClick(body, Qt::Key_Tab);
    EXPECT_EQ(body->currentIndex().row(), 1);
    EXPECT_EQ(body->currentIndex().column(), 0);
}

// The restart runs twice: over an in-memory store, and over the preferences file, which is read
// back from disk before the grid is built again.
class GridRestart : public GridFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GridRestart, ColumnLayoutSurvivesARestart)
{
    // The parameter picks the store: false an in-memory one, true the preferences file.
    const bool onDisk = GetParam();
    std::shared_ptr<AppGridLayoutStore> store;
    if (onDisk)
        store = std::make_shared<PreferenceGridLayoutStore>();
    else
        store = std::make_shared<MemoryGridLayoutStore>();
    // Both builds use the same store object and key, so the second grid reads what the first
    // saved.
    build(6, 3, [&](AppGrid &g) { g.setLayoutStore(store, "chequeColumnsOrder"); });
    // Five layout changes, order, hiding, freezing, width and auto-fit, each checked after the
    // restart.
    grid->moveColumn("sum", 0);
    grid->hideColumn("payee", true);
    grid->freezeColumn("title", AppGridFrozen::start);
    grid->resizeColumn("count", grid->column("count")->width + 30);
    grid->autoFitColumn("number");
    // Snapshot of the layout and the order to compare against after the rebuild.
    const AppGridColumnLayout before = grid->columnLayout();
    QStringList orderBefore;
    for (const auto &c : grid->columns())
        orderBefore << c->field;
    grid.reset(); // the "restart": a pending debounced save is flushed here
    if (onDisk) {
        // Reloading from disk shows the layout was written to the file, not just held in memory.
        ASSERT_TRUE(KorvelPreference::store().load().isOk());
        EXPECT_TRUE(KorvelPreference::store().getString("chequeColumnsOrder").has_value());
    }

    build(6, 3, [&](AppGrid &g) { g.setLayoutStore(store, "chequeColumnsOrder"); });
    const AppGridColumnLayout after = grid->columnLayout();
    ASSERT_EQ(after.columns.size(), before.columns.size());
    // Compared column by column in the same order; widths may differ by up to a pixel.
    for (int i = 0; i < before.columns.size(); ++i) {
        EXPECT_EQ(after.columns[i].field, before.columns[i].field);
        EXPECT_EQ(after.columns[i].hidden, before.columns[i].hidden);
        EXPECT_EQ(after.columns[i].frozen, before.columns[i].frozen);
        EXPECT_NEAR(after.columns[i].width, before.columns[i].width, 1.0) << before.columns[i].field.toStdString();
    }
    QStringList orderAfter;
    for (const auto &c : grid->columns())
        orderAfter << c->field;
    EXPECT_EQ(orderAfter, orderBefore);
    EXPECT_EQ(orderAfter.first(), "sum");
    // Index 2 is payee in the model's order from makeColumns, which the move does not change.
    EXPECT_TRUE(grid->bodyView()->isColumnHidden(2)) << "payee stays hidden";
    // Title is back in the frozen start view.
    EXPECT_EQ(grid->viewOf("title"), grid->frozenStartView());
}

// false runs the memory store, true the preferences file.
INSTANTIATE_TEST_SUITE_P(Stores, GridRestart, ::testing::Values(false, true));

TEST_F(GridFixture, TheStoredDefaultLayoutOfThePreferencesIsApplied)
{
    // The preferences' first-run layout for the cheque list, read through the grid's store.
    Korveltems().getChequeColumnsOrder(1000);
    auto cols = makeColumns(6);
    grid = std::make_unique<AppGrid>();
    // The store is set before setColumns, so the columns arrive with the stored layout applied.
    grid->setLayoutStore(std::make_shared<PreferenceGridLayoutStore>(), "chequeColumnsOrder");
    grid->setColumns(cols);
    QStringList order;
    for (const auto &c : grid->columns())
        order << c->field;
    // The stored order is the same as makeColumns' order.
    EXPECT_EQ(order, QStringList({"number", "title", "payee", "offset", "count", "sum"}));
    // Title's width comes from the stored layout: 250.
    EXPECT_DOUBLE_EQ(grid->column("title")->width, 250);
}

TEST(AppGridLayoutJson, UnreadableOrPartialTextIsHandled)
{
    // Text that is not JSON gives no layout.
    EXPECT_FALSE(AppGridColumnLayout::fromJson("not json").has_value());
    // A JSON array instead of an object gives no layout either.
    EXPECT_FALSE(AppGridColumnLayout::fromJson("[1,2]").has_value());
    // Entries are keyed by field and ordered by "order", so "a" (0) comes before "b" (1); the
    // entry with an empty key is dropped, leaving two.
    const auto partial = AppGridColumnLayout::fromJson(R"({"b":{"order":1},"a":{"order":0,"froze":"end","isHidden":true},"":{}})");
    ASSERT_TRUE(partial.has_value());
    ASSERT_EQ(partial->columns.size(), 2);
    EXPECT_EQ(partial->columns[0].field, "a");
    EXPECT_EQ(partial->columns[0].frozen, AppGridFrozen::end);
    EXPECT_TRUE(partial->columns[0].hidden);
    // b has no width, so it reads 0, which leaves the column's own width in place.
    EXPECT_EQ(partial->columns[1].width, 0) << "a missing width leaves the column's own";
}
