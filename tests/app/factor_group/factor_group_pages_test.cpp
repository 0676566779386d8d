// The invoice group page and the add/edit flow driven as a user drives them, over a mounted
// workspace database: add a group with a daily and a monthly row, see its raas, edit it, pin two
// groups and reload, copy, filter on a one-day raas range, delete one and many, print; the
// column layout through a restart; and the page, sheet and flow screens rendered in both
// languages and looks.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "support/visible_text.h"
#include "excel/excel_group_exchange.h"
#include "core/database/dao/group_fixture.h"
#include "global/raas_settings.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_core/scaffold/current_index.h"
#include "_core/scaffold/desktop_title_bar.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "desktop_search/desktop_search_box.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/grid/app_grid.h"
#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/choice_tile.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "factor_group/add_or_edit/factor_group_information_screen.h"
#include "factor_group/add_or_edit/factors_screen.h"
#include "factor_group/list/factor_group_details_bottom_sheet.h"
#include "factor_group/list/factor_group_grid.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "home/home_screen.h"
#include "preferences/korveltems.h"
#include "report/template_data_model.h"
#include "settings/color_tag_labels.h"
#include "settings/tag_color/tag_color_widget.h"

#include "support/gallery_look.h"
#include "support/timer_waits.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The route the reports feature owns; here it only records what a print asked for.
std::optional<RouteState> &lastPrint()
{
    // Lives for the whole test run because the route lambda that writes it is registered once in
    // the global table; SetUp resets it before each test.
    static std::optional<RouteState> state;
    return state;
}

// Fixture over the global RouteTable::router() and the real /home page, with a window holding the
// navigator's stack and helpers that reach the invoice page, its controller and the top modal
// route.
class FactorPagesTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        // Starts every test with no pinned groups, so the pin order seen in a test comes only from
        // that test's own pins.
        Korveltems().setPinnedFactorGroups({});
        KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(false);
        KorvelGlobal::instance()->setDefaultSettlementPeriod({30, SettlementPeriodEnum::daily});
        RouteTable &t = RouteTable::router();
        if (!t.contains("/templateList"))
            t.addRoute("/templateList/:templateCategory", RouteNames::home, [](const RouteState &s) {
                lastPrint() = s;
                return new QWidget();
            });
        lastPrint().reset();
        // The tests expect the invoice group page at index 1; setting 0 and then 1 again, as
        // several tests do, builds that page anew.
        currentIndex() = 1;
        window.resize(1300, 860);
        stack = new QStackedWidget(&window);
        stack->resize(window.size());
        nav = new AppNavigator(stack, t, &window);
        AppNavigator::setRoot(nav);
        window.show();
        nav->goNamed("/home");
        QApplication::processEvents();
    }
    // The template list the print opened, as the navigator holds it (the real list screen or the
    // stand-in registered above, whichever the route table has).
    void capturePrint()
    {
        if (!lastPrint() && nav->currentName() == QLatin1String("/templateList"))
            lastPrint() = nav->states().last();
    }
    void TearDown() override
    {
        // Modal routes are closed before the navigator and stack go, then processEvents runs the
        // deferred deletes before the database fixture is torn down.
        for (ModalRoute *r : ModalRoute::openRoutes(&window))
            r->close();
        AppNavigator::setRoot(nullptr);
        delete nav;
        delete stack;
        QApplication::processEvents();
        Korveltems().setPinnedFactorGroups({});
        GroupDaoTest::TearDown();
    }

    // The page on screen (a replaced page may still wait for deletion).
    FactorGroupListScreen *page() const
    {
        // Pages that were replaced can still sit in the stack awaiting deletion, so the page is
        // picked by matching the controller the screen class reports as shown.
        for (FactorGroupListScreen *s : stack->findChildren<FactorGroupListScreen *>())
            if (s->controller() == FactorGroupListScreen::shownController())
                return s;
        return nullptr;
    }
    FactorGroupListController *c() const { return page()->controller(); }
    template <typename T>
    T *top() const
    {
        // Events are processed first, so a page pushed by the last click is built before it is
        // searched.
        QApplication::processEvents();
        return nav->currentPage() ? nav->currentPage()->findChild<T *>() : nullptr;
    }
    static AppButton *button(QWidget *in, const char *name) { return in->findChild<AppButton *>(name); }
    static ChoiceTile *tile(QWidget *in, const char *name) { return in->findChild<ChoiceTile *>(name); }
    template <typename T>
    static T *shownIn(ModalRoute *route)
    {
        // Accepts null, so it can be chained on openRoute; the widget may be the content itself or
        // one of its children.
        if (!route)
            return nullptr;
        if (auto *t = qobject_cast<T *>(route->content()))
            return t;
        return route->content()->findChild<T *>();
    }
    ModalRoute *openRoute() const
    {
        QApplication::processEvents();
        // The last route in the list is taken as the topmost one; null when none is open.
        const auto routes = ModalRoute::openRoutes(&window);
        return routes.isEmpty() ? nullptr : routes.last();
    }
    static void type(AppTextField *field, const QString &text)
    {
        // Select-all first, so the typed keys replace the field's current text instead of adding
        // to it.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
    }
    QStringList shown() const
    {
        QStringList ids;
        // Group names, not ids, in the controller's current order, which is the order the tests
        // compare.
        for (const FactorGroupListModel &g : c()->factorGroups())
            ids << g.name;
        return ids;
    }
    // A row entered as the user does: the amount, the date, then the term unit button and Save.
    void fillRow(FactorsScreen *rows, int i, double amount, qint64 dateMs, qint64 term, SettlementPeriodEnum type)
    {
        FactorListItem *item = rows->items().at(i);
        // The row's model is filled directly, found through the controller by the key of row i.
        FactorDto *row = rows->controller()->rowByKey(rows->controller()->factors().at(size_t(i)).key);
        row->amount = amount;
        row->date = QDateTime::fromMSecsSinceEpoch(dateMs);
        row->settlementDuration = term;
        // Clicking the unit button goes through the screen as a user would; the row widget is then
        // looked up again instead of reusing the pointer taken before the click.
        static_cast<QAbstractButton *>(item->typeButton(type))->click();
        item = rows->items().at(i);
        ASSERT_TRUE(item->saveButton());
        // Puts the same amount in the visible field, so the value saved agrees with the model set
        // above.
        item->amountField()->setValue(amount);
        item->save();
    }

    QWidget window;
    QStackedWidget *stack = nullptr;
    AppNavigator *nav = nullptr;
};

} // namespace

