// The routes of the add/edit flow, the same for cheques and invoices: the flow's first page owns
// its controller, which the child pages work on and which ends with the page; a language rebuild
// keeps the controller with everything entered; each edit push works on its own group; a child
// route with no flow under it shows an empty page instead of failing.
#include "core/database/dao/group_fixture.h"

#include "_core/routes/app_navigator.h"
#include "_core/routes/group_edit_flow_routes.h"
#include "_core/routes/korvel_routes.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/add_or_edit/cheque_group_flow_routes.h"
#include "cheque_group/add_or_edit/cheque_group_information_screen.h"
#include "factor_group/add_or_edit/factor_group_information_screen.h"
#include "factor_group/factor_base_controller.h"
#include "factor_group/factor_group_routes.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "preferences/korveltems.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// ChequeRoutes gives the typed suite the cheque flow's controller and screen types, its route
// names, its id parameter and a row count, so each test body is written once and runs for both
// kinds.
class ChequeRoutes {
public:
    using Controller = ChequeBaseController;
    using InformationScreen = ChequeGroupInformationScreen;
    // Only the flow's own routes are registered here; SetUp adds the home route to the same table
    // separately.
    static void registerRoutes(RouteTable &t) { registerChequeGroupFlowRoutes(t); }
    static QString add() { return QStringLiteral("/addCheques"); }
    static QString edit() { return QStringLiteral("/editCheques"); }
    static QString idParameter() { return QStringLiteral("chequeGroupId"); }
    static QString addInformation() { return QStringLiteral("/addChequeGroup"); }
    static QString editInformation() { return QStringLiteral("/editChequeGroup"); }
    // Counts the entries in the controller's cheques list; a fresh add flow is expected to hold
    // exactly one.
    static int rows(const Controller &c) { return int(c.cheques.size()); }
};

// FactorRoutes has the same shape for invoices, with its own route names and id parameter.
class FactorRoutes {
public:
    using Controller = FactorBaseController;
    using InformationScreen = FactorGroupInformationScreen;
    static void registerRoutes(RouteTable &t) { addFactorGroupRoutes(t); }
    static QString add() { return QStringLiteral("/addFactor"); }
    static QString edit() { return QStringLiteral("/editFactor"); }
    static QString idParameter() { return QStringLiteral("factorGroupId"); }
    static QString addInformation() { return QStringLiteral("/addFactorInformation"); }
    static QString editInformation() { return QStringLiteral("/editFactorInformation"); }
    // The invoice controller exposes its rows through factors(), not a public field.
    static int rows(const Controller &c) { return int(c.factors().size()); }
};

// Each test gets a fresh route table, page stack and navigator on top of the group database
// fixture.
template <typename Kind>
class GroupEditFlowRoutesTest : public GroupDaoTest {
protected:
    using Controller = typename Kind::Controller;

    void SetUp() override
    {
        // The database fixture is set up first, so the edit routes can load groups from it.
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        // Strings, app locale, layout direction and theme are all set to English and
        // left-to-right, so pages build the same way on every run.
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppThemeModeManager::instance().setLanguageCode(QStringLiteral("en"));
        AppThemeModeManager::instance().apply();
        // Auto calculator and calendar are turned off both in the stored preferences and in the
        // global state.
        Korveltems().setAutoCalculatorAndCalendar(false);
        KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(false);
        // The home route gives the stack a base page; the tests expect that page to be the only
        // one left once a flow is popped.
        table.addRoute(RouteNames::home, {}, [](const RouteState &) { return new QWidget(); });
        Kind::registerRoutes(table);
        nav = new AppNavigator(&stack, table, &stack);
        // The navigator is made the app's root here, and TearDown clears that root before the
        // navigator is deleted.
        AppNavigator::setRoot(nav);
        nav->pushNamed(RouteNames::home);
    }
    void TearDown() override
    {
        AppNavigator::setRoot(nullptr);
        delete nav;
        // Settling after the delete runs the deferred deletions before the database fixture is
        // torn down.
        settle();
        GroupDaoTest::TearDown();
    }
    // Runs pending events, then delivers DeferredDelete events, so objects released with
    // deleteLater are really gone; the QPointer checks in the tests depend on this.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The controller the page owns.
    static Controller *ownedBy(QWidget *page)
    {
        // Looks only at direct children, so a controller held deeper inside a child widget is not
        // counted; a null page gives null.
        return page ? page->findChild<Controller *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }
    // Pushes the edit route with the group id passed under the kind's id parameter and returns the
    // new page.
    QWidget *pushEdit(const QString &id) { return nav->pushNamed(Kind::edit(), {{Kind::idParameter(), id}}); }

    RouteTable table;
    QStackedWidget stack;
    // The navigator is parented to the stack but is also deleted explicitly in TearDown.
    AppNavigator *nav = nullptr;
};

