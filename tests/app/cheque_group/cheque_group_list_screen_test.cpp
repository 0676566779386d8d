// The cheque group page driven as a user would: the grid with its raas cells, selection and the app
// bar's modes, the details sheet and the delete dialogs acting by uuid through reloads, printing
// through the template list, and the stored column layout checked when read.
#include "cheque_group_page_fixture.h"

#include "_zv_shared/toast/korvel_toast.h"
#include "excel/excel_group_exchange.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "cheque_group/cheque_group_list/view/cheque_group_filter_chips_bar.h"
#include "_core/scaffold/app_scaffold.h"
#include "_core/scaffold/desktop_title_bar.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "desktop_search/desktop_search_box.h"
#include "_zv_shared/image_picker/media_thumbnail.h"
#include "workspace/global_repository.h"
#include "cheque_group/cheque_group_list/view/cheque_group_grid.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "_zv_shared/widgets/choice_tile.h"
#include "cheque_group/cheque_group_list/view/cheque_list_group_appbar.h"
#include "cheque_group/cheque_group_list/view/desktop_sort_cheque_group_widget.h"
#include "_zv_shared/grid/app_grid_header.h"
#include "_core/scaffold/desktop_side_bar.h"
#include <QLabel>
#include <QScrollBar>
#include "cheque_group/cheque_group_list/view/cheque_group_details_bottom_sheet.h"
#include "cheque_group/cheque_group_list/view/delete_cheque_group_dialog.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

using namespace korvel;
using namespace korvel::test;

namespace {

const AppGridRow *rowOf(ChequeGroupGrid *grid, const QString &uuid)
{
    for (int i = 0; i < grid->grid()->rowCount(); ++i)
        if (grid->uuidAt(i) == uuid)
            return grid->grid()->row(i);
    return nullptr;
}

QString appBarTitle(ChequeGroupListScreen *s)
{
    const auto *bar = s->appBar()->findChild<CustomAppBar *>();
    return bar && bar->titleText() ? bar->titleText()->text() : QString();
}

template <typename T>
T *openContent(QWidget *context)
{
    for (ModalRoute *r : ModalRoute::openRoutes(context))
        if (auto *c = r->findChild<T *>(); c && !r->isClosed())
            return c;
    return nullptr;
}

} // namespace

TEST_F(ChequeGroupPageTest, GridShowsEveryGroupWithItsRaasAndNamesLiterally)
{
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    ASSERT_TRUE(s);
    ChequeGroupGrid *grid = s->grid();
    EXPECT_EQ(grid->grid()->rowCount(), 3);
    const AppGridRow *shop = rowOf(grid, "shop");
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->cells.value("count").value, "2");
    EXPECT_EQ(shop->cells.value("interest").value, "% 2.5");
    EXPECT_TRUE(shop->cells.value("sum").value.startsWith("4,000,000 ")) << shop->cells.value("sum").value.toStdString();
    EXPECT_TRUE(shop->cells.value("raas").toolTip.endsWith("Next day"));
    EXPECT_EQ(rowOf(grid, "empty")->cells.value("raas").value, "-"); // no cheques: no raas, never 1970
    EXPECT_EQ(rowOf(grid, "rent")->cells.value("title").value, "Rent %1");
    EXPECT_EQ(rowOf(grid, "rent")->cells.value("raas").toolTip, "3 Previous Day");
    EXPECT_EQ(s->appBar()->findChild<AppText *>("groupCount")->text(), "3 Cheque Group");

    // The raas cell flips between its date and its days; the total cell copies the total.
    grid->tapCell("shop", "raas");
    EXPECT_TRUE(rowOf(grid, "shop")->cells.value("raas").shownText().endsWith("Next day"));
    grid->tapCell("shop", "raas");
    EXPECT_FALSE(rowOf(grid, "shop")->cells.value("raas").shownText().endsWith("Next day"));
    grid->tapCell("shop", "sum");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ChequeGroupRow::sumText(*controller()->groupById("shop")));

    // Sharing writes the name as it is stored and today's raas as today.
    s->onShare("rent");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Previous Day"));
}