TEST_F(FactorPagesTest, AddAGroupWithDailyAndMonthlyRowsSeeItsRaasThenEditIt)
{
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->appBar()->titleText(), S::current().factorHead());
    button(page()->appBar(), "addNewFactor")->click();
    auto *rows = top<FactorsScreen>();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->items().size(), 1);

    // New Invoice with an incomplete row adds nothing.
    button(rows, "newFactor")->click();
    // The first row is still incomplete, so New Invoice adds no second row.
    EXPECT_EQ(rows->controller()->factors().size(), 1);

    fillRow(rows, 0, 1000, day(10), 10, SettlementPeriodEnum::daily);
    button(rows, "newFactor")->click();
    ASSERT_EQ(rows->items().size(), 2);
    fillRow(rows, 1, 3000, day(20), 1, SettlementPeriodEnum::monthly);
    EXPECT_EQ(rows->controller()->factorsCount(), 2);
    // Rows of 1000 and 3000 give a total of 4000, shown with a thousands separator.
    EXPECT_TRUE(rows->infoText().contains("4,000"));
    // The app bar was rebuilt several times in this turn, before any deferred delete: only the
    // current bar stays on the page, so the rows start right under it.
    QApplication::processEvents();
    EXPECT_EQ(rows->findChildren<CustomAppBar *>().size(), 1);
    auto *scroll = rows->findChild<AppScrollArea *>();
    ASSERT_TRUE(scroll);
    // The scroll area's top must lie within 120 pixels of the page's top.
    EXPECT_LT(scroll->mapTo(rows, QPoint(0, 0)).y(), 120);

    button(rows, "continue")->click();
    auto *info = top<FactorGroupInformationScreen>();
    ASSERT_TRUE(info);
    // A new group gets a default name with a fixed prefix; the test only checks that prefix before
    // typing over it.
    EXPECT_TRUE(info->nameField()->text().startsWith(QStringLiteral("گروه فاکتور ")));
    type(info->nameField(), "Bazaar");
    type(info->payeeField(), "Reza");
    info->saveButton()->click();
    QApplication::processEvents();

    // Both steps closed; the list reloaded and opened the new group's details.
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_EQ(c()->factorGroups().size(), 1u);
    const FactorGroupListModel group = c()->factorGroups().front();
    EXPECT_EQ(group.name, QString("Bazaar"));
    // Ordered by price, the 1000 row comes first with its daily term and the 3000 row second with
    // its monthly term.
    const SqlRows stored = db->select("SELECT * FROM \"InvoiceDetails\" ORDER BY \"price\"");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at(0)[u"settlement_type"], SqlValue(QString("daily")));
    EXPECT_EQ(stored.at(1)[u"settlement_type"], SqlValue(QString("monthly")));
    ModalRoute *sheetRoute = openRoute();
    ASSERT_TRUE(sheetRoute);
    auto *sheet = shownIn<FactorGroupDetailsBottomSheet>(sheetRoute);
    ASSERT_TRUE(sheet);
    // The expected raas line is computed with the same calculator and options the sheet uses, at
    // the current time, so the test does not depend on the date it runs.
    const FactorRaasCalculator calc = FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions());
    EXPECT_EQ(sheet->findChild<AppText *>("raasLine")->text(),
              FactorGroupDetailsBottomSheet::raasLine(calc, QDateTime::currentMSecsSinceEpoch()));
    EXPECT_TRUE(sheet->findChild<AppText *>("total")->text().startsWith("4,000 "));

    // Edit from the sheet: it closes, the rows come loaded, one amount changes, Save.
    button(sheet, "edit")->click();
    auto *editRows = top<FactorsScreen>();
    ASSERT_TRUE(editRows);
    EXPECT_FALSE(openRoute());
    ASSERT_EQ(editRows->controller()->factors().size(), 2);
    // Tapping the first row's key puts it in editing, which fillRow needs to find its save button.
    editRows->onTap(editRows->controller()->factors().front().key);
    fillRow(editRows, 0, 1500, day(10), 10, SettlementPeriodEnum::daily);
    button(editRows, "continue")->click();
    auto *editInfo = top<FactorGroupInformationScreen>();
    ASSERT_TRUE(editInfo);
    EXPECT_EQ(editInfo->nameField()->text(), QString("Bazaar"));
    editInfo->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(count("InvoiceGroups"), 1);
    // The edit changed the row in place: still one group and two live rows, one of them now at
    // 1500.
    EXPECT_EQ(count("InvoiceDetails", "price = 1500 AND is_deleted = 0"), 1);
    EXPECT_EQ(count("InvoiceDetails", "is_deleted = 0"), 2);
}

