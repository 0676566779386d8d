// The group cards and the full-window pickers: the card texts a user reads (start date or
// "Different for Cheques", the interest, the raas chip's switch, the total's copy), the distance
// texts of the picker rows, one column below 640 pixels, and a tapped card filling its slot.
#include "settlement_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include "_zv_shared/widgets/app_text.h"
#include "adjustment_of_settlement/select_cheque_group_screen.h"
#include "adjustment_of_settlement/select_factor_group_screen.h"
#include "adjustment_of_settlement/select_group_grid_base.h"
#include "adjustment_of_settlement/select_group_list_item.h"
#include "generated/l10n.h"
#include "model/currency_enum.h"
#include "preferences/korveltems.h"
#include "support/timer_waits.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QString line2(const QWidget *card) { return card->findChild<QLabel *>(QStringLiteral("line2"))->text(); }

} // namespace

TEST_F(SettlementPageTest, RowDistanceTextsCountWholeDaysFromToday)
{
    const S &s = S::current();
    const QDate today(2026, 3, 10);
    const struct {
        int days;
        QString text;
        bool negative;
    } cases[] = {{0, QLatin1Char(' ') + s.today(), false},
                 {-1, QStringLiteral("1 ") + s.dayBefore(), true},
                 {1, QStringLiteral("1 ") + s.dayNext(), false},
                 {-45, QStringLiteral("45 ") + s.dayBefore(), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        const qint64 head = today.addDays(c.days).startOfDay().toMSecsSinceEpoch();
        EXPECT_EQ(SelectGroupRowTexts::text(head, today), c.text);
        EXPECT_EQ(SelectGroupRowTexts::headDateIsNegative(head, today), c.negative);
    }
}

TEST_F(SettlementPageTest, ChequeCardsShowTheirStartInterestAndCopyTheTotal)
{
    const S &s = S::current();
    const double defaultInterest = KorvelGlobal::instance()->defaultInterest();
    KorvelGlobal::instance()->setDefaultInterest(4);
    addChequeGroup("a", "Dated", [](auto &g) {
        g.offsetDate = std::optional<qint64>(dayFromToday(0));
        g.interestPercent = std::optional<double>(2.5);
    });
    addCheque("a", "a1", 1'234'567, dayFromToday(3));
    addChequeGroup("b", "Advanced", [](auto &g) {
        g.offsetDate = std::optional<qint64>(0);
        g.isAdvanced = true;
        g.interestPercent = std::optional<double>(3.0);
    });
    openPage();
    controller()->getAllChequeGroups();
    std::map<QString, ChequeGroupListModel> groups;
    for (const auto &g : controller()->chequeGroups())
        groups[g.chequeGroupId] = g;

    QString tapped;
    SelectChequeGroupListItem dated(groups["a"], [&tapped](const QString &uuid) { tapped = uuid; });
    EXPECT_FALSE(line2(&dated).contains(s.differentForCheques()));
    EXPECT_TRUE(line2(&dated).endsWith(QStringLiteral("% 2.5")));
    SelectChequeGroupListItem advanced(groups["b"], {});
    EXPECT_TRUE(line2(&advanced).contains(s.offsetDate() + QStringLiteral(" : ") + s.differentForCheques()));
    EXPECT_TRUE(line2(&advanced).endsWith(QStringLiteral("% 3")));
    EXPECT_EQ(advanced.raasChipText(), QStringLiteral("-")); // no cheques: no date at all

    // The raas chip switches to the distance and back; the total copies digits and currency.
    const QString date = dated.raasChipText();
    dated.toggleRaas();
    EXPECT_TRUE(dated.raasChipText().startsWith(QStringLiteral("3 ") + s.dayNext()));
    dated.toggleRaas();
    EXPECT_EQ(dated.raasChipText(), date);
    dated.copyTotal();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("1234567 ") + currencyLocalizedName(currencyFromValue(Korveltems().defaultCurrency()), CurrencyForm::Full));
    // The group without its own percent: the default interest.
    ChequeGroupListModel none = groups["a"];
    none.interestPercent.reset();
    EXPECT_EQ(SelectChequeGroupListItem::interestText(none), QStringLiteral("% 4"));
    KorvelGlobal::instance()->setDefaultInterest(defaultInterest);
}

TEST_F(SettlementPageTest, TheFullWindowPickerListsCardsAndATapFillsTheSlot)
{
    addSettlementGroups();
    openPage();
    table.addRoute(QStringLiteral("/selectFactorGroupScreen"), {}, [](const RouteState &) {
        return SelectFactorGroupScreen::buildPage();
    });
    nav->pushNamed(QStringLiteral("/selectFactorGroupScreen"));
    ASSERT_TRUE(flushQueued());
    auto *screen = stack.findChild<SelectFactorGroupScreen *>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->shownState(), QStringLiteral("cards"));
    ASSERT_EQ(screen->cards().size(), 2);
    EXPECT_EQ(SelectGroupScreenBase::columnsFor(639), 1);
    EXPECT_GT(SelectGroupScreenBase::columnsFor(1100), 1);

    // Search mode: the text reloads after its pause; leaving search mode clears it again.
    screen->setSearching(true);
    ASSERT_TRUE(flushQueued());
    screen->searchChanged(QStringLiteral("norows"));
    EXPECT_EQ(screen->cards().size(), 2); // not before the pause
    ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->cards().size() == 1; }, 5000));
    controller()->chequeSearchController = QStringLiteral("kept");
    screen->back(); // leaves search mode only
    EXPECT_EQ(nav->currentName(), QStringLiteral("/selectFactorGroupScreen"));
    EXPECT_TRUE(controller()->factorSearchController.isEmpty());
    EXPECT_EQ(controller()->chequeSearchController, QStringLiteral("kept"));
    ASSERT_EQ(screen->cards().size(), 2);

    auto *card = qobject_cast<SelectFactorGroupListItem *>(screen->cards().front());
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
    ASSERT_TRUE(flushQueued());
    EXPECT_EQ(nav->currentName(), QStringLiteral("/home"));
    ASSERT_TRUE(controller()->selectedFactorGroup());
}

// The pickers' raas filter covers whole days: a range of one day lists the groups whose raas falls
// on it (whatever time of that day the picker hands over), and only those.
TEST_F(SettlementPageTest, AOneDayRaasRangeListsTheGroupsWhoseRaasFallsOnThatDay)
{
    addSettlementGroups();
    ASSERT_NE(openPage(), nullptr);
    AdjustmentOfSettlementController *c = controller();
    const auto day = [](int n, int hour) { return QDateTime::fromMSecsSinceEpoch(dayFromToday(n)).addSecs(hour * 3600); };

    c->chequeRaasDateRange = SelectGroupFilterBounds::raasDays(day(10, 15), day(10, 9));
    ASSERT_TRUE(c->getChequeGroupGrid());
    ASSERT_EQ(c->chequeGroups().size(), 1u);
    EXPECT_EQ(c->chequeGroups().front().chequeGroupId, QStringLiteral("cheques"));
    c->chequeRaasDateRange = SelectGroupFilterBounds::raasDays(day(11, 0), day(11, 0));
    ASSERT_TRUE(c->getChequeGroupGrid());
    EXPECT_TRUE(c->chequeGroups().empty());

    c->factorRaasDateRange = SelectGroupFilterBounds::raasDays(day(55, 12), day(55, 12));
    ASSERT_TRUE(c->getFactorGroupGrid());
    ASSERT_EQ(c->factorGroups().size(), 1u);
    EXPECT_EQ(c->factorGroups().front().factorGroupId, QStringLiteral("invoices"));
}
