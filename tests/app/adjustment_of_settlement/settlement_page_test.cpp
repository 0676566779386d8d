// The settlement page as a user drives it: picking a group into each slot through the picker
// dialogs, the Calculate button following the slots, the result's figures, rate, summary and
// print, the refusal of a group without a raas, and the slots following the store.
#include "settlement_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "adjustment_of_settlement/select_cheque_group_grid.h"
#include "adjustment_of_settlement/select_factor_group_grid.h"
#include "adjustment_of_settlement/select_group_list_item.h"
#include "adjustment_of_settlement/settlement_result_widget.h"
#include "calculators/settlement_calculator.h"
#include "database/dao/check_group_dao.h"
#include "generated/l10n.h"
#include "global/raas_settings.h"
#include "sync/sync_status_service.h"

using namespace korvel;
using namespace korvel::test;

namespace {

template <typename T>
T *openContent(ModalRoute *route)
{
    return route ? route->content()->findChild<T *>(QString(), Qt::FindChildrenRecursively) : nullptr;
}

} // namespace

// Calculate stays disabled until both slots hold a group, which is checked before any slot is
// filled, after one and again after one is cleared.
TEST_F(SettlementPageTest, PicksBothGroupsThroughThePickerDialogsAndCalculateFollowsTheSlots)
{
    addSettlementGroups();
    AdjustmentOfSettlementScreen *page = openPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->calculateButton()->isEnabled());

    // The empty cheque slot's button opens the cheque picker with every group in its grid.
    auto *selectCheque = page->chequeSlot()->findChild<AppButton *>(QStringLiteral("selectButton"));
    ASSERT_TRUE(selectCheque);
    selectCheque->click();
    // Exactly one open route shows that the slot button opened the picker and nothing else.
    QList<ModalRoute *> routes = ModalRoute::openRoutes(page);
    ASSERT_EQ(routes.size(), 1);
    // findChild searches only below the route's content, so when the content is itself the grid it
    // is found by the qobject_cast below instead.
    auto *chequePicker = routes.first()->content()->findChild<SelectChequeGroupGrid *>();
    if (!chequePicker)
        chequePicker = qobject_cast<SelectChequeGroupGrid *>(routes.first()->content());
    ASSERT_TRUE(chequePicker);
    // "grid" rather than the retry view means the cheque groups loaded without error.
    EXPECT_EQ(chequePicker->shownState(), QStringLiteral("grid"));
    ASSERT_EQ(chequePicker->grid()->rowCount(), 1);
    // A click on the actions cell of the row whose id is "cheques" picks that group into the
    // cheque slot.
    chequePicker->cellClicked(QStringLiteral("actions"), QStringLiteral("cheques"));
    // The route is checked for closing only after processEvents has let queued events run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(routes.first()->isClosed());
    // The pick lands in the controller, and the slot swaps its select button for a list item
    // showing the group.
    ASSERT_TRUE(controller()->selectedChequeGroup());
    EXPECT_TRUE(page->chequeSlot()->findChild<SelectChequeGroupListItem *>());
    EXPECT_FALSE(page->calculateButton()->isEnabled()); // one slot is not enough

    // openFactorPicker hands back the route directly, so this picker is reached without clicking
    // the slot's button.
    ModalRoute *factorRoute = page->openFactorPicker();
    // The route's content may be the grid or hold it, so both the cast and a child search are
    // tried.
    auto *factorPicker = qobject_cast<SelectFactorGroupGrid *>(factorRoute->content());
    if (!factorPicker)
        factorPicker = factorRoute->content()->findChild<SelectFactorGroupGrid *>();
    ASSERT_TRUE(factorPicker);
    ASSERT_EQ(factorPicker->grid()->rowCount(), 2);
    // The raas cell switches to the distance and back; the total copies the grouped sum alone.
    factorPicker->cellClicked(QStringLiteral("raas"), QStringLiteral("invoices"));
    EXPECT_TRUE(factorPicker->showsDistance(QStringLiteral("invoices")));
    factorPicker->cellClicked(QStringLiteral("sum"), QStringLiteral("invoices"));
    // The sum is copied with thousands separators, as 10,000,000.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("10,000,000"));
    // Neither the raas click nor the sum click picks a group, so the picker is still open; only
    // the title click below picks and closes it.
    EXPECT_FALSE(factorRoute->isClosed());
    factorPicker->cellClicked(QStringLiteral("title"), QStringLiteral("invoices"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(factorRoute->isClosed());
    EXPECT_TRUE(page->calculateButton()->isEnabled());

    // Clearing a slot disables Calculate again and shows the empty slot.
    auto *clear = page->factorSlot()->findChild<QAbstractButton *>(QStringLiteral("clearButton"));
    ASSERT_TRUE(clear);
    // Only the factor slot is cleared, so the cheque group picked earlier must survive.
    clear->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller()->selectedFactorGroup());
    EXPECT_FALSE(page->calculateButton()->isEnabled());
    // The empty slot shows its select button again.
    EXPECT_TRUE(page->factorSlot()->findChild<AppButton *>(QStringLiteral("selectButton")));
    EXPECT_TRUE(controller()->selectedChequeGroup()); // the other slot keeps its group
}