TEST_F(FactorPagesTest, LeavingANewFlowWithEnteredRowsAsksFirst)
{
    button(page()->appBar(), "addNewFactor")->click();
    auto *rows = top<FactorsScreen>();
    ASSERT_TRUE(rows);
    fillRow(rows, 0, 1000, day(1), 5, SettlementPeriodEnum::daily);
    // Back with one filled row does not leave; it opens the unsaved-rows question, whose body
    // counts 1 row.
    rows->onBackClicked();
    ModalRoute *ask = openRoute();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->content()->findChild<AppText *>("body")->text(), S::current().unsavedFactors(1));
    button(ask->content(), "no")->click();
    // "No" keeps both the list and the rows page, so the depth stays 2; "yes" then pops to the
    // list without saving a group.
    EXPECT_EQ(nav->depth(), 2);
    rows->onBackClicked();
    button(openRoute()->content(), "yes")->click();
    QApplication::processEvents();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(count("InvoiceGroups"), 0);
}

TEST_F(FactorPagesTest, TheInvoiceDateSheetIsTitledForAnInvoice)
{
    button(page()->appBar(), "addNewFactor")->click();
    auto *rows = top<FactorsScreen>();
    ASSERT_TRUE(rows);
    auto *date = rows->findChild<AppDatePicker *>("dateField");
    ASSERT_TRUE(date);
    date->openDatePicker();
    // The date sheet is not there at once, so the test waits up to 5000 ms for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->sheet() != nullptr; }, 5000));
    auto *title = date->sheet()->findChild<AppText *>("sheetTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->displayedText(), S::current().factorDate());
    EXPECT_NE(title->displayedText(), S::current().chequeDate());
    date->route()->close();
}

TEST_F(FactorPagesTest, PinsCopyFilterAndDeletesOnThePage)
{
    // g0 to g3 have createdAt 0 to 3, amounts of 100 to 400, and dates of day 1 to 4, so their
    // creation order is G0, G1, G2, G3.
    for (int i = 0; i < 4; ++i) {
        const QString id = QString("g%1").arg(i);
        addInvoiceGroup(id, QString("G%1").arg(i), [&](InvoiceGroupsEntityCompanion &g) { g.createdAt = qint64(i); });
        addInvoice(id, id + "r", 100 * (i + 1), day(i + 1));
    }
    c()->getAllGroups();
    FactorGroupGrid *grid = page()->grid();
    EXPECT_EQ(grid->grid()->rowCount(), 4);

    // Pin two from the row menu, then reload twice: the pinned ones lead in the reverse of their
    // loaded order.
    for (const char *id : {"g3", "g1"}) {
        QMenu *menu = grid->openRowMenu(id, QPoint(10, 10));
        // The first action of a row menu pins the row.
        menu->actions().at(0)->trigger();
        menu->close();
    }
    EXPECT_EQ(shown(), QStringList({"G3", "G1", "G0", "G2"})); // the same as after a reload
    c()->getAllGroups();
    c()->getAllGroups();
    EXPECT_EQ(shown(), QStringList({"G3", "G1", "G0", "G2"}));
    EXPECT_TRUE(grid->grid()->row(0)->pinned());

    // The right-click menu: pin, edit, share; the description opens from the title's quick view.
    EXPECT_EQ(grid->grid()->rowMenuItems(0).size(), 3);
    // The description is written straight to the table, and the page is reloaded so the grid has
    // it before the quick view is opened.
    db->update("UPDATE \"InvoiceGroups\" SET \"description\" = 'Paid in two parts' WHERE \"uuid\" = 'g1'");
    c()->getAllGroups();
    grid->cellClicked("title", "g1", GroupRowCells::description);
    ModalRoute *description = openRoute();
    ASSERT_TRUE(description);
    EXPECT_EQ(description->content()->findChild<AppText *>("description")->text(), QString("Paid in two parts"));
    description->close();
    QApplication::processEvents();

    // Copy from the row menu: appended last.
    QMenu *menu = grid->openRowMenu("g0", QPoint(10, 10));
    // The second action copies the group; the copy gets G0's name plus a suffix and goes to the
    // end of the list, making five rows.
    menu->actions().at(1)->trigger();
    menu->close();
    EXPECT_EQ(shown().last(), QString("G0 - کپی"));
    EXPECT_EQ(grid->grid()->rowCount(), 5);

    // A one-day raas range keeps that day's group only, and shows as a removable chip.
    c()->setRaasDateDays(QDate(2024, 3, 4), QDate(2024, 3, 4)); // G2's raas day
    // Setting the range alone does not filter: syncFilterState builds the chip, and
    // getFactorGroupGrid reloads with the filter.
    c()->syncFilterState();
    c()->getFactorGroupGrid();
    EXPECT_EQ(shown(), QStringList({"G2"}));
    ASSERT_EQ(page()->chipsBar()->chips().size(), 1);
    EXPECT_EQ(page()->chipsBar()->chips().first().first, QString("raasDate"));
    // Clicking the chip removes the filter and reloads, so all five groups show again.
    QTest::mouseClick(page()->chipsBar()->findChild<QWidget *>("chip_raasDate"), Qt::LeftButton);
    EXPECT_TRUE(page()->chipsBar()->chips().isEmpty());
    EXPECT_EQ(shown().size(), 5);

    // Delete one through the row's delete action and its dialog.
    grid->cellClicked("actions", "g2", GroupRowCells::remove);
    ModalRoute *confirm = openRoute();
    ASSERT_TRUE(confirm);
    auto *dialog = shownIn<DeleteFactorGroupDialog>(confirm);
    ASSERT_TRUE(dialog);
    dialog->deleteButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(shown().contains("G2"));
    // The delete is soft: the row stays in the table with is_deleted set to 1.
    EXPECT_EQ(raw("InvoiceGroups", "g2").integer(u"is_deleted"), 1);

    // Delete many: tick two rows' boxes, the app bar turns to the selection, Delete, confirm.
    grid->cellClicked("number", "g0");
    grid->cellClicked("number", "g3");
    EXPECT_EQ(page()->appBar()->titleText(), S::current().selected(2));
    button(page()->appBar(), "deleteSelected")->click();
    ModalRoute *many = openRoute();
    ASSERT_TRUE(many);
    EXPECT_EQ(many->content()->findChild<AppText *>("title")->text(), S::current().deleteFactorGroupWithCount(2));
    EXPECT_TRUE(many->content()->findChild<AppText *>("body")->text().contains(" 2 "));
    button(many->content(), "delete")->click();
    QApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"G1", "G0 - کپی"}));
    EXPECT_FALSE(c()->isSelectMode());
    // Three soft-deleted groups in all: g2 from before, plus g0 and g3 deleted together here.
    EXPECT_EQ(count("InvoiceGroups", "is_deleted = 1"), 3);
}

