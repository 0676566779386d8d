// The title-bar search and its results page as a user meets them: the debounce and the dropping
// of stale answers, the dropdown with both sections, a failed search told as such, Enter and
// view-all, and the actions on a result (details, edit through the permission guard, print,
// delete) reaching the list pages and the settlement page by the group's uuid.
#include "core/database/dao/group_fixture.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_core/scaffold/desktop_title_bar.h"
#include "_zv_shared/themes/theme_binding.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "account/permission_manager.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "adjustment_of_settlement/adjustment_of_settlement_screen.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_details_bottom_sheet.h"
#include "cheque_group/cheque_group_list/view/delete_cheque_group_dialog.h"
#include "database/dao/invoice_group_dao.h"
#include "desktop_search/desktop_search_box.h"
#include "desktop_search/desktop_search_result_controller.h"
#include "desktop_search/desktop_search_result_screen.h"
#include "factor_group/factor_group_list_controller.h"
#include "factor_group/list/factor_group_details_bottom_sheet.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "generated/l10n.h"
#include "report/template_data_model.h"
#include "support/gallery_look.h"
#include "support/timer_waits.h"
#include "support/visible_text.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Fixture for the title-bar search. It seeds four groups, and its routes record what the search
// hands on instead of opening real screens: each print goes into printed, and each edit id, cheque
// or invoice, goes into the one list edited.
class DesktopSearchTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, as the seeding below and every search need its database.
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        applyLook({"en", true});
        // Set before any page is built, so the title bar of the scaffold that /home returns
        // carries a DesktopSearchBox, which openHome then finds.
        DesktopTitleBar::setSearchBoxFactory([](QWidget *parent) -> QWidget * { return new DesktopSearchBox(parent); });
        // withPages is read when the route builds its page, not here, so a test must set it before
        // calling openHome.
        table.addRoute(QStringLiteral("/home"), {}, [this](const RouteState &) {
            auto *body = new QWidget();
            if (withPages) {
                // The cheque list and the settlement open, each page with its own controller.
                auto *column = new QVBoxLayout(body);
                column->addWidget(new ChequeGroupListScreen());
                column->addWidget(new AdjustmentOfSettlementScreen());
            }
            return new AppScaffold(body);
        });
        // The text after the slash becomes the search text of the results page; a submit of "
        // shop " must arrive here as "/desktopSearchResult/shop".
        table.addRoute(QStringLiteral("/desktopSearchResult/:searchText"), {}, [](const RouteState &s) {
            return DesktopSearchResultScreen::buildPage(s.pathParameter(QStringLiteral("searchText")));
        });
        table.addRoute(QStringLiteral("/templateList/:templateCategory"), {}, [this](const RouteState &s) {
            // Records the category from the path and the TemplateDataModel carried in the route's
            // extra, then shows an empty page that nav->pop can leave.
            printed.append({s.pathParameter(QStringLiteral("templateCategory")), s.extra.value<TemplateDataModel>()});
            return new QWidget();
        });
        table.addRoute(QStringLiteral("/editCheques/:chequeGroupId"), {}, [this](const RouteState &s) {
            // The cheque and invoice edit routes append to the same list, so a count of edited
            // covers both kinds of edit.
            edited << s.pathParameter(QStringLiteral("chequeGroupId"));
            return new QWidget();
        });
        table.addRoute(QStringLiteral("/editFactor/:factorGroupId"), {}, [this](const RouteState &s) {
            edited << s.pathParameter(QStringLiteral("factorGroupId"));
            return new QWidget();
        });
        stack.resize(1400, 900);
        applyThemeToWindow(&stack);
        nav = new AppNavigator(&stack, table, &stack);
        // Made the root navigator for code that reaches it globally; TearDown clears it before
        // deleting nav so nothing is left pointing at a deleted navigator.
        AppNavigator::setRoot(nav);
        // "Shop Rent" (cheques, payee Sara), "Shopping" (invoices), "Loan" (cheques), "Tools" (invoices).
        addChequeGroup("c-shop", "Shop Rent", [](auto &g) { g.payee = QStringLiteral("Sara"); });
        addCheque("c-shop", "c1", 1000, day(10));
        addCheque("c-shop", "c2", 2000, day(20));
        addChequeGroup("c-loan", "Loan");
        // Loan's name does not contain "shop", but c3's description does, so a search for "shop"
        // finds two cheque groups and one invoice group (Tools matches nothing).
        addCheque("c-loan", "c3", 500, day(5), false, "shop deposit");
        addInvoiceGroup("f-shop", "Shopping");
        addInvoice("f-shop", "i1", 7000, day(30));
        addInvoiceGroup("f-tools", "Tools");
    }
    void TearDown() override
    {
        // The order matters: the window is hidden and the root cleared before nav is deleted, and
        // the static search-box factory and permission check are reset so they do not carry into
        // the next test.
        stack.hide();
        AppNavigator::setRoot(nullptr);
        delete nav;
        DesktopTitleBar::setSearchBoxFactory({});
        PermissionManager::setTeamWorkspaceCheck({});
        restoreDefaultLook();
        GroupDaoTest::TearDown();
    }

    ChequeGroupListController *openListController() const
    {
        // Returns null when the cheque list page is not in the navigator, as happens when
        // withPages was left false.
        auto *page = nav->findPage<ChequeGroupListScreen>();
        return page ? page->controller() : nullptr;
    }
    DesktopSearchBox *openHome()
    {
        nav->goNamed(QStringLiteral("/home"));
        stack.show();
        // Lets the shown page lay out and build its title bar before the box is looked for;
        // returns null if no box was built.
        QCoreApplication::processEvents();
        return stack.findChild<DesktopSearchBox *>();
    }
    // Types the text into the field and waits for the search it starts to answer.
    static void searchFor(DesktopSearchBox *box, const QString &text)
    {
        // The counter is sampled first, so the wait can only succeed on a request started by this
        // call and not on the answer to an earlier one.
        const int before = box->requestCounter();
        box->field()->setText(text);
        box->onChanged(text);
        // Waits up to 5000 ms until a new request was counted, its answer is shown and loading is
        // over. An ASSERT failing here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor(
            [box, before] { return box->requestCounter() > before && box->isDropdownShown() && !box->isLoading(); }, 5000));
        ASSERT_TRUE(flushQueued());
    }
    static QStringList entryNames(const QWidget *root)
    {
        QStringList names;
        // One name per result row, in findChildren order; for "shop" this gives three rows: Shop
        // Rent, Loan and Shopping.
        for (const AppText *t : root->findChildren<AppText *>(QStringLiteral("entryName")))
            names << t->displayedText();
        return names;
    }

    QStackedWidget stack;
    RouteTable table;
    bool withPages = false;
    AppNavigator *nav = nullptr;
    QList<QPair<QString, TemplateDataModel>> printed;
    QStringList edited;
};

} // namespace

