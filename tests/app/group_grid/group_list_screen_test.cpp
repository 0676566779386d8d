// The list page body that cheque and invoice groups share, run for both kinds: the app bar in
// normal and selection mode, the filter chips, the sort control and the spinner while the list
// loads.
#include "core/database/dao/group_fixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/choice_tile.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_filter_chips_bar.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "cheque_group/cheque_group_list/view/cheque_list_group_appbar.h"
#include "factor_group/factor_group_list_controller.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"

using namespace korvel;

namespace {

// Adapter that lets the typed tests drive the cheque page through the same static interface as
// FactorPage. Each member covers one difference between the two kinds: plain fields versus
// accessor calls for the ranges, chip and sort tile object names, and which strings are used for
// labels.
struct ChequePage {
    using Screen = ChequeGroupListScreen;
    using Controller = ChequeGroupListController;
    template <typename T>
    static void add(T &t, const QString &id) { t.addChequeGroup(id, id); }
    // Returns the group names in the controller's current list order, so a test can check which
    // groups are shown and also how they are sorted.
    static QStringList shown(Controller *c)
    {
        QStringList out;
        for (const auto &g : c->chequeGroups())
            out << g.name;
        return out;
    }
    static GroupFilterChipsBarBase *chips(Screen *s) { return s->chips(); }
    // Leaves the count range open below with an upper bound of 5, and gives the sum range a lower
    // bound of 1 with no upper bound. The chip labels the test expects, "Until 5" and "From 1",
    // come from these two bounds.
    static void setRanges(Controller *c)
    {
        c->chequeCountRange = {std::nullopt, qint64(5)};
        c->priceSumRange = {1.0, std::nullopt};
    }
    static bool sumOpen(Controller *c) { return c->priceSumRange.isOpen(); }
    static bool countOpen(Controller *c) { return c->chequeCountRange.isOpen(); }
    // The cheque count string is used with its colon removed and its ends trimmed so it matches
    // the text at the start of the chip; the invoice kind uses its string unchanged.
    static QString countLabel() { return S::current().chequeCount().remove(QLatin1Char(':')).trimmed(); }
    static QString chipName(const QString &key) { return key + QStringLiteral("Chip"); }
    // The tile's object name is built from the enum's integer value, so it follows that value if
    // the enum is renumbered.
    static QString nameTile() { return QStringLiteral("sortKey%1").arg(int(GridChequeGroupSortType::name)); }
    static bool sortedByName(Controller *c) { return c->gridSortType() == GridChequeGroupSortType::name; }
    // Joins the number, a space and the kind's word; for example, 3 gives "3 " followed by the
    // chequeGroup string.
    static QString countText(int n) { return QString::number(n) + QLatin1Char(' ') + S::current().chequeGroup(); }
    static QString title() { return S::current().chequeHead(); }
    static constexpr bool radioTiles = false;
};

// Same interface for invoice groups. Here the ranges are reached through accessors, and the
// assignments in setRanges write through the references those accessors return.
struct FactorPage {
    using Screen = FactorGroupListScreen;
    using Controller = FactorGroupListController;
    template <typename T>
    static void add(T &t, const QString &id) { t.addInvoiceGroup(id, id); }
    static QStringList shown(Controller *c)
    {
        QStringList out;
        for (const auto &g : c->factorGroups())
            out << g.name;
        return out;
    }
    static GroupFilterChipsBarBase *chips(Screen *s) { return s->chipsBar(); }
    static void setRanges(Controller *c)
    {
        c->factorCountRange() = {std::nullopt, qint64(5)};
        c->priceSumRange() = {1.0, std::nullopt};
    }
    static bool sumOpen(Controller *c) { return c->priceSumRange().isOpen(); }
    static bool countOpen(Controller *c) { return c->factorCountRange().isOpen(); }
    static QString countLabel() { return S::current().factorCount(); }
    static QString chipName(const QString &key)
    {
        // Any key other than "sum" maps to the count chip, so "count" gives "chip_factorCount".
        return QStringLiteral("chip_") + (key == QLatin1String("sum") ? QStringLiteral("priceSum") : QStringLiteral("factorCount"));
    }
    static QString nameTile() { return QStringLiteral("sort_name"); }
    static bool sortedByName(Controller *c) { return c->gridSortType() == FactorGroupGridSortType::name; }
    // The invoice kind gets its count text from one parametrised string rather than joining the
    // parts.
    static QString countText(int n) { return S::current().factorGroupCountWithValue(n); }
    static QString title() { return S::current().factorHead(); }
    static constexpr bool radioTiles = true; // the invoice sort tiles are radio tiles
};

template <typename Page>
class GroupListScreenTest : public test::GroupDaoTest {
public:
    using GroupDaoTest::addChequeGroup;
    using GroupDaoTest::addInvoiceGroup;

protected:
    // Adds the groups in the order B, A, C so that the unsorted list differs from any order by
    // name. The screen is then shown at a fixed size and events are processed, so layout and the
    // first list load are done before a test starts.
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        S::load(QStringLiteral("en"));
        for (const char *id : {"B", "A", "C"})
            Page::add(*this, QString::fromLatin1(id));
        screen = new typename Page::Screen();
        screen->resize(1200, 700);
        screen->show();
        QApplication::processEvents();
    }
    // Closes any open modal routes before the screen is deleted. The processEvents call then lets
    // deferred deletions run before the database fixture tears down.
    void TearDown() override
    {
        for (ModalRoute *r : ModalRoute::openRoutes(screen))
            r->close();
        delete screen;
        QApplication::processEvents();
        GroupDaoTest::TearDown();
    }
    // The controller belongs to the screen, so this pointer is only valid while the screen exists.
    typename Page::Controller *c() const { return screen->controller(); }
    // Looks up a named child of the app bar that is current. It returns null when the bar for the
    // current mode has no such child, and the tests rely on that to check that a control is
    // absent.
    template <typename T = AppButton>
    T *inBar(const char *name) const { return screen->appBar()->template findChild<T *>(QString::fromLatin1(name)); }

