// Each visit of a group list page owns its list controller: a new page starts afresh, a page
// going away takes its controller with it and leaves the newer page's controller in place, and
// the controller of the page on screen is what actions taken elsewhere reach.
#include "core/database/dao/group_fixture.h"

#include <QApplication>
#include <QPointer>

#include "_zv_shared/widgets/kit_assets.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "factor_group/factor_group_list_controller.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"

using namespace korvel;

namespace {

struct ChequePage {
    using Screen = ChequeGroupListScreen;
    template <typename T>
    static void add(T &t, const QString &id) { t.addChequeGroup(id, id); }
    static std::size_t shown(Screen *s) { return s->controller()->chequeGroups().size(); }
};

struct FactorPage {
    using Screen = FactorGroupListScreen;
    template <typename T>
    static void add(T &t, const QString &id) { t.addInvoiceGroup(id, id); }
    static std::size_t shown(Screen *s) { return s->controller()->factorGroups().size(); }
};

template <typename Page>
class GroupListPageOwnerTest : public test::GroupDaoTest {
public:
    using GroupDaoTest::addChequeGroup;
    using GroupDaoTest::addInvoiceGroup;

protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        S::load(QStringLiteral("en"));
    }
};

using Pages = ::testing::Types<ChequePage, FactorPage>;
TYPED_TEST_SUITE(GroupListPageOwnerTest, Pages);

} // namespace

TYPED_TEST(GroupListPageOwnerTest, EachVisitOwnsAFreshControllerThatGoesWithThePage)
{
    using P = TypeParam;
    using Screen = typename P::Screen;
    P::add(*this, "A");
    auto *first = new Screen();
    auto *controller = first->controller();
    const QPointer<QObject> firstController = controller;
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->parent(), first);
    EXPECT_EQ(Screen::shownController(), controller);
    EXPECT_EQ(P::shown(first), 1u) << "the page loads its list when it opens";
    controller->setSelected("A", true);

    // Another visit while the old page still waits for deletion: a controller of its own.
    P::add(*this, "B");
    auto *second = new Screen();
    EXPECT_NE(second->controller(), controller);
    EXPECT_EQ(Screen::shownController(), second->controller());
    EXPECT_EQ(P::shown(second), 2u);
    EXPECT_EQ(second->controller()->selectedCount(), 0) << "nothing carries over from the last visit";

    delete first;
    EXPECT_FALSE(firstController) << "the controller goes with its page";
    EXPECT_EQ(Screen::shownController(), second->controller()) << "the old page leaving does not take the new one's";
    delete second;
    QApplication::processEvents();
    EXPECT_FALSE(Screen::shownController());
}