TEST_F(DesktopSearchTest, TheTitleBarCarriesTheBoxAndTypingRunsOneSearchForTheLastText)
{
    DesktopSearchBox *box = openHome();
    ASSERT_TRUE(box);
    const int before = box->requestCounter();
    // Two changes in quick succession: the debounce must drop the first one and run only the
    // second, trimmed.
    box->onChanged(QStringLiteral("sh"));
    box->onChanged(QStringLiteral("  shop "));
    EXPECT_EQ(box->requestCounter(), before); // nothing runs before the pause
    EXPECT_FALSE(box->isDropdownShown());
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isDropdownShown() && !box->isLoading(); }, 5000));
    ASSERT_TRUE(flushQueued());
    // Exactly one request for the two changes, and it was made for "shop" with the blanks around
    // it cut.
    EXPECT_EQ(box->requestCounter(), before + 1);
    EXPECT_EQ(box->shownQuery(), QStringLiteral("shop"));
    // Both kinds: names, and a cheque's description.
    ASSERT_EQ(box->handler().chequeGroups().size(), 2u);
    ASSERT_EQ(box->handler().factorGroups().size(), 1u);
    const S &s = S::current();
    EXPECT_TRUE(missingTexts(box->dropdown(), {s.chequeGroupCountLabel(2), s.factorGroupCountLabel(1), QStringLiteral("Shop Rent"),
                                               QStringLiteral("Loan"), QStringLiteral("Shopping"), s.payeeColon() + QStringLiteral("Sara"),
                                               s.viewAllSearchResultsFor(QStringLiteral("shop"))})
                    .isEmpty());
}