TEST_F(FactorPagesTest, TheTotalCellCopiesTheExactSum)
{
    // Added in doubles these three come to 1380535.9999999998: a unit low once the fraction is cut.
    addInvoiceGroup("g", "G");
    const double amounts[] = {610968.2, 638419.6, 131148.2};
    for (int i = 0; i < 3; ++i)
        addInvoice("g", QString("r%1").arg(i), amounts[i], day(i + 1));
    c()->getAllGroups();
    page()->grid()->cellClicked("sum", "g");
    // The copied text is the sum rounded and grouped; the exact sum is 1380536.0, which a plain
    // truncation of the double sum would give as 1,380,535.
    EXPECT_EQ(QApplication::clipboard()->text(), "1,380,536");
}

TEST_F(FactorPagesTest, SortDialogSubmitsTheChosenSortAndCancelDropsIt)
{
    for (int i = 0; i < 3; ++i) {
        const QString id = QString("s%1").arg(i);
        addInvoiceGroup(id, id, [&](InvoiceGroupsEntityCompanion &g) { g.createdAt = qint64(i); });
        // Sums come out as s0 = 100, s1 = 900 and s2 = 300, so a descending sort by sum gives s1,
        // s2, s0, unlike the creation order.
        addInvoice(id, id + "r", 100.0 * (i == 1 ? 9 : i + 1), day(1));
    }
    c()->getAllGroups();
    page()->openSortDialog();
    ModalRoute *route = openRoute();
    ASSERT_TRUE(route);
    auto *dialog = shownIn<DesktopSortFactorGroupWidget>(route);
    ASSERT_TRUE(dialog);
    tile(dialog, "sort_priceSum")->tap();
    tile(dialog, "descending")->tap();
    EXPECT_TRUE(tile(dialog, "sort_priceSum")->chosen());
    button(dialog, "submit")->click();
    QApplication::processEvents();
    EXPECT_FALSE(openRoute());
    EXPECT_EQ(shown(), QStringList({"s1", "s2", "s0"}));

    page()->openSortDialog();
    dialog = shownIn<DesktopSortFactorGroupWidget>(openRoute());
    EXPECT_TRUE(tile(dialog, "sort_priceSum")->chosen()) << "the choice is kept for the next opening";
    button(dialog, "cancel")->click();
    QApplication::processEvents();
    // Cancel clears the sort type and the direction in the controller, while the dialog still
    // keeps the tiles chosen last time.
    EXPECT_FALSE(c()->gridSortType());
    EXPECT_FALSE(c()->isSortingAscending());
    EXPECT_EQ(shown(), QStringList({"s0", "s1", "s2"})); // by creation date, ascending
}

