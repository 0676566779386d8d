// The route table's names and locations, the page stack over it with its navigation log, and the
// controller registry the routes register their controllers in.
#include <QStackedWidget>
#include <QTest>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"

using namespace korvel;

namespace {

struct PathCase {
    const char *path;
    const char *name;
};

class RouteNameTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(RouteNameTest, NameIsThePathWithoutItsParameterSegments)
{
    // Every ":" segment is dropped from the name. A path without a leading slash keeps its form
    // unchanged.
    EXPECT_EQ(RouteTable::nameOfPath(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Paths, RouteNameTest,
                         ::testing::Values(PathCase{"/", "/"}, PathCase{"/home", "/home"},
                                           PathCase{"/templateList/:templateCategory", "/templateList"},
                                           PathCase{"/printProfileSetting/:printProfileId/:printProfileTitle",
                                                    "/printProfileSetting"},
                                           PathCase{"/desktopSearchResult/:searchText", "/desktopSearchResult"},
                                           PathCase{"oldAppDataMigrationMethod", "oldAppDataMigrationMethod"}));

TEST(RouteLocationTest, ChildLocationsJoinTheirSegmentsWithSingleSlashes)
{
    // A slash is added when the child lacks one; an empty parent joined with "/" gives just "/".
    EXPECT_EQ(RouteTable::joinLocation("/home/addCheques", "/mosalsalFromAdd"), "/home/addCheques/mosalsalFromAdd");
    EXPECT_EQ(RouteTable::joinLocation("/home/oldAppDataMigration", "oldAppDataMigrationMethod"),
              "/home/oldAppDataMigration/oldAppDataMigrationMethod");
    EXPECT_EQ(RouteTable::joinLocation("", "/"), "/");
}

// Stores the chequeGroupId path parameter and the memberId query parameter as properties.
// "<absent>" marks a missing query parameter.
QWidget *plainPage(const RouteState &state)
{
    auto *w = new QWidget();
    w->setProperty("chequeGroupId", state.pathParameter("chequeGroupId"));
    w->setProperty("memberId", state.queryParameter("memberId").value_or("<absent>"));
    return w;
}

// A small tree shaped like the application's: home with a parameterised branch.
RouteTable sampleTable()
{
    // A false from addRoute fails the calling test without stopping it.
    RouteTable t;
    EXPECT_TRUE(t.addRoute("/", {}, plainPage));
    EXPECT_TRUE(t.addRoute("/home", {}, plainPage));
    EXPECT_TRUE(t.addRoute("/addCheques", "/home", plainPage));
    EXPECT_TRUE(t.addRoute("/editCheques/:chequeGroupId", "/home", plainPage));
    EXPECT_TRUE(t.addRoute("/mosalsalFromEdit", "/editCheques", plainPage));
    EXPECT_TRUE(t.addRoute("/memberProfile", "/home", plainPage));
    return t;
}

TEST(RouteTableTest, NamesAreUniqueAndParentsMustExist)
{
    RouteTable t = sampleTable();
    // A name is rejected once it exists, even with a different parameter, and an unknown parent is
    // rejected too. The six routes added first remain.
    EXPECT_FALSE(t.addRoute("/addCheques", "/home", plainPage)) << "a second route of the same name";
    EXPECT_FALSE(t.addRoute("/editCheques/:other", "/home", plainPage)) << "same name, other parameter";
    EXPECT_FALSE(t.addRoute("/orphan", "/nowhere", plainPage));
    EXPECT_EQ(t.names().size(), 6);
    // The pattern runs through every ancestor. "/home", then "/editCheques/:chequeGroupId", then
    // "/mosalsalFromEdit" joins to the value checked here. ancestors lists the parents from the
    // top down without the route itself.
    EXPECT_EQ(t.find("/mosalsalFromEdit")->pattern, "/home/editCheques/:chequeGroupId/mosalsalFromEdit");
    EXPECT_EQ(t.ancestors("/mosalsalFromEdit"), QStringList({"/home", "/editCheques"}));
}

TEST(RouteTableTest, LocationsNeedTheirPathParametersAndMatchBack)
{
    RouteTable t = sampleTable();
    // A location needs every path parameter its pattern declares, and an unknown name gives none.
    EXPECT_FALSE(t.locationFor("/editCheques").has_value()) << "the group id is required";
    EXPECT_FALSE(t.locationFor("/unknown").has_value());
    // "a b/c" holds a slash and a blank. Matching the location back must return it intact, so the
    // value is encoded inside the location.
    const auto location = t.locationFor("/mosalsalFromEdit", {{"chequeGroupId", "a b/c"}});
    ASSERT_TRUE(location);
    const auto state = t.match(*location);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->name, "/mosalsalFromEdit");
    EXPECT_EQ(state->pathParameter("chequeGroupId"), "a b/c") << "a parameter keeps its slash and blank";

    // A query value containing '&' also round-trips through the location.
    const auto withQuery = t.match(*t.locationFor("/memberProfile", {}, {{"memberId", "7&x"}}));
    ASSERT_TRUE(withQuery);
    EXPECT_EQ(withQuery->queryParameter("memberId"), QString("7&x"));
    EXPECT_FALSE(t.match("/home/nothing").has_value());
}

TEST(RouteTableTest, TheApplicationTableHoldsTheShellScreensOnce)
{
    // The application's own table holds each shell route exactly once, repeats no name, and gives
    // home no parent.
    const RouteTable &router = RouteTable::router();
    const QStringList names = router.names();
    for (const QString &name : {RouteNames::splash, RouteNames::workspaceSwitching, RouteNames::intro, RouteNames::home})
        EXPECT_EQ(names.count(name), 1) << name.toStdString();
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    EXPECT_EQ(router.find(RouteNames::home)->parent, QString());
}

struct LogLine {
    QString message, arg, value;
};

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.setObserver(CustomRouteObserver([this](const QString &m, const QString &a, const QString &v) {
            log.push_back({m, a, v});
        }));
    }
    RouteTable table = sampleTable();
    QStackedWidget stack;
    // Declared after table and stack, so it is built after them and destroyed before them.
    AppNavigator nav{&stack, table};
    std::vector<LogLine> log;
};