TEST_F(DesktopSearchTest, NoMatchShowsBothHeadersAtZeroAndAFailureSaysSo)
{
    DesktopSearchBox *box = openHome();
    const S &s = S::current();
    // An empty match is not a failure: both section headers show a count of 0 and there are no
    // rows.
    searchFor(box, QStringLiteral("nothing like it"));
    EXPECT_FALSE(box->hasFailed());
    EXPECT_TRUE(missingTexts(box->dropdown(), {s.chequeGroupCountLabel(0), s.factorGroupCountLabel(0)}).isEmpty());
    EXPECT_TRUE(entryNames(box->dropdown()).isEmpty());

    // Renaming the invoice rows' table makes the invoice half of the next search fail; the table
    // gets its name back at the end of the test.
    db->customStatement(QStringLiteral("ALTER TABLE \"InvoiceDetails\" RENAME TO \"InvoiceDetailsAway\""));
    searchFor(box, QStringLiteral("shop"));
    EXPECT_TRUE(box->hasFailed());
    EXPECT_TRUE(missingTexts(box->dropdown(), {s.somethingWentWrong()}).isEmpty());
    EXPECT_FALSE(missingTexts(box->dropdown(), {s.chequeGroupCountLabel(0)}).isEmpty()); // not "no results"
    db->customStatement(QStringLiteral("ALTER TABLE \"InvoiceDetailsAway\" RENAME TO \"InvoiceDetails\""));
}

TEST_F(DesktopSearchTest, ClearingOrEnterDropsTheAnswerOfASearchStillRunning)
{
    DesktopSearchBox *box = openHome();
    box->onChanged(QStringLiteral("shop"));
    // Waiting for isLoading means the debounce has fired and a query is in flight, so clearing the
    // field now leaves an answer arriving late.
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isLoading(); }, 5000));
    box->onChanged(QStringLiteral("   ")); // blanks clear
    // Delivers that late answer; the box must drop it, keeping the dropdown hidden and the
    // handler's lists empty.
    ASSERT_TRUE(flushQueued());
    EXPECT_FALSE(box->isDropdownShown());
    EXPECT_TRUE(box->handler().chequeGroups().empty());

    box->onSubmitted(QString());
    EXPECT_EQ(nav->currentName(), QStringLiteral("/home")); // Enter on an empty field does nothing
    box->onChanged(QStringLiteral("shop"));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isLoading(); }, 5000));
    // Enter during a running search navigates with the trimmed text and hides the dropdown; the
    // running answer must not reopen it.
    box->onSubmitted(QStringLiteral("  shop "));
    EXPECT_FALSE(box->isDropdownShown());
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/desktopSearchResult/shop"));
}

TEST_F(DesktopSearchTest, EscapeHidesTheDropdownOnlyWhenItShows)
{
    DesktopSearchBox *box = openHome();
    searchFor(box, QStringLiteral("shop"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The line edit accepts Escape while the dropdown shows, so the key does not travel further
    // up.
    EXPECT_TRUE(QCoreApplication::sendEvent(box->field()->lineEdit(), &esc) && esc.isAccepted());
    EXPECT_FALSE(box->isDropdownShown());
    box->onTapped(); // a tap on the field with text shows the last results again
    EXPECT_TRUE(box->isDropdownShown());
    EXPECT_EQ(entryNames(box->dropdown()).size(), 3);
}

TEST_F(DesktopSearchTest, AResultOpensItsDetailsWithEditPrintAndAGuardedEdit)
{
    DesktopSearchBox *box = openHome();
    searchFor(box, QStringLiteral("shop"));
    // front() is the first cheque group in the handler's order, whichever of Shop Rent or Loan
    // that is; the check below compares by id, not by name.
    ModalRoute *sheet = DesktopSearchHandler::openChequeDetails(stack.currentWidget(), box->handler().chequeGroups().front());
    auto *details = sheet->content()->findChild<ChequeGroupDetailsBottomSheet *>();
    // The details sheet may be the route's content itself or a child of it, so both places are
    // checked.
    if (!details)
        details = qobject_cast<ChequeGroupDetailsBottomSheet *>(sheet->content());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->chequeGroup().chequeGroupId, box->handler().chequeGroups().front().chequeGroupId);
    // The edit closes the open sheet before /editCheques is pushed; the route records c-shop, and
    // nav->pop returns to home for the next step.
    DesktopSearchHandler::onEdit(stack.currentWidget(), QStringLiteral("c-shop"));
    EXPECT_TRUE(sheet->isClosed());
    EXPECT_EQ(edited, QStringList{QStringLiteral("c-shop")});
    nav->pop();

    // An invoice group is printed as the single-group category, with the group's uuid as the only
    // id.
    EXPECT_TRUE(DesktopSearchHandler::onPrint(stack.currentWidget(), QStringLiteral("f-shop"), false));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].first, QStringLiteral("invoice_group"));
    EXPECT_EQ(printed[0].second.ids, QStringList{QStringLiteral("f-shop")});
    nav->pop();

    // A member without the edit right gets the guard's sheet and no edit.
    PermissionManager::setTeamWorkspaceCheck([] { return true; });
    DesktopSearchHandler::onFactorEdit(stack.currentWidget(), QStringLiteral("f-shop"));
    // Still one entry, the c-shop edit from above: the guard stopped the invoice edit, and its
    // sheet is the one modal route open.
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(ModalRoute::openRoutes(stack.currentWidget()).size(), 1);
}