TEST_F(FactorPagesTest, PrintsHandTheTemplateListTheGroupsInListOrder)
{
    for (const char *id : {"A", "B", "C"}) {
        addInvoiceGroup(id, id);
        addInvoice(id, QString(id) + "r", 100, day(1));
    }
    c()->getAllGroups();
    // C is ticked before A, but the export below lists the ids in list order.
    page()->grid()->cellClicked("number", "C");
    page()->grid()->cellClicked("number", "A");
    button(page()->appBar(), "pdfExport")->click();
    capturePrint();
    ASSERT_TRUE(lastPrint());
    EXPECT_EQ(lastPrint()->name, QString("/templateList"));
    EXPECT_EQ(lastPrint()->pathParameter("templateCategory"), QString("invoice_group_list"));
    // The list print hands the template list the ticked groups as A then C.
    EXPECT_EQ(lastPrint()->extra.value<TemplateDataModel>().ids, QStringList({"A", "C"}));

    nav->pop();
    lastPrint().reset();
    // A row's own print uses the single-group category with only that row's id.
    page()->grid()->cellClicked("actions", "B", GroupRowCells::print);
    capturePrint();
    ASSERT_TRUE(lastPrint());
    EXPECT_EQ(lastPrint()->pathParameter("templateCategory"), QString("invoice_group"));
    EXPECT_EQ(lastPrint()->extra.value<TemplateDataModel>(), (TemplateDataModel{{"B"}}));
}