class KindNames {
public:
    // Supplies readable names for the typed instances; the index argument is not used.
    template <typename T>
    static std::string GetName(int)
    {
        // Any kind other than ChequeRoutes is named Invoices.
        return std::is_same_v<T, ChequeRoutes> ? "Cheques" : "Invoices";
    }
};
using Kinds = ::testing::Types<ChequeRoutes, FactorRoutes>;
TYPED_TEST_SUITE(GroupEditFlowRoutesTest, Kinds, KindNames);

} // namespace

TYPED_TEST(GroupEditFlowRoutesTest, TheFirstPageOwnsTheControllerItsChildPagesWorkOnAndItEndsWithThePage)
{
    using K = TypeParam;
    QWidget *first = this->nav->pushNamed(K::add());
    ASSERT_TRUE(first);
    // A QPointer turns null once the controller is destroyed, which is how the end of the test
    // sees that it went away with its page.
    QPointer<typename K::Controller> c = this->ownedBy(first);
    ASSERT_TRUE(c);
    EXPECT_EQ(K::rows(*c), 1) << "a new flow starts with one row";

    QWidget *info = this->nav->pushNamed(K::addInformation());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->findChild<typename K::InformationScreen *>());
    // Looking the controller up by the first page's route name gives the very instance that page
    // owns, so the child page works on its parent's controller.
    EXPECT_EQ(groupEditFlowController<typename K::Controller>(K::add()), c);

    // The first pop removes the information page, the second removes the first page; settle runs
    // before the check because the deletion may be deferred.
    this->nav->pop();
    this->nav->pop();
    this->settle();
    EXPECT_FALSE(c) << "the controller ended with its page";
    // Only the home page is left.
    EXPECT_EQ(this->stack.count(), 1);
}

TYPED_TEST(GroupEditFlowRoutesTest, ALanguageRebuildKeepsTheFlowsControllerWithWhatWasEntered)
{
    using K = TypeParam;
    QPointer<typename K::Controller> c = this->ownedBy(this->nav->pushNamed(K::add()));
    ASSERT_TRUE(c);
    // Setting a name before the rebuild makes it visible if a new, empty controller took the old
    // one's place.
    c->name = QStringLiteral("typed before the switch");
    this->nav->pushNamed(K::addInformation());

    // rebuildAll rebuilds every page on the stack, the way a language switch does.
    this->nav->rebuildAll();
    this->settle();
    ASSERT_TRUE(c) << "the rebuilt page took the controller over";
    // topPage finds the rebuilt first page by its route name, and it must own the same controller.
    EXPECT_EQ(this->ownedBy(this->nav->topPage(K::add())), c);
    EXPECT_EQ(c->name, QStringLiteral("typed before the switch"));
    // The rebuild keeps the information step on top.
    EXPECT_TRUE(this->nav->currentPage()->template findChild<typename K::InformationScreen *>());
}

TYPED_TEST(GroupEditFlowRoutesTest, EachEditPushWorksOnItsOwnGroup)
{
    using K = TypeParam;
    // Picks the fixture helpers for the kind. G1 gets one entry and G2 none, so the row counts can
    // tell the two controllers apart.
    if constexpr (std::is_same_v<K, ChequeRoutes>) {
        this->addChequeGroup("G1", "first");
        this->addCheque("G1", "c1", 100, this->day(1));
        this->addChequeGroup("G2", "second");
    } else {
        this->addInvoiceGroup("G1", "first");
        this->addInvoice("G1", "i1", 100, this->day(1));
        this->addInvoiceGroup("G2", "second");
    }
    // Two edit pages are stacked, each expected to own its own controller.
    QPointer<typename K::Controller> one = this->ownedBy(this->pushEdit("G1"));
    QPointer<typename K::Controller> two = this->ownedBy(this->pushEdit("G2"));
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->name, QStringLiteral("first"));
    EXPECT_EQ(K::rows(*one), 1);
    EXPECT_EQ(two->name, QStringLiteral("second"));
    // G2 has no entries, so its edit controller shows zero rows, unlike the single row of a new
    // add flow.
    EXPECT_EQ(K::rows(*two), 0);

    // Popping the top edit page destroys only G2's controller.
    this->nav->pop();
    this->settle();
    EXPECT_FALSE(two);
    ASSERT_TRUE(one);
    // The information step pushed over the G1 page resolves to G1's controller.
    this->nav->pushNamed(K::editInformation());
    EXPECT_EQ(groupEditFlowController<typename K::Controller>(K::edit()), one)
        << "the information step works on the flow under it";
}

TYPED_TEST(GroupEditFlowRoutesTest, AChildRouteWithNoFlowUnderItShowsAnEmptyPage)
{
    using K = TypeParam;
    // The information route is pushed straight over home, with no add page beneath it.
    QWidget *page = this->nav->pushNamed(K::addInformation());
    ASSERT_TRUE(page);
    // The empty widget may be the page itself or a widget inside it.
    EXPECT_TRUE(qobject_cast<ListEmptyWidget *>(page) || page->findChild<ListEmptyWidget *>());
    EXPECT_FALSE(page->findChild<typename K::InformationScreen *>());
}