    typename Page::Screen *screen = nullptr;
};

using Pages = ::testing::Types<ChequePage, FactorPage>;
TYPED_TEST_SUITE(GroupListScreenTest, Pages);

} // namespace

TYPED_TEST(GroupListScreenTest, AppBarFollowsTheSelectionAndEscapeLeavesIt)
{
    using P = TypeParam;
    EXPECT_EQ(this->screen->appBar()->titleText(), P::title());
    ASSERT_TRUE(this->template inBar<QObject>("sort"));
    ASSERT_TRUE(this->template inBar<AppText>("groupCount"));
    // With no filter, the count covers all three groups added in SetUp.
    EXPECT_EQ(this->template inBar<AppText>("groupCount")->text(), P::countText(3));
    EXPECT_FALSE(this->inBar("deleteSelected"));

    this->c()->setSelected("A", true);
    this->c()->setSelected("C", true);
    QApplication::processEvents();
    EXPECT_EQ(this->screen->appBar()->titleText(), S::current().selected(2));
    EXPECT_FALSE(this->template inBar<QObject>("sort"));
    for (const char *name : {"pdfExport", "report", "deleteSelected"})
        EXPECT_TRUE(this->inBar(name)) << name;
    ASSERT_TRUE(this->template inBar<AppText>("groupCount")) << "the group count stays beside the selection";
    EXPECT_EQ(this->template inBar<AppText>("groupCount")->text(), P::countText(3));
    // One bar at a time: the old one leaves the tree at once.
    EXPECT_EQ(this->screen->appBar()->template findChildren<CustomAppBar *>().size(), 1);

    // A tap in selection mode ticks, and opens no details sheet.
    EXPECT_FALSE(this->screen->onTap("B"));
    // Tapping B adds it to A and C, which were ticked above, making three selected.
    EXPECT_EQ(this->c()->selectedCount(), 3);
    EXPECT_TRUE(ModalRoute::openRoutes(this->screen).isEmpty());

    // Escape leaves selection mode; the next tick counts from one.
    this->screen->activateWindow();
    // The window has to be active and focused for the Escape key click to reach the screen;
    // otherwise the wait below fails.
    this->screen->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this->screen));
    QTest::keyClick(this->screen, Qt::Key_Escape);
    EXPECT_FALSE(this->c()->selectionMode());
    EXPECT_EQ(this->c()->selectedCount(), 0);
    this->c()->setSelected("A", true);
    QApplication::processEvents();
    EXPECT_EQ(this->screen->appBar()->titleText(), S::current().selected(1));

    // The close button clears the ticks without a reload.
    qobject_cast<QAbstractButton *>(this->screen->appBar()->template findChild<QObject *>("closeSelection"))->click();
    // Lets the app bar switch back to normal mode before the title is checked.
    QApplication::processEvents();
    EXPECT_FALSE(this->c()->selectionMode());
    EXPECT_EQ(this->screen->appBar()->titleText(), P::title());
}