TEST_F(DesktopSearchTest, ADeleteFromTheSearchDropsTheGroupByUuidFromTheListPageAndTheSettlementSlot)
{
    withPages = true;
    DesktopSearchBox *box = openHome();
    // The list page's controller, loaded in an order that differs from the search's.
    ChequeGroupListController *list = openListController();
    ASSERT_TRUE(list);
    // The list page loads all groups through its own controller, so its vector holds both cheque
    // groups before the delete.
    list->getAllGroups();
    ASSERT_EQ(list->chequeGroups().size(), 2u);
    AdjustmentOfSettlementController *settlement = AdjustmentOfSettlementScreen::openController();
    ASSERT_TRUE(settlement);
    settlement->getAllChequeGroups();
    // The settlement slot holds c-loan, the group about to be deleted.
    ASSERT_TRUE(settlement->selectChequeGroup(QStringLiteral("c-loan")));

    searchFor(box, QStringLiteral("loan"));
    ASSERT_EQ(box->handler().chequeGroups().size(), 1u);
    // onDelete returns the modal route holding the confirmation; as with the details sheet, the
    // dialog is either that route's content or a child of it.
    ModalRoute *route = DesktopSearchHandler::onDelete(stack.currentWidget(), box->handler().chequeGroups().front());
    auto *dialog = route->content()->findChild<DeleteChequeGroupDialog *>();
    if (!dialog)
        dialog = qobject_cast<DeleteChequeGroupDialog *>(route->content());
    ASSERT_TRUE(dialog);
    dialog->submit();
    // Lets queued updates reach the list page and the settlement before they are checked.
    QCoreApplication::processEvents();
    // Matched by uuid: only c-loan leaves the list, whatever its position, and c-shop remains.
    ASSERT_EQ(list->chequeGroups().size(), 1u);
    EXPECT_EQ(list->chequeGroups().front().chequeGroupId, QStringLiteral("c-shop"));
    EXPECT_FALSE(settlement->selectedChequeGroup()); // the slot of the deleted group is empty
}

TEST_F(DesktopSearchTest, ADeleteWithNoListPageOpenDeletesWithoutCrashing)
{
    DesktopSearchBox *box = openHome();
    searchFor(box, QStringLiteral("tools"));
    ASSERT_EQ(box->handler().factorGroups().size(), 1u);
    // No invoice list page is open, so the delete has no list to update; it must still close its
    // route and delete the row.
    ASSERT_FALSE(nav->findPage<FactorGroupListScreen>());
    ModalRoute *route = DesktopSearchHandler::onFactorDelete(stack.currentWidget(), box->handler().factorGroups().front());
    auto *dialog = route->content()->findChild<DeleteFactorGroupDialog *>();
    if (!dialog)
        dialog = qobject_cast<DeleteFactorGroupDialog *>(route->content());
    ASSERT_TRUE(dialog);
    dialog->submit();
    QCoreApplication::processEvents();
    EXPECT_TRUE(route->isClosed());
    // The DAO no longer returns a Tools group for the text "tools".
    EXPECT_TRUE(InvoiceGroupDao().getFactorGroupsWithFactors(QStringLiteral("tools"), std::nullopt, true).empty());
}

