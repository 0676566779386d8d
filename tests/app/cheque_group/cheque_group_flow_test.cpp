// The add/edit flow driven through its screens: a new group with cheques and a series saved from
// the information screen, the list reloading and opening the saved group's details; an edit that
// removes a cheque and renames the group; the series count refused when it is not a whole number.
#include "global/korvel_global.h"
#include "cheque_group_page_fixture.h"

#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/picker_date.h"
#include "_zv_shared/date_picker/date_picker_tabs.h"
#include "_zv_shared/date_picker/wheel_view.h"
#include "_zv_shared/calculator_panel/calculator_qtz.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "model/color_tag_type.h"
#include "settings/tag_color/tag_color_widget.h"
#include "cheque_group/add_or_edit/add_cheque_list_item.h"
#include "cheque_group/add_or_edit/cheque_group_information_screen.h"
#include "cheque_group/add_or_edit/cheques_screen.h"
#include "cheque_group/add_or_edit/delete_cheque_dialog.h"
#include "cheque_group/add_or_edit/mosalsal_screen.h"
#include "cheque_group/cheque_group_list/view/cheque_group_details_bottom_sheet.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScopeGuard>

using namespace korvel;
using namespace korvel::test;

namespace {

class ChequeGroupFlowTest : public ChequeGroupPageTest {
protected:
    // Events are processed first so a navigation already requested shows up as the current page;
    // the page itself is returned if it is a T, otherwise its first T descendant, or null.
    template <typename T>
    T *top() const
    {
        QCoreApplication::processEvents();
        QWidget *page = nav->currentPage();
        if (!page)
            return nullptr;
        if (auto *t = qobject_cast<T *>(page))
            return t;
        return page->findChild<T *>();
    }
    // The old text is removed with select-all and Backspace, then the new text arrives as one
    // input-method commit rather than as key presses.
    void typeInto(AppTextField *field, const QString &text)
    {
        auto *edit = field->findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Typed through the input method, as a Persian keyboard delivers it.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QCoreApplication::sendEvent(edit, &typed);
    }
    // The sample groups, with "Shop" open in the edit flow's cheques screen.
    ChequesScreen *editShop()
    {
        addSampleGroups();
        openPage()->onEdit("shop");
        // The window is activated so that later key clicks reach the focused widget.
        stack.activateWindow();
        return top<ChequesScreen>();
    }
    // Fills the open row of the cheques screen and saves it with its Save button.
    void fillOpenRow(ChequesScreen *screen, double price, int daysAhead)
    {
        // The values go straight into the controller's rows; every row marked as editing takes the
        // price and a due date that many days after today, at the start of the day, in
        // milliseconds since the epoch.
        ChequeBaseController *c = screen->controller();
        for (auto &row : c->cheques)
            if (row.isEditing) {
                row.price = price;
                row.date = QDate::currentDate().addDays(daysAhead).startOfDay().toMSecsSinceEpoch();
            }
        c->sortCheques(std::nullopt);
        // Without rowsChanged the open editors would still show their old values when Save is
        // clicked.
        emit c->rowsChanged(); // the editors show what was entered
        // Clicking the row's own Save button leaves editing mode the way a user does.
        for (AddChequeListItem *item : screen->rowItems())
            if (item->isEditForm())
                QTest::mouseClick(item->findChild<AppButton *>("saveRow"), Qt::LeftButton);
    }
};

} // namespace