TEST_F(SettlementPageTest, PickerFiltersNarrowTheGridAndAFailedReloadKeepsTheRows)
{
    addSettlementGroups();
    // With an offset date of today and the two cheques below, "other" has two cheques, while the
    // settlement cheque group has one (its share text counts one cheque).
    addChequeGroup("other", "Other", [](auto &g) { g.offsetDate = std::optional<qint64>(dayFromToday(0)); });
    addCheque("other", "o1", 100, dayFromToday(1));
    addCheque("other", "o2", 100, dayFromToday(2));
    AdjustmentOfSettlementScreen *page = openPage();
    auto *picker = qobject_cast<SelectChequeGroupGrid *>(page->openChequePicker()->content());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->grid()->rowCount(), 2);
    AdjustmentOfSettlementController *c = controller();
    // A lower bound of 2 on the cheque count leaves only "other": 1 < 2 is dropped, 2 >= 2 stays.
    c->chequeCountRange.from = 2;
    // getChequeGroupGrid reports success, and the open picker's grid follows the controller's
    // reload without being reopened.
    ASSERT_TRUE(c->getChequeGroupGrid());
    ASSERT_EQ(picker->grid()->rowCount(), 1);
    EXPECT_EQ(picker->grid()->row(0)->userData.toString(), QStringLiteral("other"));
    // A reload that fails changes nothing.
    db->customStatement(QStringLiteral("ALTER TABLE \"CheckDetails\" RENAME TO \"CheckDetailsAway\""));
    // Clearing the range would bring back both rows if the reload went through, so an unchanged
    // count of one proves the failed reload left the grid alone.
    c->chequeCountRange = {};
    EXPECT_FALSE(c->getChequeGroupGrid());
    EXPECT_EQ(picker->grid()->rowCount(), 1);
    // The table gets its name back so the database is as it was before the test.
    db->customStatement(QStringLiteral("ALTER TABLE \"CheckDetailsAway\" RENAME TO \"CheckDetails\""));
}

TEST_F(SettlementPageTest, AFailedChequeLoadShowsOneErrorToastAndTheRetryView)
{
    addSettlementGroups();
    AdjustmentOfSettlementScreen *page = openPage();
    // The table is renamed before the picker opens, so the picker's first load is the one that
    // fails.
    db->customStatement(QStringLiteral("ALTER TABLE \"CheckDetails\" RENAME TO \"CheckDetailsAway\""));
    auto *picker = qobject_cast<SelectChequeGroupGrid *>(page->openChequePicker()->content());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->shownState(), QStringLiteral("retry"));
    EXPECT_TRUE(controller()->chequeGroupsStatus().isFailure());
    // A failed load raises exactly one error toast on the page.
    EXPECT_EQ(KorvelToast::visibleToasts(page).size(), 1);
    db->customStatement(QStringLiteral("ALTER TABLE \"CheckDetailsAway\" RENAME TO \"CheckDetails\""));
}