TEST_F(FactorPagesTest, ColumnLayoutIsValidatedWhenReadAndAMoveSurvivesARestart)
{
    // A layout that names only some columns is invalid, and so is text that is not JSON.
    EXPECT_FALSE(FactorColumnsLayoutStore::isValid("{\"number\": {\"order\": 0, \"width\": 10}}"));
    EXPECT_FALSE(FactorColumnsLayoutStore::isValid("not json"));
    const QString good = QString::fromStdString(Korveltems::factorGridDefaultOrders(1300).dump());
    EXPECT_TRUE(FactorColumnsLayoutStore::isValid(good));
    QString twice = good;
    // Changing order 1 into order 0 gives two columns the same position, which also makes the
    // layout invalid.
    twice.replace("\"order\":1", "\"order\":0");
    EXPECT_FALSE(FactorColumnsLayoutStore::isValid(twice));

    auto fields = [](AppGrid *g) {
        QStringList f;
        for (const auto &col : g->columns())
            f << col->field;
        return f;
    };
    // A broken stored layout reads as the default one.
    Korveltems().setFactorColumnOrder("{\"title\": {\"order\": 9}}");
    currentIndex() = 0;
    currentIndex() = 1;
    QApplication::processEvents();
    AppGrid *grid = page()->grid()->grid();
    EXPECT_EQ(fields(grid), QStringList({"number", "title", "payee", "count", "raas", "sum", "actions"}));

    // Moving number to position 3 puts it there (the others shift), and a new page keeps it.
    grid->moveColumn("number", 3);
    EXPECT_EQ(fields(grid), QStringList({"title", "payee", "count", "number", "raas", "sum", "actions"}));
    // Rebuilding the page reads the layout from storage, so the moved column order was saved.
    currentIndex() = 0;
    currentIndex() = 1;
    QApplication::processEvents();
    EXPECT_EQ(fields(page()->grid()->grid()), QStringList({"title", "payee", "count", "number", "raas", "sum", "actions"}));
}

TEST_F(FactorPagesTest, ChoosingAColourBringsItsLabelOrTheGroupsOwn)
{
    ColorTagLabels::setLabel(ColorTagType::blue, "Suppliers");
    ColorTagLabels::setLabel(ColorTagType::red, "Urgent");
    FactorGroupListModel loaded;
    loaded.colorId = ColorTagType::red;
    loaded.colorLabel = QString("Mine");
    // When the chosen colour is not the loaded group's, the global label for that colour is used.
    EXPECT_EQ(FactorGroupInformationScreen::chooseColorLabel(ColorTagType::blue, &loaded), QString("Suppliers"));
    // When the chosen colour is the loaded group's own, its own label wins; once that label is
    // empty, the global label for red is used instead.
    EXPECT_EQ(FactorGroupInformationScreen::chooseColorLabel(ColorTagType::red, &loaded), QString("Mine"));
    loaded.colorLabel = QString();
    EXPECT_EQ(FactorGroupInformationScreen::chooseColorLabel(ColorTagType::red, &loaded), QString("Urgent"));
    // No colour and no loaded group give an empty label.
    EXPECT_EQ(FactorGroupInformationScreen::chooseColorLabel(ColorTagType::none, nullptr), QString());

    // On the screen: a colour shows the tag text with its label; none hides and empties it.
    button(page()->appBar(), "addNewFactor")->click();
    auto *rows = top<FactorsScreen>();
    fillRow(rows, 0, 10, day(1), 1, SettlementPeriodEnum::daily);
    button(rows, "continue")->click();
    auto *info = top<FactorGroupInformationScreen>();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->tagTextBox()->isHidden());
    info->tagColorWidget()->tagButton(ColorTagType::blue)->click();
    EXPECT_FALSE(info->tagTextBox()->isHidden());
    EXPECT_EQ(info->tagTextField()->text(), QString("Suppliers"));
    info->tagColorWidget()->tagButton(ColorTagType::none)->click();
    EXPECT_TRUE(info->tagTextBox()->isHidden());
    // Choosing no colour also empties the label held by the flow's controller, not only the hidden
    // field.
    EXPECT_EQ(rows->controller()->colorLabel, QString());
    // The labels are global, so they are removed to keep them from reaching later tests.
    ColorTagLabels::removeAll();
}