TEST_F(ChequeGroupFlowTest, AddAGroupWithChequesAndASeries)
{
    ChequeGroupListScreen *list = openPage();
    list->onAddNewCheque();
    auto *cheques = top<ChequesScreen>();
    ASSERT_TRUE(cheques);
    ChequeBaseController *c = cheques->controller();
    // A new flow starts with one empty row open for editing.
    ASSERT_EQ(c->cheques.size(), 1u);

    // Adding a row while the first is empty is refused.
    cheques->addNewCheque();
    EXPECT_EQ(c->cheques.size(), 1u);
    fillOpenRow(cheques, 1'000'000, 20);
    EXPECT_FALSE(c->cheques[0].isEditing);
    cheques->addNewCheque();
    fillOpenRow(cheques, 2'000'000, 40);
    cheques->addNewCheque();
    fillOpenRow(cheques, 3'000'000, 60);
    EXPECT_EQ(c->chequesCount(), 3);

    // A series of two from the first row.
    cheques->onSeries(c->cheques[0].key);
    auto *series = top<MosalsalScreen>();
    ASSERT_TRUE(series);
    // "3a" is not a whole number: no series rows appear, the field shows an error and save
    // refuses.
    typeInto(series->countField(), QStringLiteral("3a"));
    EXPECT_TRUE(c->mosalsalCheques.empty());
    EXPECT_FALSE(series->countError().isEmpty());
    EXPECT_FALSE(series->save());
    // A Persian digit two is accepted and gives two due-date fields.
    typeInto(series->countField(), QStringLiteral("۲"));
    ASSERT_EQ(series->dateFields().size(), 2);
    // The two series cheques fall due 90 and 120 days from today.
    for (size_t i = 0; i < 2; ++i)
        c->mosalsalCheques[i].date = QDate::currentDate().addDays(90 + 30 * int(i)).startOfDay().toMSecsSinceEpoch();
    c->setMosalsalOffset(QDate::currentDate().startOfDay().toMSecsSinceEpoch());
    // The pickers need their dates shown to pass validation: pick them as the field would.
    auto *start = series->findChild<AppDatePicker *>("startDate");
    ASSERT_TRUE(start);
    start->takeDate(PickerDate::now(start->isJalali()), true);
    for (AppDatePicker *d : series->dateFields())
        d->takeDate(PickerDate::now(d->isJalali()), true);
    ASSERT_TRUE(series->save());
    cheques = top<ChequesScreen>();
    ASSERT_TRUE(cheques);
    // Three rows plus a series of two make five.
    EXPECT_EQ(c->cheques.size(), 5u);
    // 1,000,000 + 2,000,000 + 3,000,000 = 6,000,000, so the 8,000,000 total means each of the two
    // series cheques carries the first row's 1,000,000.
    EXPECT_DOUBLE_EQ(c->priceSum(), 8'000'000);

    // Continue, name the group, save.
    QTest::mouseClick(cheques->appBarHost()->findChild<AppButton *>("continue"), Qt::LeftButton);
    auto *info = top<ChequeGroupInformationScreen>();
    ASSERT_TRUE(info);
    // A new group is offered a default name before the user types one.
    EXPECT_TRUE(info->nameField()->text().startsWith(QStringLiteral("گروه چک ")));
    // The "%1" must be stored literally; the check of the saved name below shows no argument
    // substitution happened.
    typeInto(info->nameField(), QStringLiteral("Supplier %1"));
    QTest::mouseClick(info->saveButton(), Qt::LeftButton);
    QCoreApplication::processEvents();

    // The save writes one group row and one detail row for each of the five cheques.
    EXPECT_EQ(count("CheckGroups"), 1);
    EXPECT_EQ(count("CheckDetails"), 5);
    ASSERT_TRUE(controller());
    ASSERT_EQ(controller()->chequeGroups().size(), 1u);
    const QString uuid = controller()->chequeGroups().front().chequeGroupId;
    EXPECT_EQ(controller()->chequeGroups().front().name, "Supplier %1");
    // Back on the list with the saved group's details open.
    EXPECT_EQ(nav->currentName(), "/home");
    // Saving returns to the list with a details sheet open for the group just saved, found by its
    // id among the open routes.
    bool sheetFor = false;
    for (ModalRoute *r : ModalRoute::openRoutes(list))
        if (auto *d = r->findChild<ChequeGroupDetailsBottomSheet *>())
            sheetFor = d->chequeGroup().chequeGroupId == uuid;
    EXPECT_TRUE(sheetFor);
}