TEST_F(SettlementPageTest, ResultOfFortyFiveDaysExpeditedAtThreePercent)
{
    addSettlementGroups();
    AdjustmentOfSettlementScreen *page = openPage();
    ASSERT_TRUE(chooseSettlementGroups());
    // openResult gives a route only when both slots hold a group.
    ModalRoute *route = page->openResult();
    ASSERT_TRUE(route);
    auto *result = qobject_cast<SettlementResultWidget *>(route->content());
    if (!result)
        result = route->content()->findChild<SettlementResultWidget *>();
    ASSERT_TRUE(result);
    const S &s = S::current();
    ASSERT_FALSE(result->isRefused());
    // A difference of -45 days goes with the expedited state and the "before" suffix on the raas
    // date text.
    EXPECT_EQ(result->dayDifference(), -45);
    EXPECT_DOUBLE_EQ(result->interest(), 3.0); // the group's own rate
    EXPECT_DOUBLE_EQ(result->calculatedInterest(), 450'000);
    EXPECT_TRUE(result->isExpedited());
    const QString card = result->interestText();
    // The interest card's first line reads: interest, expedited, the rate with its percent sign,
    // then the "for" word.
    EXPECT_TRUE(card.startsWith(s.interest() + QLatin1Char(' ') + s.expited() + QStringLiteral(" 3 % ") + s.forKey() + QLatin1Char('\n')));
    EXPECT_TRUE(card.contains(QStringLiteral("450,000"))) << card.toStdString();
    EXPECT_TRUE(card.endsWith(s.deduction()));
    EXPECT_TRUE(result->raasDateText().endsWith(QLatin1Char(' ') + s.before()));
    EXPECT_TRUE(result->priceDifferenceText().endsWith(s.lessThan()));
    EXPECT_TRUE(result->priceDifferenceText().startsWith(QStringLiteral("8,000,000 ")));

    // The rate editor changes the interest and what is shared and printed, not the cards.
    const QString raasBefore = result->raasDateText();
    // One step of plus moves the rate from 3.0 to 3.1, and the interest scales with it: 450,000 ×
    // 3.1 / 3 = 465,000.
    result->rateEditor()->plus();
    EXPECT_DOUBLE_EQ(result->interest(), 3.1);
    EXPECT_DOUBLE_EQ(result->calculatedInterest(), 465'000);
    // The raas date card does not depend on the rate, so its text is unchanged.
    EXPECT_EQ(result->raasDateText(), raasBefore);
    EXPECT_TRUE(result->findChild<QLabel *>(QStringLiteral("interestCard"))->text().contains(QStringLiteral("465,000")));

    // The clipboard is emptied first so that what is read back can only have come from the share
    // button.
    QApplication::clipboard()->clear();
    qobject_cast<AppButton *>(result->shareButton())->click();
    const QString shared = QApplication::clipboard()->text();
    // What is shared is exactly shareText: it begins with the group information and a count of one
    // cheque, carries the edited rate as " : % 3.1" and ends with the expedited sentence built
    // from the rate, raas date, interest and default currency.
    EXPECT_EQ(shared, result->shareText());
    EXPECT_TRUE(shared.startsWith(s.chequeGroupInformation() + QLatin1Char('\n') + s.chequeCountWithValue(1)));
    EXPECT_TRUE(shared.contains(QStringLiteral(" : % 3.1\n")));
    EXPECT_TRUE(shared.endsWith(s.expitedShareContentWithInterestAndDaysAndPriceAndCurrency(
        3.1, result->raasDateText(), QStringLiteral("465,000"), currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency()))));

    // The fixture's printed list records each print as a template name and its data, so one click
    // must add exactly one entry.
    qobject_cast<AppButton *>(result->printButton())->click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].first, QStringLiteral("settlement"));
    // The print data carries both group ids, the edited rate 3.1, its interest 465,000 and the -45
    // day difference.
    EXPECT_EQ(printed[0].second, TemplateDataModel::settlement(QStringLiteral("cheques"), QStringLiteral("invoices"), 3.1, 465'000, -45));
}

TEST_F(SettlementPageTest, AGroupWithoutRaasIsRefusedWithTheCalculatorsMessage)
{
    addSettlementGroups();
    addChequeGroup("none", "NoCheques");
    // The comma operator opens the page first, then takes the controller that page created.
    AdjustmentOfSettlementController *c = (openPage(), controller());
    // Both lists are loaded so that chequeGroups and factorGroups can be searched below.
    c->getAllChequeGroups();
    c->getAllFactorGroups();
    const struct {
        const char *cheque;
        const char *factor;
    } cases[] = {{"cheques", "norows"}, {"none", "invoices"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.cheque);
        ChequeGroupListModel cheque;
        FactorGroupListModel factor;
        // An id that matches nothing leaves the default-constructed model in place.
        for (const auto &g : c->chequeGroups())
            if (g.chequeGroupId == QLatin1String(k.cheque))
                cheque = g;
        for (const auto &g : c->factorGroups())
            if (g.factorGroupId == QLatin1String(k.factor))
                factor = g;
        // The result widget is built straight from the two models, without the page, so its
        // refusal can be compared with the calculator's.
        SettlementResultWidget result(cheque, factor);
        // The calculator is called with the same rounding type and factor options from the
        // settings, so its failure message is exactly what the widget must show.
        const auto expected = SettlementCalculator::create(cheque, factor, RaasSettings::chequeRoundType(), RaasSettings::factorOptions());
        ASSERT_TRUE(expected.isFailure());
        EXPECT_TRUE(result.isRefused());
        EXPECT_EQ(result.refusal(), expected.failure().message());
        EXPECT_FALSE(result.refusal().isEmpty());
        // A refused result offers no print, no share text and no rate editor.
        EXPECT_FALSE(result.gotoPrint());
        EXPECT_TRUE(result.shareText().isEmpty());
        EXPECT_FALSE(result.rateEditor());
    }
    // Neither refused case may have printed anything.
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(SettlementPageTest, SlotsShowTheStoredStateOnReturn)
{
    addSettlementGroups();
    AdjustmentOfSettlementScreen *page = openPage();
    AdjustmentOfSettlementController *c = controller();
    ASSERT_TRUE(chooseSettlementGroups());

    // Elsewhere: the cheque group gains a cheque, the invoice group is deleted.
    addCheque("cheques", "c2", 1'000'000, dayFromToday(40));
    ASSERT_TRUE(c->repository.FactorGroupListRepository::deleteGroupById(QStringLiteral("invoices")).isFailure() == false);
    // Hiding and showing the page stands in for returning to it, which makes the slots reload from
    // the store.
    page->hide();
    page->show(); // back on the page
    QCoreApplication::processEvents();
    ASSERT_TRUE(c->selectedChequeGroup());
    // The reloaded cheque group has the new cheque, making two.
    EXPECT_EQ(c->selectedChequeGroup()->cheques.size(), 2);
    // The deleted invoice group empties its slot, so Calculate turns off and no result can open.
    EXPECT_FALSE(c->selectedFactorGroup());
    EXPECT_TRUE(page->factorSlot()->findChild<AppButton *>(QStringLiteral("selectButton")));
    EXPECT_FALSE(page->calculateButton()->isEnabled());
    EXPECT_FALSE(page->openResult());
}

TEST_F(SettlementPageTest, ASyncThatChangedTheSlotsGroupsShowsTheirStoredState)
{
    addSettlementGroups();
    openPage();
    AdjustmentOfSettlementController *c = controller();
    ASSERT_TRUE(chooseSettlementGroups());

    // Rows another device sent: a cheque more, the invoice group gone; the page stays open.
    addCheque("cheques", "c2", 1'000'000, dayFromToday(40));
    ASSERT_FALSE(c->repository.FactorGroupListRepository::deleteGroupById(QStringLiteral("invoices")).isFailure());
    // Raising the synced-data revision alone makes the controller reload, with no hide or show of
    // the page.
    SyncedDataRevision::instance()->raise();
    ASSERT_TRUE(c->selectedChequeGroup());
    EXPECT_EQ(c->selectedChequeGroup()->cheques.size(), 2);
    EXPECT_FALSE(c->selectedFactorGroup());
}

TEST_F(SettlementPageTest, ANewControllerStartsWithBothSlotsEmpty)
{
    addSettlementGroups();
    openPage();
    controller()->getAllChequeGroups();
    ASSERT_TRUE(controller()->selectChequeGroup(QStringLiteral("cheques")));
    QPointer<AdjustmentOfSettlementController> old = controller();
    // Leaving for /home takes the page, and the controller with it, through deleteLater.
    nav->goNamed(QStringLiteral("/home"));
    // Deferred deletes run only when posted DeferredDelete events are flushed, after which the
    // QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old) << "the controller went with its page";
    // After processEvents, controller() returns the one built for the new page, which starts with
    // no group in either slot.
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller());
    EXPECT_FALSE(controller()->selectedChequeGroup());
    EXPECT_FALSE(controller()->selectedFactorGroup());
}