TEST_F(ChequeGroupPageTest, TheTotalCellShowsCopiesAndSortsByTheExactSum)
{
    // Added in doubles these three come to 1380535.9999999998: a unit low once the fraction is cut.
    addChequeGroup("g", "G");
    const double amounts[] = {610968.2, 638419.6, 131148.2};
    for (int i = 0; i < 3; ++i)
        addCheque("g", QString("c%1").arg(i), amounts[i], QDate::currentDate().addDays(i).startOfDay().toMSecsSinceEpoch());
    ChequeGroupListScreen *s = openPage();
    ASSERT_TRUE(s);
    const AppGridRow *row = rowOf(s->grid(), "g");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cells.value("sum").sortKey.toDouble(), 1380536.0);
    EXPECT_TRUE(row->cells.value("sum").value.startsWith("1,380,536 ")) << row->cells.value("sum").value.toStdString();
    s->grid()->tapCell("g", "sum");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("1,380,536 "));
}

TEST_F(ChequeGroupPageTest, TextsOfTheRowAndTheSheet)
{
    EXPECT_EQ(ChequeGroupRow::amountText(1500.7 + 2000.2), "3,500");
    EXPECT_EQ(ChequeGroupRow::amountText(-1234567.9), "-1,234,567");
    EXPECT_EQ(ChequeGroupRow::rateText(4), "4");
    EXPECT_EQ(ChequeGroupRow::rateText(2.5), "2.5");
    const QDate today(2025, 3, 10);
    const qint64 todayMs = QDateTime(today, QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(ChequeGroupDetailsBottomSheet::diffFromNow(todayMs, today), "( Today)");
    EXPECT_EQ(ChequeGroupDetailsBottomSheet::diffFromNow(todayMs + 3 * 86'400'000LL, today), "(3 Next day)");
    EXPECT_EQ(ChequeGroupDetailsBottomSheet::diffFromNow(todayMs - 86'400'000LL, today), "(1 Previous Day)");
    EXPECT_EQ(ChequeGroupDetailsBottomSheet::diffFromOffset(0), " Equal to the base date");
    EXPECT_EQ(ChequeGroupDetailsBottomSheet::diffFromOffset(-12.5), "12.5 Days remaining until the base date");
    EXPECT_EQ(ChequeGroupFilterChipsBar::rangeText(QString("2"), QString("5")), QStringLiteral("From 2 to 5"));
    EXPECT_EQ(ChequeGroupFilterChipsBar::rangeText(std::nullopt, QString("5")), QStringLiteral("Until 5"));
}

TEST_F(ChequeGroupPageTest, SelectionModeSwitchesTheAppBarAndTicksFollowUuids)
{
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    s->grid()->tapCell("rent", "number");
    EXPECT_EQ(appBarTitle(s), "1 items selected");
    ASSERT_TRUE(s->appBar()->findChild<AppButton *>("deleteSelected"));
    // In selection mode a tap on the row ticks it instead of opening the sheet.
    s->grid()->tapCell("shop", "title");
    EXPECT_EQ(controller()->selectedCount(), 2);
    EXPECT_FALSE(ModalRoute::isAnyOpen(s));
    // Pinning moves a group; the ticks stay on the same groups.
    controller()->togglePin("empty");
    EXPECT_EQ(controller()->chequeGroups().front().chequeGroupId, "empty");
    EXPECT_EQ(controller()->selectedIds(), QStringList({"shop", "rent"}));
    EXPECT_TRUE(s->leaveSelectionMode());
    EXPECT_EQ(appBarTitle(s), S::current().chequeHead());
    EXPECT_EQ(controller()->selectedCount(), 0);
}

TEST_F(ChequeGroupPageTest, SheetAndDialogDeleteTheGroupTheyWereOpenedForAfterAReload)
{
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    ModalRoute *sheet = s->showDetails("rent");
    ASSERT_TRUE(sheet);
    auto *details = sheet->findChild<ChequeGroupDetailsBottomSheet *>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->chequeGroup().chequeGroupId, "rent");
    // Another device adds a group and the list reloads: positions change under the sheet.
    addChequeGroup("new", "Arrived by sync");
    Korveltems().setPinnedChequeGroups({"new", "shop"});
    controller()->onSyncedDataRevisionChanged();
    ASSERT_NE(controller()->chequeGroups()[1].chequeGroupId, "rent");

    QTest::mouseClick(details->findChild<AppButton *>("delete"), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *dialog = openContent<DeleteChequeGroupDialog>(s);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->buttons()->submitButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(raw("CheckGroups", "rent")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(raw("CheckGroups", "shop")[u"is_deleted"], SqlValue(qint64(0)));
    EXPECT_EQ(raw("CheckGroups", "new")[u"is_deleted"], SqlValue(qint64(0)));
    EXPECT_FALSE(controller()->groupById("rent"));
    EXPECT_EQ(s->grid()->grid()->rowCount(), 3);
}

TEST_F(ChequeGroupPageTest, BulkDeleteReportsWhatCouldNotBeDeleted)
{
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    controller()->setSelected("shop", true);
    controller()->setSelected("rent", true);
    db->update(QStringLiteral("UPDATE \"CheckGroups\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'rent'"));
    ModalRoute *route = s->deleteSelected();
    ASSERT_TRUE(route);
    auto *dialog = route->findChild<DeleteManyGroupDialog *>();
    QTest::mouseClick(dialog->buttons()->submitButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const auto toasts = KorvelToast::visibleToasts(s);
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_FALSE(controller()->groupById("shop"));
    EXPECT_TRUE(controller()->groupById("rent")); // not deleted here: still listed
    EXPECT_FALSE(controller()->isSelectionMode());
}

TEST_F(ChequeGroupPageTest, PrintHandsTheTemplateListTheGroupsInListOrder)
{
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    s->onPrint("shop");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].first, "check_group");
    EXPECT_EQ(printed[0].second.ids, QStringList({"shop"}));
    nav->pop();
    controller()->setSelected("empty", true); // ticked first
    controller()->setSelected("shop", true);
    s->printSelected();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[1].first, "check_group_list");
    EXPECT_EQ(printed[1].second.ids, QStringList({"shop", "empty"}));
    EXPECT_TRUE(controller()->isSelectionMode()); // ticks stay
}