namespace {

// Runs the screens under each look given by the parameter, saves a picture of the window for each,
// and checks the text direction and that no text is cut.
class FactorGallery : public FactorPagesTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        FactorPagesTest::SetUp();
        // An empty stored order means the default column layout, so every picture starts from the
        // same columns.
        Korveltems().setFactorColumnOrder(QString()); // the default layout
        test::applyLook(GetParam());
        dir = test::galleryDir();
    }
    void TearDown() override
    {
        test::restoreDefaultLook();
        FactorPagesTest::TearDown();
    }
    void save(const QString &what)
    {
        QApplication::processEvents();
        // Pending events and queued calls are run, so the picture shows the finished state of the
        // screen.
        flushQueued();
        const Look l = GetParam();
        // The file name holds the screen, the language and light or dark, so the four looks never
        // overwrite each other's pictures.
        const QString file = QString("%1/factor_%2_%3_%4.png").arg(dir, what, l.lang, l.light ? "light" : "dark");
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
        QWidget *w = &window;
        // What the picture is for: the look's reading direction and every text whole.
        EXPECT_EQ(w->layoutDirection(), QString(GetParam().lang) == "fa" ? Qt::RightToLeft : Qt::LeftToRight) << what.toStdString();
        EXPECT_EQ(test::cutTexts(w).join("\n").toStdString(), "") << what.toStdString();

    }
    QString dir;
};

} // namespace

TEST_P(FactorGallery, ListSheetAndFlowScreens)
{
    // The start of today in milliseconds; the rows below are offset by whole days of 86400000 ms,
    // so they lie from 40 days back to 3 days ahead.
    const qint64 today = QDate::currentDate().startOfDay().toMSecsSinceEpoch();
    addInvoiceGroup("a", "فروشگاه مرکزی", [](InvoiceGroupsEntityCompanion &g) {
        g.payee = QString("رضا احمدی");
        g.colorId = ColorTagType::green;
        g.colorLabel = std::optional<QString>(QString("Retail"));
        g.description = QString("Monthly supplies for the central shop");
    });
    addInvoice("a", "a1", 12500000, today - 20 * 86400000LL, 30);
    addInvoice("a", "a2", 4200000, today - 5 * 86400000LL, 45);
    addInvoiceGroup("b", "Wholesale north", [](InvoiceGroupsEntityCompanion &g) { g.discardWeight = true; });
    addInvoice("b", "b1", 990000, today - 40 * 86400000LL, 10);
    addInvoiceGroup("c", "Café", [](InvoiceGroupsEntityCompanion &g) { g.payee = QString("Sara"); });
    addInvoice("c", "c1", 150000, today + 3 * 86400000LL, 0);
    // b is pinned before the page is rebuilt, so the new page lists it first.
    Korveltems().setPinnedFactorGroups({"b"});
    currentIndex() = 0;
    currentIndex() = 1;
    QApplication::processEvents();
    ASSERT_TRUE(page());
    // A range from 60 days back to 60 days ahead covers every row added above, so all three groups
    // stay in the list with the filter chip showing.
    c()->setRaasDateDays(QDate::currentDate().addDays(-60), QDate::currentDate().addDays(60));
    c()->syncFilterState();
    c()->getFactorGroupGrid();
    EXPECT_EQ(page()->layoutDirection(), QApplication::layoutDirection());
    save("list");

    page()->grid()->cellClicked("number", "a");
    save("list_selected");
    // Leaves selection mode, so the later pictures show the normal app bar.
    c()->closeSelectedMode();

    ASSERT_TRUE(page()->openSortDialog());
    save("sort");
    openRoute()->close();
    QApplication::processEvents();

    ASSERT_TRUE(page()->openDetails("a"));
    save("details");
    openRoute()->close();
    QApplication::processEvents();

    button(page()->appBar(), "addNewFactor")->click();
    auto *rows = top<FactorsScreen>();
    ASSERT_TRUE(rows);
    fillRow(rows, 0, 2500000, today, 30, SettlementPeriodEnum::daily);
    button(rows, "newFactor")->click();
    save("rows");
    // The second row's model is filled directly and taken out of editing, instead of going through
    // fillRow as the first row does.
    FactorDto *second = rows->controller()->rowByKey(rows->controller()->factors().at(1).key);
    second->amount = 700000;
    second->settlementDuration = 2;
    second->settlementType = SettlementPeriodEnum::monthly;
    rows->controller()->setRowEditing(second->key, false);
    button(rows, "continue")->click();
    ASSERT_TRUE(top<FactorGroupInformationScreen>());
    save("information");
}