TEST_F(NavigatorTest, PushesAndPopsAreLoggedWithTheRouteBelow)
{
    ASSERT_TRUE(nav.pushNamed("/home"));
    ASSERT_TRUE(nav.pushNamed("/addCheques"));
    EXPECT_EQ(nav.currentLocation(), "/home/addCheques");
    EXPECT_EQ(stack.currentWidget(), nav.currentPage());
    ASSERT_TRUE(nav.pop());
    // Two pushes and one pop give three log entries.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, "push /home");
    EXPECT_EQ(log[0].value, "none") << "the first page has nothing below it";
    EXPECT_EQ(log[1].message, "push /addCheques");
    EXPECT_EQ(log[1].arg, "from");
    EXPECT_EQ(log[1].value, "/home");
    EXPECT_EQ(log[2].message, "pop /addCheques");
    EXPECT_EQ(log[2].arg, "to");
    EXPECT_EQ(log[2].value, "/home");
    EXPECT_EQ(CustomRouteObserver::popupDescription(), "popup (dialog / sheet)");
}

TEST_F(NavigatorTest, APopHandsItsResultToThePusherAndTheLastPageStays)
{
    nav.pushNamed("/home");
    QVariant received;
    bool called = false;
    // The fifth argument is called with the value passed to the pop that removes this page.
    nav.pushNamed("/editCheques", {{"chequeGroupId", "g1"}}, {}, {}, [&](const QVariant &r) {
        called = true;
        received = r;
    });
    EXPECT_TRUE(nav.pop(QString("g1")));
    EXPECT_TRUE(called);
    EXPECT_EQ(received.toString(), "g1");
    // Only home is left, so canPop is false, pop refuses and the depth stays 1.
    EXPECT_FALSE(nav.canPop());
    EXPECT_FALSE(nav.pop()) << "home is never popped away";
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorTest, AChildPushedFromAParameterisedPageInheritsItsParameters)
{
    nav.pushNamed("/home");
    nav.pushNamed("/editCheques", {{"chequeGroupId", "g7"}});
    // Pushed without parameters, the child takes "g7" from the parameterised page below it.
    QWidget *child = nav.pushNamed("/mosalsalFromEdit");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->property("chequeGroupId").toString(), "g7");
    EXPECT_EQ(nav.currentLocation(), "/home/editCheques/g7/mosalsalFromEdit");
    // An unknown name pushes nothing and returns nullptr.
    EXPECT_EQ(nav.pushNamed("/nowhere"), nullptr);
}

TEST_F(NavigatorTest, QueryParametersReachTheScreenOrStayAbsent)
{
    nav.pushNamed("/home");
    EXPECT_EQ(nav.pushNamed("/memberProfile")->property("memberId").toString(), "<absent>");
    EXPECT_EQ(nav.pushNamed("/memberProfile", {}, {{"memberId", "5"}})->property("memberId").toString(), "5");
}

TEST_F(NavigatorTest, PopUntilAndGoRebuildTheStack)
{
    nav.pushNamed("/home");
    nav.pushNamed("/editCheques", {{"chequeGroupId", "g"}});
    nav.pushNamed("/mosalsalFromEdit");
    // Removes the pages above home.
    nav.popUntil("/home");
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.currentName(), "/home");

    // goNamed rebuilds the stack through the route's ancestors, so the stack becomes home,
    // editCheques and mosalsalFromEdit with the id "z".
    nav.goNamed("/mosalsalFromEdit", {{"chequeGroupId", "z"}});
    QStringList names;
    for (const RouteState &s : nav.states())
        names << s.name;
    EXPECT_EQ(names, QStringList({"/home", "/editCheques", "/mosalsalFromEdit"}));
    // Going to "/" replaces the whole stack with one page.
    nav.goNamed("/");
    EXPECT_EQ(nav.depth(), 1);
    // Old pages are removed with deferred deletion, so the posted deletes are run before the stack
    // is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stack.count(), 1) << "the pages of the old stack are gone";
}

TEST_F(NavigatorTest, ReplaceSwapsTheTopPageWithoutDeliveringAResult)
{
    bool called = false;
    // The callback of the replaced page must not run, because a replace delivers no result.
    nav.pushNamed("/", {}, {}, {}, [&](const QVariant &) { called = true; });
    nav.replaceNamed("/home");
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.currentName(), "/home");
    EXPECT_FALSE(called);
}

} // namespace
