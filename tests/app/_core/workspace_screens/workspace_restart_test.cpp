// The user interface restart after another workspace was mounted: the switching page replaces
// every page, the screen controllers of the old workspace go, home opens fresh and the new
// workspace is offered to the sample-data seeding.
#include <QPointer>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "_core/routes/app_navigator.h"
#include "_core/routes/controller_registry.h"
#include "_core/workspace_screens/workspace_restart.h"
#include "_core/workspace_screens/workspace_switching_screen.h"
#include "core/workspace/workspace_test_support.h"

using namespace korvel;

namespace {

struct OldWorkspaceController {
    int rows = 4;
};

QWidget *blank(const RouteState &) { return new QWidget(); }

// A page that owns its controller, as the screens do.
QWidget *pageWithController(const RouteState &)
{
    auto *page = new QWidget();
    auto *controller = new QObject(page);
    controller->setObjectName(QStringLiteral("pageController"));
    return page;
}

TEST(WorkspaceRestartTest, SwitchingPageThenAFreshHomeWithoutTheOldControllers)
{
    RouteTable table;
    table.addRoute(RouteNames::home, {}, pageWithController);
    table.addRoute("/addCheques", RouteNames::home, blank);
    table.addRoute(RouteNames::workspaceSwitching, {}, [](const RouteState &) { return new WorkspaceSwitchingScreen(); });
    QStackedWidget stack;
    AppNavigator nav(&stack, table);
    AppNavigator::setRoot(&nav);
    nav.pushNamed(RouteNames::home);
    const QPointer<QWidget> oldHome = nav.currentPage();
    const QPointer<QObject> oldController = oldHome->findChild<QObject *>(QStringLiteral("pageController"));
    ASSERT_TRUE(oldController);
    nav.pushNamed("/addCheques");

    auto &registry = ControllerRegistry::instance();
    registry.lazyPut<OldWorkspaceController>([] { return std::make_unique<OldWorkspaceController>(); });
    ASSERT_TRUE(registry.find<OldWorkspaceController>());

    QStringList seen;
    std::optional<QString> seededId;
    QObject::connect(&nav, &AppNavigator::locationChanged, [&](const QString &l) { seen << l; });
    WorkspaceRestart::setSampleDataSeeder([&](std::optional<WorkspaceModel> w) -> QCoro::Task<void> {
        EXPECT_TRUE(WorkspaceRestart::isRestarting());
        EXPECT_FALSE(oldController) << "the old workspace's page controllers are gone before the new one is seeded";
        seededId = w ? std::optional<QString>(w->id) : std::nullopt;
        co_return;
    });

    WorkspaceModel next;
    next.id = QStringLiteral("team-1");
    test::await(WorkspaceRestart::restart(next));

    EXPECT_EQ(seen, QStringList({"/workspaceSwitching", "/home"}));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.currentName(), RouteNames::home);
    // Built anew: the old page is gone (its address may then be reused) or is another object.
    EXPECT_TRUE(oldHome.isNull() || nav.currentPage() != oldHome.data()) << "home is built anew";
    EXPECT_FALSE(registry.isRegistered<OldWorkspaceController>());
    EXPECT_EQ(seededId, QString("team-1"));
    EXPECT_FALSE(WorkspaceRestart::isRestarting());

    WorkspaceRestart::setSampleDataSeeder({});
    AppNavigator::setRoot(nullptr);
}

} // namespace