TYPED_TEST(GroupListScreenTest, ChipsShowTheRangesInForceAndATapDropsOnlyItsOwn)
{
    using P = TypeParam;
    GroupFilterChipsBarBase *chips = P::chips(this->screen);
    EXPECT_FALSE(chips->isVisibleTo(this->screen)) << "no range, no bar";

    // The ranges are written straight into the controller, so the filter state is synced and the
    // list reloaded by hand before the list and chips are checked.
    P::setRanges(this->c());
    this->c()->syncFilterState();
    this->c()->getAllGroups();
    EXPECT_TRUE(P::shown(this->c()).isEmpty()) << "no group has a total of at least 1";
    ASSERT_EQ(chips->chipLabels().size(), 2);
    EXPECT_EQ(chips->chipLabels()[0], P::countLabel() + QStringLiteral(" Until 5"));
    EXPECT_EQ(chips->chipLabels()[1], S::current().priceSum() + QStringLiteral(" From 1"));
    EXPECT_TRUE(chips->isVisibleTo(this->screen));
    // However long the chips, the bar scrolls sideways rather than widening the page.
    int chipsWidth = 0;
    // Adds up the preferred widths of both chips. A minimum bar width below this total shows that
    // the bar does not need room for every chip at once.
    for (const char *name : {"count", "sum"})
        chipsWidth += chips->findChild<QWidget *>(P::chipName(QString::fromLatin1(name)))->sizeHint().width();
    EXPECT_LT(chips->minimumSizeHint().width(), chipsWidth);

    auto *sum = chips->findChild<QWidget *>(P::chipName(QStringLiteral("sum")));
    ASSERT_TRUE(sum);
    // Clicking the sum chip clears only the sum range. The count range of at most 5 stays and the
    // chip bar drops to one chip.
    QTest::mouseClick(sum, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(P::sumOpen(this->c()));
    EXPECT_FALSE(P::countOpen(this->c()));
    EXPECT_EQ(chips->chipLabels().size(), 1);
    // With only "count at most 5" still in force, all three groups pass.
    EXPECT_EQ(P::shown(this->c()).size(), 3u) << "the list reloads under the ranges left";
}

TYPED_TEST(GroupListScreenTest, SortControlKeepsItsChoiceAndOnlySubmitReloads)
{
    using P = TypeParam;
    // Snapshot of the unsorted order, used below to show that tapping tiles alone does not reload
    // the list.
    const QStringList before = P::shown(this->c());
    ModalRoute *route = this->screen->openSort();
    ASSERT_TRUE(route);
    auto tile = [&](const QString &name) { return route->findChild<ChoiceTile *>(name); };
    ASSERT_TRUE(tile(P::nameTile()));
    // On the first opening the direction tile shows ascending.
    EXPECT_TRUE(tile("ascending")->chosen());
    tile(P::nameTile())->tap();
    tile("descending")->tap();
    EXPECT_TRUE(tile(P::nameTile())->chosen());
    // The controller already reports the name sort after a tap, yet the list below keeps its old
    // order until Submit.
    EXPECT_TRUE(P::sortedByName(this->c()));
    auto *mark = tile(P::nameTile())->template findChild<AppRadioMark *>();
    // Only the invoice sort tiles carry a radio mark; the cheque tiles must have none.
    ASSERT_EQ(mark != nullptr, P::radioTiles);
    if (mark) {
        EXPECT_TRUE(mark->isOn());
        EXPECT_FALSE(tile("ascending")->template findChild<AppRadioMark *>()->isOn());
    }
    EXPECT_EQ(P::shown(this->c()), before) << "a tap alone reloads nothing";
    route->findChild<AppButton *>("submit")->click();
    QApplication::processEvents();
    // Name, descending: C, B, A.
    EXPECT_EQ(P::shown(this->c()), QStringList({"C", "B", "A"}));

    // The choice is marked again at the next opening; Cancel drops the key and keeps the direction.
    route = this->screen->openSort();
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->findChild<ChoiceTile *>(P::nameTile())->chosen());
    route->findChild<AppButton *>("cancel")->click();
    QApplication::processEvents();
    // Cancel leaves no sort key set and closes the sheet.
    EXPECT_FALSE(this->c()->gridSortType());
    EXPECT_TRUE(ModalRoute::openRoutes(this->screen).isEmpty());
    route = this->screen->openSort();
    // The descending direction chosen before the cancel is still marked.
    EXPECT_TRUE(route->findChild<ChoiceTile *>("descending")->chosen());
}

TYPED_TEST(GroupListScreenTest, SpinnerStandsInTheBodyWhileTheListLoads)
{
    auto *body = this->screen->template findChild<QStackedWidget *>("listBody");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->currentWidget(), (QWidget *)this->screen->grid());
    // Emitting the signal directly stands in for a real load, so the switch of the stacked body
    // can be checked without waiting on the database.
    emit this->c()->isLoadingChanged(true);
    EXPECT_FALSE(body->currentWidget() == (QWidget *)this->screen->grid());
    EXPECT_TRUE(this->screen->appBar()->isVisibleTo(this->screen)) << "the app bar stays";
    emit this->c()->isLoadingChanged(false);
    EXPECT_EQ(body->currentWidget(), (QWidget *)this->screen->grid());
}