TEST_F(ChequeGroupPageTest, StoredColumnLayoutIsCheckedWhenRead)
{
    using J = nlohmann::ordered_json;
    auto col = [](int order, double width, const char *froze = "none") {
        return J{{"order", order}, {"width", width}, {"isHidden", true}, {"froze", froze}};
    };
    J stored = J::object();
    stored["sum"] = col(0, 300);
    stored["bogus"] = col(1, 200);
    stored["title"] = col(2, 99999);          // width out of range
    stored["payee"] = col(3, 200, "start");   // only number and title may be frozen
    stored["actions"] = col(4, 170, "none");  // always frozen at the end
    const AppGridColumnLayout layout = ChequeGridLayoutStore::sanitize(QString::fromStdString(stored.dump()), 1280);
    QStringList order;
    for (const auto &c : layout.columns)
        order << c.field;
    EXPECT_EQ(order, QStringList({"sum", "title", "payee", "actions", "number", "offset", "count", "interest", "raas"}));
    EXPECT_DOUBLE_EQ(layout.find("sum")->width, 300);
    EXPECT_LE(layout.find("title")->width, ChequeGridLayoutStore::maxWidth);
    EXPECT_GE(layout.find("title")->width, ChequeGridLayoutStore::minWidth("title"));
    EXPECT_EQ(layout.find("payee")->frozen, AppGridFrozen::none);
    EXPECT_EQ(layout.find("actions")->frozen, AppGridFrozen::end);
    for (const auto &c : layout.columns)
        EXPECT_FALSE(c.hidden) << c.field.toStdString();

    for (const QString &bad : {QString("not json"), QString(""), QString("[1,2]")})
        EXPECT_EQ(ChequeGridLayoutStore::sanitize(bad, 1280).columns.size(), 9) << bad.toStdString();

    // A broken stored layout never hides the grid; the repaired one is written back.
    Korveltems().setChequeColumnOrder(QStringLiteral("{\"number\": 5"));
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    EXPECT_EQ(s->grid()->grid()->visibleColumnCount(), 9);
    EXPECT_TRUE(AppGridColumnLayout::fromJson(Korveltems().getChequeColumnsOrder(1280)).has_value());
}