TEST_F(ChequeGroupFlowTest, EditRemovesAChequeAndRenamesTheGroup)
{
    auto *cheques = editShop();
    ASSERT_TRUE(cheques);
    ChequeBaseController *c = cheques->controller();
    ASSERT_TRUE(c->isEdit());
    ASSERT_EQ(c->cheques.size(), 2u);
    // deleteRow does not remove at once; it returns a confirmation route, and the row goes only
    // after "yes".
    ModalRoute *confirm = cheques->deleteRow(c->cheques[1].key);
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->findChild<AppButton *>("yes"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->cheques.size(), 1u);
    QTest::mouseClick(cheques->appBarHost()->findChild<AppButton *>("continue"), Qt::LeftButton);
    auto *info = top<ChequeGroupInformationScreen>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nameField()->text(), "Shop");
    typeInto(info->nameField(), QStringLiteral("Shop renamed"));
    QTest::mouseClick(info->saveButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The removed cheque stays in the table with is_deleted set to 1, while the kept one has 0.
    EXPECT_EQ(raw("CheckGroups", "shop")[u"name"], SqlValue(QStringLiteral("Shop renamed")));
    EXPECT_EQ(raw("CheckDetails", "s2")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(raw("CheckDetails", "s1")[u"is_deleted"], SqlValue(qint64(0)));
    EXPECT_EQ(controller()->groupById("shop")->name, "Shop renamed");
    EXPECT_EQ(nav->currentName(), "/home");
}

TEST_F(ChequeGroupFlowTest, LeavingAnEditedFlowAsksFirst)
{
    addSampleGroups();
    ChequeGroupListScreen *list = openPage();
    list->onEdit("shop");
    auto *cheques = top<ChequesScreen>();
    ASSERT_TRUE(cheques);
    // With nothing changed, back leaves the flow without asking.
    cheques->onBack(); // nothing changed: leaves at once
    EXPECT_EQ(nav->currentName(), "/home");
    list->onEdit("shop");
    cheques = top<ChequesScreen>();
    ChequeBaseController *c = cheques->controller();
    // A descending sort by date reorders the rows, which counts as a change, so back stays on
    // /editCheques and opens a dialog.
    c->isAscending = false;
    c->sortCheques(ListSortType::date); // reordered rows count as a change
    cheques->onBack();
    EXPECT_EQ(nav->currentName(), "/editCheques");
    EXPECT_TRUE(ModalRoute::isAnyOpen(cheques));
}

TEST_F(ChequeGroupFlowTest, InformationScreenChecksItsFieldsAndFillsTheTagLabel)
{
    ChequeGroupListScreen *list = openPage();
    list->onAddNewCheque();
    auto *cheques = top<ChequesScreen>();
    ASSERT_TRUE(cheques);
    fillOpenRow(cheques, 500'000, 15);
    cheques->onGoNext();
    auto *info = top<ChequeGroupInformationScreen>();
    ASSERT_TRUE(info);

    // The name field is emptied by key presses so that submit meets a blank required field.
    auto *edit = info->nameField()->findChild<QLineEdit *>();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    info->onSubmit();
    EXPECT_EQ(info->nameField()->errorText(), "This field is required"); // English under English fields
    EXPECT_EQ(count("CheckGroups"), 0);
    // The refused submit neither saves a group nor leaves the submit status loading.
    EXPECT_FALSE(cheques->controller()->submitStatus().isLoading());

    // With per-cheque start dates the group start date is hidden and not required.
    QTest::mouseClick(info->advancedSwitch()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(info->advancedSwitch()->value());
    EXPECT_TRUE(cheques->controller()->cheques.front().offsetDate.has_value());
    EXPECT_FALSE(info->offsetBlock()->isVisibleTo(info));

    // A colour brings the label the colour-tag settings keep for it; none hides the label.
    ColorTagLabels::setLabel(ColorTagType::red, QStringLiteral("VIP"));
    QTest::mouseClick(info->tagPicker()->tagButton(ColorTagType::red), Qt::LeftButton);
    EXPECT_EQ(info->labelField()->text(), "VIP");
    EXPECT_TRUE(info->labelBlock()->isVisibleTo(info));
    QTest::mouseClick(info->tagPicker()->tagButton(ColorTagType::none), Qt::LeftButton);
    EXPECT_FALSE(info->labelBlock()->isVisibleTo(info));
    // The stored label is reset so later tests do not see "VIP".
    ColorTagLabels::setLabel(ColorTagType::red, QString());

    typeInto(info->nameField(), QStringLiteral("Named"));
    info->onSubmit();
    EXPECT_EQ(count("CheckGroups"), 1);
    // The advanced switch is saved as is_advanced = 1.
    EXPECT_EQ(raw("CheckGroups", controller()->chequeGroups().front().chequeGroupId)[u"is_advanced"], SqlValue(qint64(1)));
}

TEST_F(ChequeGroupFlowTest, NewGroupHotKeyOpensTheFlowUnlessADialogIsOpen)
{
    addSampleGroups();
    ChequeGroupListScreen *list = openPage();
    stack.activateWindow();
    list->setFocus();
    // While the details sheet is open, Ctrl+N must not leave /home.
    ModalRoute *sheet = list->showDetails("shop");
    ASSERT_TRUE(sheet);
    QTest::keyClick(stack.window(), Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->currentName(), "/home");
    sheet->close();
    QCoreApplication::processEvents();
    QTest::keyClick(stack.window(), Qt::Key_N, Qt::ControlModifier);
    // QTRY_COMPARE keeps polling, since the navigation may land after a few event-loop turns.
    QTRY_COMPARE(nav->currentName(), QStringLiteral("/addCheques"));
    auto *cheques = top<ChequesScreen>();
    ASSERT_TRUE(cheques);
    // Leaving a new group whose only row is still open asks nothing; the list reloads.
    cheques->onBack();
    EXPECT_EQ(nav->currentName(), "/home");
    // Backing out saved nothing, so the group count stays at three.
    EXPECT_EQ(count("CheckGroups"), 3);
}

namespace {

// Keys typed as a user types them: to the window, which hands them to whatever has the keyboard.
void typeInWindow(QWidget *window, const QString &keys)
{
    // Each character goes through toLatin1, so only Latin keys can be typed this way.
    for (QChar ch : keys)
        QTest::keyClick(window->windowHandle(), ch.toLatin1());
}

void pressEnter(QWidget *window) { QTest::keyClick(window->windowHandle(), Qt::Key_Return); }

// The content of type T in the route open on top of the window, or none.
template <typename T>
T *topRouteContent(QWidget *window)
{
    // The last open route is taken as the one on top; a closed one yields null.
    const QList<ModalRoute *> routes = ModalRoute::openRoutes(window);
    if (routes.isEmpty() || routes.last()->isClosed())
        return nullptr;
    return routes.last()->findChild<T *>();
}

} // namespace

TEST_F(ChequeGroupFlowTest, ANewChequeFilledFromTheKeyboardKeepsTheTypedDueDate)
{
    setLanguage(QStringLiteral("fa"));
    KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(true);
    KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(true);
    // The guard turns the auto calculator and calendar back off even when an assertion leaves the
    // test early.
    const auto restore = qScopeGuard([] { KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(false); });
    // Date picker type 2 makes the due-date sheet open on tab 2, as checked below.
    Korveltems::setTypeDatePicker(2);
    ChequeGroupListScreen *list = openPage();
    stack.activateWindow();
    list->onAddNewCheque();
    auto *cheques = top<ChequesScreen>();
    ASSERT_TRUE(cheques);
    ChequeBaseController *c = cheques->controller();
    // With auto calculator and calendar on, a new row opens the calculator by itself; the amount
    // is then typed and confirmed with Enter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRouteContent<CalculatorQtz>(&stack) != nullptr; }, 5000))
        << "a new row opens its calculator";
    typeInWindow(&stack, QStringLiteral("2500000"));
    pressEnter(&stack);
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRouteContent<AppDatePickerSheet>(&stack) != nullptr; }, 5000))
        << "the due date follows the amount";
    auto *sheet = topRouteContent<AppDatePickerSheet>(&stack);
    EXPECT_EQ(sheet->currentTab(), 2);
    // Typing starts only 50 ms after the sheet shows, as a quick typist would.
    QTest::qWait(50); // a quick typist starts as soon as the sheet shows
    // These digits are read as the Jalali date 1405/11/20, as the comparison below expects.
    typeInWindow(&stack, QStringLiteral("14051120"));
    pressEnter(&stack);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ModalRoute::isAnyOpen(&stack); }, 5000));
    ASSERT_EQ(c->cheques.size(), 1u);
    EXPECT_DOUBLE_EQ(c->cheques[0].price, 2'500'000);
    ASSERT_TRUE(c->cheques[0].date.has_value());
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(*c->cheques[0].date).date(),
              (PickerDate{true, 1405, 11, 20, QTime(0, 0)}.gregorianDay()))
        << "the typed date, not today";
    // The wait runs past the picker's open delay, so a reopening triggered by the closing Enter
    // would already be visible.
    QTest::qWait(AppDatePicker::openDelayMs + 100);
    EXPECT_FALSE(ModalRoute::isAnyOpen(&stack)) << "the Enter that closed the sheet does not open it again";
}

