// An English interface speaks English: the home pages with their frame (side bar, footer), the
// settlement result and picker, the invoice list's filter chips, the delete-many question and the
// close-page question show no Persian text where the catalogue has an English one.
#include "settlement_fixture.h"

#include <QApplication>

#include "_core/routes/controller_registry.h"
#include "_core/scaffold/app_scaffold.h"
#include "_core/scaffold/current_index.h"
#include "_core/scaffold/desktop_side_bar.h"
#include "_zv_shared/widgets/app_button.h"
#include "_core/routes/controller_disposer.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "adjustment_of_settlement/select_group_list_item.h"
#include "adjustment_of_settlement/settlement_result_widget.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "factor_group/factor_group_routes.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "global/korvel_global.h"
#include "home/home_screen.h"
#include "preferences/korveltems.h"
#include "settings/settings_routes.h"
#include "support/timer_waits.h"
#include "support/visible_text.h"

using namespace korvel;
using namespace korvel::test;

namespace {

bool hasArabicScript(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0xFB50 && u <= 0xFDFF)
            || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

// The texts on show under root written in Persian letters. The name of the Persian language in
// the language choice is written in its own script on purpose.
QStringList persianTexts(const QWidget *root)
{
    QStringList out;
    for (const QString &t : shownTexts(root))
        if (hasArabicScript(t) && t != QStringLiteral("فارسی"))
            out << t;
    return out;
}

class EnglishScreens : public SettlementPageTest {
protected:
    void SetUp() override
    {
        SettlementPageTest::SetUp();
        applyLook({"en", true});
        addSettlementGroups();
        // A backup and a sync never made: the footer words both.
        Korveltems().setUserEmail(QStringLiteral("a@b.c"));
        KorvelGlobal::instance()->setLastBackupDate(QDateTime::currentMSecsSinceEpoch() - 5 * 3600 * 1000);
    }
    void TearDown() override
    {
        currentIndex() = 0;
        SettlementPageTest::TearDown();
    }
};

} // namespace

TEST_F(EnglishScreens, EveryHomePageWithItsFrame)
{
    ChequeGroupListScreen::registerPage();
    AdjustmentOfSettlementScreen::registerPage();
    RouteTable home;
    home.addRoute(QStringLiteral("/home"), {}, [](const RouteState &) { return new HomeScreen(); });
    addFactorGroupRoutes(home);
    addSettingsRoutes(home);
    delete nav;
    nav = new AppNavigator(&stack, home, &stack);
    AppNavigator::setRoot(nav);
    currentIndex() = 0;
    nav->goNamed(QStringLiteral("/home"));
    stack.resize(1400, 900);
    stack.show();
    for (int page = 0; page < HomeScreen::pageCount; ++page) {
        currentIndex() = page;
        ASSERT_TRUE(flushQueued());
        auto *screen = qobject_cast<HomeScreen *>(nav->currentPage());
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->shownIndex(), page);
        EXPECT_EQ(persianTexts(&stack), QStringList()) << "home page " << page;
    }
}

TEST_F(EnglishScreens, SettlementResultAndPickerCards)
{
    AdjustmentOfSettlementScreen *page = openPage();
    ASSERT_TRUE(page);
    AdjustmentOfSettlementController *c = controller();
    ASSERT_TRUE(chooseSettlementGroups());
    ASSERT_TRUE(flushQueued());
    ModalRoute *result = page->openResult();
    ASSERT_TRUE(result);
    ASSERT_TRUE(flushQueued());
    EXPECT_EQ(persianTexts(result), QStringList());
    // The distance between the two raas days reads in English.
    EXPECT_EQ(missingTexts(result, {QStringLiteral(" days")}), QStringList());
    result->close();

    ModalRoute *picker = page->openFactorPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(flushQueued());
    EXPECT_EQ(persianTexts(picker), QStringList());
    picker->close();

    // The narrow window's card of an invoice group.
    const auto &groups = c->factorGroups();
    const auto invoices = std::find_if(groups.begin(), groups.end(), [](const auto &g) { return g.factorGroupId == "invoices"; });
    ASSERT_NE(invoices, groups.end());
    SelectFactorGroupListItem card(*invoices, [](const QString &) {});
    card.resize(600, 160);
    card.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(persianTexts(&card), QStringList());
    EXPECT_EQ(missingTexts(&card, {S::current().factorCountLabel() + QStringLiteral("2")}), QStringList());
}

TEST_F(EnglishScreens, InvoiceFilterChipsAndQuestions)
{
    FactorGroupListController list;
    FactorGroupListController *c = &list;
    c->factorCountRange() = {std::optional<qint64>(1), std::optional<qint64>(3)};
    c->priceSumRange() = {std::optional<double>(1000), std::nullopt};
    FactorGroupFilterChipsBar chips(c);
    chips.rebuild();
    ASSERT_EQ(chips.chips().size(), 2);
    EXPECT_EQ(chips.chips().at(0).second, S::current().factorCount() + QStringLiteral(" From 1 to 3"));
    EXPECT_EQ(chips.chips().at(1).second, S::current().priceSum() + QStringLiteral(" From 1,000"));
    EXPECT_FALSE(hasArabicScript(DeleteManyFactorGroupDialog::bodyText(3)));
    EXPECT_TRUE(DeleteManyFactorGroupDialog::bodyText(3).contains(QStringLiteral("these 3 invoice groups")));

    // The close-page question of a page that asks before it is left.
    AppScaffoldOptions o;
    o.confirmClosePage = true;
    auto *frame = new AppScaffold(new QWidget(), o);
    stack.addWidget(frame);
    stack.setCurrentWidget(frame);
    stack.show();
    frame->sideBar()->entries().at(3)->click();
    const auto routes = ModalRoute::openRoutes(frame);
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(persianTexts(routes.first()), QStringList());
    EXPECT_EQ(routes.first()->content()->findChild<SubmitCancelButtons *>()->submitButton()->text(), S::current().close());
    routes.first()->close();
}