TEST_F(DesktopSearchTest, TheResultsPageListsBothSectionsAndReloadsAfterADelete)
{
    openHome();
    DesktopSearchHandler::openAllResults(QStringLiteral("shop"));
    // openAllResults takes no navigator; flushQueued lets the pushed page finish its load before
    // its state is read.
    ASSERT_TRUE(flushQueued());
    auto *page = stack.findChild<DesktopSearchResultScreen *>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->shownState(), QStringLiteral("shown"));
    const S &s = S::current();
    // Headers count 2 cheque groups (Shop Rent, Loan) and 1 invoice group (Shopping), the same
    // matches as the dropdown.
    EXPECT_TRUE(missingTexts(page, {s.chequeGroupHeader(2), s.factorGroupHeader(1), QStringLiteral("Shop Rent"), QStringLiteral("Shopping")})
                    .isEmpty());
    // The title bar of this page has no search field.
    EXPECT_FALSE(stack.currentWidget()->findChild<DesktopSearchBox *>());

    // Entry, details sheet, its delete button, the confirmation: both sections reload without it.
    page->openCheque(QStringLiteral("c-loan"));
    QList<ModalRoute *> routes = ModalRoute::openRoutes(page);
    ASSERT_EQ(routes.size(), 1);
    auto *del = routes.first()->content()->findChild<AppButton *>(QStringLiteral("delete"));
    ASSERT_TRUE(del);
    // The details sheet's delete button opens the confirmation as a second modal route, so the
    // dialog is looked for in the last route.
    del->click();
    QCoreApplication::processEvents();
    routes = ModalRoute::openRoutes(page);
    ASSERT_FALSE(routes.isEmpty());
    auto *dialog = routes.last()->content()->findChild<DeleteChequeGroupDialog *>();
    if (!dialog)
        dialog = qobject_cast<DeleteChequeGroupDialog *>(routes.last()->content());
    ASSERT_TRUE(dialog);
    dialog->submit();
    QCoreApplication::processEvents();
    // After the confirmation the page's controller reloads: Loan is gone, and the header count
    // drops from 2 to 1.
    ASSERT_EQ(page->controller()->chequeGroups().size(), 1u);
    EXPECT_EQ(page->controller()->chequeGroups().front().chequeGroupId, QStringLiteral("c-shop"));
    EXPECT_TRUE(missingTexts(page, {s.chequeGroupHeader(1)}).isEmpty());
}

TEST_F(DesktopSearchTest, AFailedResultsLoadShowsOneToastAndTheRetryView)
{
    openHome();
    // With the cheque rows' table renamed, the results load fails; the page must show its error
    // state with one toast, not one toast per section.
    db->customStatement(QStringLiteral("ALTER TABLE \"CheckDetails\" RENAME TO \"CheckDetailsAway\""));
    DesktopSearchHandler::openAllResults(QStringLiteral("shop"));
    ASSERT_TRUE(flushQueued());
    auto *page = stack.findChild<DesktopSearchResultScreen *>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->shownState(), QStringLiteral("error"));
    EXPECT_EQ(KorvelToast::visibleToasts(page).size(), 1);
    db->customStatement(QStringLiteral("ALTER TABLE \"CheckDetailsAway\" RENAME TO \"CheckDetails\""));
    // Once the table has its name back, calling getCheques again acts as the retry and brings the
    // page back to its shown state with both cheque groups.
    page->controller()->getCheques(); // the retry
    EXPECT_EQ(page->shownState(), QStringLiteral("shown"));
    EXPECT_EQ(page->controller()->chequeGroups().size(), 2u);
}

TEST_F(DesktopSearchTest, AnEditSavedFromTheSearchReachesTheListPageAndTheSettlementSlot)
{
    withPages = true;
    openHome();
    ChequeGroupListController *list = openListController();
    ASSERT_TRUE(list);
    // Loads the list through its grid query so groupById can find c-shop after the edit.
    list->getChequeGroupGrid();
    AdjustmentOfSettlementController *settlement = AdjustmentOfSettlementScreen::openController();
    ASSERT_TRUE(settlement);
    settlement->getAllChequeGroups();
    ASSERT_TRUE(settlement->selectChequeGroup(QStringLiteral("c-shop")));

    DesktopSearchHandler::onEdit(stack.currentWidget(), QStringLiteral("c-shop"));
    ASSERT_EQ(nav->currentName(), QStringLiteral("/editCheques"));
    // The edit flow saves and returns the group's uuid.
    db->update(QStringLiteral("UPDATE \"CheckGroups\" SET \"name\" = ? WHERE \"uuid\" = ?"),
               {QStringLiteral("Shop Rent 2"), QStringLiteral("c-shop")});
    // Popping with the uuid as the result is how the edit flow reports a save; the list and the
    // settlement reload that group by id, so both show the new name.
    nav->pop(QStringLiteral("c-shop"));
    ASSERT_TRUE(list->groupById(QStringLiteral("c-shop")));
    EXPECT_EQ(list->groupById(QStringLiteral("c-shop"))->name, QStringLiteral("Shop Rent 2"));
    ASSERT_TRUE(settlement->selectedChequeGroup());
    EXPECT_EQ(settlement->selectedChequeGroup()->name, QStringLiteral("Shop Rent 2"));
}