// Four looks: Persian and English, each light and dark.
INSTANTIATE_TEST_SUITE_P(Looks, FactorGallery,
                         ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false}),
                         lookName);

TEST_F(FactorPagesTest, GroupsAnImportStoredAppearOnTheOpenPage)
{
    addInvoiceGroup("a", "A");
    addInvoice("a", "ar", 100, day(1));
    c()->getAllGroups();
    ASSERT_EQ(c()->factorGroups().size(), 1u);
    addInvoiceGroup("imported", "Imported");
    addInvoice("imported", "ir", 300, day(2));
    // An import of cheque groups must not reload the invoice page, so the count stays 1.
    ImportedGroupsRevision::instance().chequeGroupsImported(); // the other kind: nothing to do here
    EXPECT_EQ(c()->factorGroups().size(), 1u);
    ImportedGroupsRevision::instance().factorGroupsImported();
    // The reload after an invoice import is not immediate, so QTRY_COMPARE waits for the second
    // group.
    QTRY_COMPARE(c()->factorGroups().size(), std::size_t(2));
}

// The title bar's search box edits the page's search text: a chip's reload carries it, and when
// nothing matches the grid names the text it searched for.
TEST_F(FactorPagesTest, TitleBarSearchBoxIsThePageSearchText)
{
    addInvoiceGroup("g0", "Bakery");
    addInvoiceGroup("g1", "Garage");
    // This factory also takes the page's search value, so the box edits the page's search text
    // rather than running a search of its own.
    DesktopTitleBar::setSearchBoxFactory([](QWidget *parent, RxValue<QString> *search) -> QWidget * {
        return new DesktopSearchBox(search, parent);
    });
    // The home page is built again with the box bound to the new page.
    currentIndex() = 0;
    currentIndex() = 1;
    QApplication::processEvents();
    ASSERT_TRUE(page());
    DesktopSearchBox *box = nullptr;
    // Walks up from the page to its AppScaffold and takes the box from that scaffold's title bar.
    for (QWidget *w = page(); w && !box; w = w->parentWidget())
        if (auto *frame = qobject_cast<AppScaffold *>(w))
            box = qobject_cast<DesktopSearchBox *>(frame->titleBar()->searchBox());
    ASSERT_TRUE(box);
    EXPECT_EQ(shown().size(), 2);

    QTest::keyClicks(box->field()->lineEdit(), "bake");
    // Typing in the box writes straight into the controller's search text.
    EXPECT_EQ(c()->searchText(), QString("bake"));
    auto reloadThroughAChip = [&] {
        // Sets a count range and syncs it so a chip appears; removing that chip then reloads the
        // page, and the reload must carry the search text.
        c()->factorCountRange() = {qint64(0), std::nullopt};
        c()->syncFilterState();
        page()->chipsBar()->remove("factorCount");
    };
    reloadThroughAChip();
    EXPECT_EQ(shown(), QStringList{"Bakery"});

    box->field()->lineEdit()->selectAll();
    QTest::keyClicks(box->field()->lineEdit(), "zzz");
    reloadThroughAChip();
    EXPECT_TRUE(shown().isEmpty());
    // When nothing matches, the grid's empty view shows the searched text, "zzz".
    auto *none = qobject_cast<NotFoundWidget *>(page()->grid()->grid()->emptyViewWidget());
    ASSERT_TRUE(none && none->valueText());
    EXPECT_EQ(none->valueText()->text(), S::current().notFoundForValue("zzz"));
    // The factory is static, so it is reset to an empty one before the next test.
    DesktopTitleBar::setSearchBoxFactory(DesktopTitleBar::SearchBoxFactory());
}