TEST_F(ChequeGroupPageTest, SortControlFilterChipsCopyAndTitleSearch)
{
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    ChequeGroupListController *c = controller();

    // Sort by title, descending.
    ModalRoute *sort = s->openSort();
    ASSERT_TRUE(sort);
    auto tile = [&](const char *name) { return sort->findChild<ChoiceTile *>(name); };
    ASSERT_TRUE(tile("ascending")->chosen());
    tile(QString("sortKey%1").arg(int(GridChequeGroupSortType::name)).toLatin1().constData())->tap();
    tile("descending")->tap();
    sort->findChild<DesktopSortChequeGroupWidget *>()->submit();
    QCoreApplication::processEvents();
    QStringList names;
    for (const auto &g : c->chequeGroups())
        names << g.name;
    EXPECT_EQ(names, QStringList({"Shop", "Rent %1", "Empty"}));
    // Cancel drops the key and reloads ascending, keeping the chosen direction for next time.
    sort = s->openSort();
    sort->findChild<DesktopSortChequeGroupWidget *>()->cancel();
    EXPECT_FALSE(c->gridSortType());
    EXPECT_FALSE(c->isAscending());

    // A total-amount range shows its chip; tapping it clears only that range and reloads.
    c->priceSumRange = {1'500'000.75, std::nullopt};
    c->chequeCountRange = {qint64(1), qint64(5)};
    c->syncFilterState();
    const QStringList chips = s->chips()->chipLabels();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0], QStringLiteral("Number of Cheques From 1 to 5"));
    EXPECT_EQ(chips[1], QStringLiteral("Total amount From 1,500,000"));
    s->chips()->removeChip("sum");
    EXPECT_TRUE(c->priceSumRange.isOpen());
    EXPECT_FALSE(c->chequeCountRange.isOpen());
    EXPECT_EQ(s->chips()->chipLabels().size(), 1);
    EXPECT_EQ(c->chequeGroups().size(), 2u); // the count range still holds: the empty group is out
    s->chips()->removeChip("count");
    EXPECT_FALSE(s->chips()->isVisibleTo(s));

    // Copy from the action menu: the copy comes last, in the grid too.
    QMenu *menu = s->grid()->openActionMenu("shop", QPoint(10, 10));
    ASSERT_TRUE(menu);
    menu->findChild<QAction *>("copy")->trigger();
    ASSERT_EQ(c->chequeGroups().size(), 4u);
    EXPECT_EQ(c->chequeGroups().back().name, QStringLiteral("Shop - کپی"));
    EXPECT_EQ(s->grid()->uuidAt(3), c->chequeGroups().back().chequeGroupId);

    // Two letters typed within the wait reload once; clearing reloads at once.
    QSignalSpy resets(c, &ChequeGroupListController::groupsReset);
    auto *search = s->grid()->grid()->headerCell("title")->findChild<QLineEdit *>();
    ASSERT_TRUE(search);
    QTest::keyClicks(search, "Re");
    EXPECT_EQ(resets.count(), 0);
    QTRY_COMPARE(resets.count(), 1);
    EXPECT_EQ(c->chequeGroups().size(), 1u);
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(c->chequeGroups().size(), 4u);
}

TEST_F(ChequeGroupPageTest, MovedColumnKeepsItsPlaceAfterARestart)
{
    addSampleGroups();
    ChequeGroupListScreen *s = openPage();
    s->grid()->grid()->moveColumn("number", 3);
    QTRY_VERIFY(AppGridColumnLayout::fromJson(Korveltems().getChequeColumnsOrder(1280))->find("number")->position == 3);
    // The page opens again, as after a restart.
    nav->goNamed(QStringLiteral("/home"));
    QCoreApplication::processEvents();
    auto *again = qobject_cast<ChequeGroupListScreen *>(nav->currentPage());
    ASSERT_TRUE(again);
    QStringList order;
    for (const auto &col : again->grid()->grid()->columns())
        order << col->field;
    EXPECT_EQ(order.indexOf("number"), 3) << order.join(',').toStdString();
}

TEST_F(ChequeGroupPageTest, DeleteDialogShowsAPlaceholderNameLiterally)
{
    addChequeGroup("odd", "Rent %1 {0} %2");
    ChequeGroupListScreen *s = openPage();
    ModalRoute *route = s->onDelete("odd");
    ASSERT_TRUE(route);
    auto *message = route->findChild<AppText *>("message");
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().contains("Rent %1 {0} %2")) << message->text().toStdString();
    // Cancel changes nothing.
    QTest::mouseClick(route->findChild<DeleteChequeGroupDialog *>()->buttons()->cancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller()->groupById("odd"));
    EXPECT_EQ(raw("CheckGroups", "odd")[u"is_deleted"], SqlValue(qint64(0)));
}