TEST_F(ChequeGroupFlowTest, EditingAChequeDigitsTypedOnTheAmountStartANewAmount)
{
    auto *cheques = editShop();
    ASSERT_TRUE(cheques);
    ChequeBaseController *c = cheques->controller();
    QTest::mouseClick(cheques->rowItems().at(0), Qt::LeftButton);
    KorvelCalculatorField *amount = nullptr;
    // Polling picks up the row that switched to its edit form and takes its amount field.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (AddChequeListItem *item : cheques->rowItems())
            if (item->isEditForm())
                amount = item->findChild<KorvelCalculatorField *>("amountField");
        return amount != nullptr;
    }, 2000)) << "a tap opens the row for editing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return amount->hasFocus(); }, 2000)) << "the amount field has the keyboard";
    // Digits typed on a focused amount field open the calculator at once, and they replace the old
    // amount instead of being appended to it.
    typeInWindow(&stack, QStringLiteral("75"));
    auto *calculator = topRouteContent<CalculatorQtz>(&stack);
    ASSERT_TRUE(calculator) << "a digit on the amount opens the calculator at once";
    EXPECT_EQ(calculator->displayText(), "75") << "the typed digits, in place of 1,500,000";
    // One more digit makes 750, which Enter writes into both the row and the field.
    typeInWindow(&stack, QStringLiteral("0"));
    pressEnter(&stack);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(c->cheques[0].price, 750);
    EXPECT_EQ(amount->text(), "750");
}