TEST_F(ChequeGroupPageTest, GroupsAnImportStoredAppearOnTheOpenPage)
{
    addSampleGroups();
    openPage();
    ASSERT_NE(controller(), nullptr);
    ASSERT_EQ(controller()->chequeGroups().size(), 3);
    addChequeGroup("imported", "Imported");
    addCheque("imported", "i1", 90'000, QDate::currentDate().addDays(5).startOfDay().toMSecsSinceEpoch());
    ImportedGroupsRevision::instance().factorGroupsImported(); // the other kind: nothing to do here
    EXPECT_EQ(controller()->chequeGroups().size(), 3);
    ImportedGroupsRevision::instance().chequeGroupsImported();
    QTRY_COMPARE(controller()->chequeGroups().size(), 4);
}

// The list page beside the expanded side bar of a 1300 × 800 window: every header title and
// every cell shows whole, in both languages, with the default column layout. The dates are fixed,
// since a date's width depends on its weekday and digits: on common dates nothing scrolls
// sideways; on the widest ones (Wednesdays with two-digit months and days in both date columns)
// the grid may scroll sideways, but it still cuts no text.
class ChequeGroupDefaultLayoutTest : public ChequeGroupPageTest {
protected:
    void expectWholeAtTheDefaultSize(QDate offsetDay, QDate firstDue, bool fitsWithoutScrolling)
    {
        const qint64 offset = offsetDay.startOfDay().toMSecsSinceEpoch();
        addChequeGroup("shop", "Shop", [offset](auto &g) {
            g.offsetDate = std::optional<qint64>(offset);
            g.payee = QStringLiteral("Sara");
            g.interestPercent = std::optional<double>(2.5);
        });
        addCheque("shop", "s1", 1'500'000, firstDue.startOfDay().toMSecsSinceEpoch());
        addCheque("shop", "s2", 2'500'000, firstDue.addDays(20).startOfDay().toMSecsSinceEpoch());
        addChequeGroup("rent", "Rent %1", [offset](auto &g) { g.offsetDate = std::optional<qint64>(offset); });
        addCheque("rent", "r1", 700'000, offsetDay.addDays(-3).startOfDay().toMSecsSinceEpoch());
        addChequeGroup("empty", "Empty");
        stack.resize(1300 - DesktopSideBar::expandedWidth - 1, 800 - 56);
        for (const char *lang : {"fa", "en"}) {
            SCOPED_TRACE(lang);
            setLanguage(QString::fromLatin1(lang));
            Korveltems().setChequeColumnOrder(QString()); // the default layout for this window
            nav->goNamed(QStringLiteral("/home"));
            stack.show();
            QCoreApplication::processEvents();
            auto *page = qobject_cast<ChequeGroupListScreen *>(nav->currentPage());
            ASSERT_TRUE(page);
            AppGrid *g = page->grid()->grid();
            ASSERT_EQ(g->rowCount(), 3);
            for (const AppGridColumnPtr &col : g->columns()) {
                const QLabel *title = g->headerCell(col->field)->titleLabel();
                EXPECT_EQ(title->text(), col->title) << col->field.toStdString();
                EXPECT_GE(title->font().pixelSize(), 12) << col->field.toStdString();
                // The filter under the title shows its hint whole too.
                for (const QLineEdit *filter : g->headerCell(col->field)->findChildren<QLineEdit *>()) {
                    if (!filter->placeholderText().isEmpty()) {
                        EXPECT_GE(filter->width(), filter->fontMetrics().horizontalAdvance(filter->placeholderText()) + 4)
                            << col->field.toStdString() << ": " << filter->placeholderText().toStdString();
                    }
                }
                for (int row = 0; row < g->rowCount(); ++row)
                    EXPECT_TRUE(g->cellTextFits(row, col->field))
                        << col->field.toStdString() << " row " << row << ": "
                        << g->row(row)->cells.value(col->field).shownText().toStdString() << " in "
                        << g->cellRect(row, col->field).width();
            }
            if (fitsWithoutScrolling) {
                EXPECT_FALSE(g->bodyView()->horizontalScrollBar()->isVisible());
            }
        }
    }
};

TEST_F(ChequeGroupDefaultLayoutTest, AtTheDefaultWindowSizeNoHeaderOrCellIsCut)
{
    // A Tuesday's start date; the raas falls on Wednesday 2027-01-06.
    expectWholeAtTheDefaultSize(QDate(2026, 12, 15), QDate(2026, 12, 25), true);
}

TEST_F(ChequeGroupDefaultLayoutTest, OnTheWidestDatesTheGridScrollsRatherThanCutting)
{
    // Wednesday 2026-12-16 as the start; the raas falls on Wednesday 2027-12-29.
    expectWholeAtTheDefaultSize(QDate(2026, 12, 16), QDate(2027, 12, 17), false);
}

// The title bar's search box edits the list's search text: typing does not reload the list (the
// dropdown answers it), a chip's reload carries the text, and when nothing matches the grid names
// the text it searched for.
TEST_F(ChequeGroupPageTest, TitleBarSearchBoxIsTheListSearchText)
{
    addSampleGroups();
    DesktopTitleBar::setSearchBoxFactory([](QWidget *parent, RxValue<QString> *search) -> QWidget * {
        return new DesktopSearchBox(search, parent);
    });
    auto *screen = new ChequeGroupListScreen;
    AppScaffold frame(screen);
    frame.resize(1280, 800);
    frame.show();
    auto *box = qobject_cast<DesktopSearchBox *>(frame.titleBar()->searchBox());
    ASSERT_TRUE(box);
    ChequeGroupListController *c = controller();
    ASSERT_EQ(c->chequeGroups().size(), 3u);

    QTest::keyClicks(box->field()->lineEdit(), "Sho");
    EXPECT_EQ(c->searchText, QString("Sho"));
    EXPECT_EQ(c->chequeGroups().size(), 3u);
    QTRY_VERIFY(box->isDropdownShown() && !box->isLoading());
    ASSERT_EQ(box->handler().chequeGroups().size(), 1u);
    EXPECT_EQ(box->handler().chequeGroups()[0].name, QString("Shop"));

    auto reloadThroughAChip = [&] {
        c->chequeCountRange = {qint64(0), std::nullopt};
        c->syncFilterState();
        screen->chips()->removeChip("count");
    };
    reloadThroughAChip();
    ASSERT_EQ(c->chequeGroups().size(), 1u);
    EXPECT_EQ(c->chequeGroups()[0].name, QString("Shop"));

    box->field()->lineEdit()->selectAll();
    QTest::keyClicks(box->field()->lineEdit(), "zzz");
    reloadThroughAChip();
    EXPECT_TRUE(c->chequeGroups().empty());
    auto *none = qobject_cast<NotFoundWidget *>(screen->grid()->grid()->emptyViewWidget());
    ASSERT_TRUE(none);
    ASSERT_TRUE(none->valueText());
    EXPECT_EQ(none->valueText()->text(), S::current().notFoundForValue("zzz"));

    // The grid's own title filter names its own text.
    c->gridTitleSearchText = "nothing-here";
    c->getChequeGroupGrid();
    none = qobject_cast<NotFoundWidget *>(screen->grid()->grid()->emptyViewWidget());
    ASSERT_TRUE(none && none->valueText());
    EXPECT_EQ(none->valueText()->text(), S::current().notFoundForValue("nothing-here"));
    DesktopTitleBar::setSearchBoxFactory(DesktopTitleBar::SearchBoxFactory());
}

// The details sheet's picture is a circle that opens the one image preview.
TEST_F(ChequeGroupPageTest, TheDetailsSheetsPictureOpensTheImagePreview)
{
    AppDatabase::setWorkspaceMediaDir(folder + "/images");
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QTemporaryDir pickedFrom;
    const QString picked = pickedFrom.filePath("picked.png");
    ASSERT_TRUE(picture.save(picked));
    const Result<QString> media = GlobalRepository::attachMedia(picked);
    ASSERT_TRUE(media.isOk());
    addChequeGroup("pic", "With picture", [&](auto &g) { g.mediaId = std::optional<QString>(media.value()); });
    ChequeGroupListScreen *s = openPage();
    ModalRoute *sheet = s->showDetails("pic");
    ASSERT_TRUE(sheet);
    auto *thumb = sheet->findChild<MediaThumbnail *>();
    ASSERT_TRUE(thumb && thumb->hasSource());
    EXPECT_EQ(thumb->size(), QSize(35, 35));
    QTest::mouseClick(thumb, Qt::LeftButton);
    const auto routes = ModalRoute::openRoutes(&stack);
    ASSERT_EQ(routes.size(), 2);
    EXPECT_NE(routes.last()->findChild<QWidget *>("mediaPreview"), nullptr);
    EXPECT_EQ(routes.last()->findChild<MediaSourceImage *>("previewImage")->state(), MediaSourceImage::State::loaded);
}