TEST_F(ChequeGroupFlowTest, SeriesDueDatesOpenOnTheStartDateThenOnTheDateAbove)
{
    setLanguage(QStringLiteral("fa"));
    auto *cheques = editShop();
    ASSERT_TRUE(cheques);
    ChequeBaseController *c = cheques->controller();
    const QDate start(2026, 2, 1);
    // The first row's start date is set directly, so the series starts from this known day.
    c->cheques[0].offsetDate = start.startOfDay().toMSecsSinceEpoch();
    cheques->onSeries(c->cheques[0].key);
    auto *series = top<MosalsalScreen>();
    ASSERT_TRUE(series);
    auto *startField = series->findChild<AppDatePicker *>("startDate");
    ASSERT_TRUE(startField);
    typeInto(series->countField(), QStringLiteral("2"));
    ASSERT_EQ(series->dateFields().size(), 2);
    // Picker type 1 is the one whose page 1 is taken as the wheel view below.
    Korveltems::setTypeDatePicker(1);
    // The lambda uses EXPECT rather than ASSERT because ASSERT only works in functions returning
    // void, and this one returns the wheel page, or null when no sheet opened.
    auto openWheels = [](AppDatePicker *field) {
        field->openDatePicker();
        EXPECT_TRUE(QTest::qWaitFor([field] { return field->sheet() != nullptr; }, 5000));
        auto *sheet = static_cast<AppDatePickerSheet *>(field->sheet());
        return sheet ? static_cast<SelectableBasedPickerWidget *>(sheet->page(1)) : nullptr;
    };
    // The wheels hold a Jalali year, month and day, turned into a Gregorian date for comparison.
    auto shownDay = [](SelectableBasedPickerWidget *w) {
        return PickerDate{true, w->year(), w->month(), w->day(), QTime(0, 0)}.gregorianDay();
    };
    AppDatePicker *first = series->dateFields()[0];
    SelectableBasedPickerWidget *wheels = openWheels(first);
    ASSERT_TRUE(wheels);
    EXPECT_EQ(shownDay(wheels), start) << "the first due date opens on the series' start";
    EXPECT_EQ(static_cast<AppDatePickerSheet *>(first->sheet())->findChild<AppText *>("sheetTitle")->displayedText(),
              S::current().chequeDate());
    wheels->monthWheel()->jumpTo(wheels->month()); // one month on
    // Closing the route keeps the date the wheels show as the first due date.
    first->route()->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(c->mosalsalCheques[0].date.has_value());
    const QDate firstDue = QDateTime::fromMSecsSinceEpoch(*c->mosalsalCheques[0].date).date();
    const PickerDate s = PickerDate::fromLocalDateTime(start.startOfDay(), true);
    // The expected first due date is the start's Jalali date with the month one higher and the
    // same day.
    EXPECT_EQ(firstDue, (PickerDate{true, s.year, s.month + 1, s.day, QTime(0, 0)}.gregorianDay()));
    wheels = openWheels(series->dateFields()[1]);
    ASSERT_TRUE(wheels);
    // The second due date opens on the first one, not on the start date.
    EXPECT_EQ(shownDay(wheels), firstDue) << "the next opens on the date picked above it";
    series->dateFields()[1]->route()->close();
    QCoreApplication::processEvents();

    // The start date's own sheet carries its own title.
    startField->openDatePicker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return startField->sheet() != nullptr; }, 5000));
    EXPECT_EQ(startField->sheet()->findChild<AppText *>("sheetTitle")->displayedText(), S::current().offsetDate());
    startField->route()->close();
}
