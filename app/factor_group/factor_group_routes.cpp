/*
 * Registers the invoice group screens. Home page 1 builds the group list. A GroupEditFlow pairs
 * the add path and the edit path with the controller each one creates, uses the rows screen as the
 * first page and the information page as a child route, and registerGroupEditFlowRoutes enters it
 * all under the home route.
 */
#include "factor_group/factor_group_routes.h"

#include "_core/routes/group_edit_flow_routes.h"
#include "_core/routes/korvel_routes.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "factor_group/add_or_edit/factor_group_information_screen.h"
#include "factor_group/add_or_edit/factors_screen.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "home/home_screen.h"

namespace korvel {

namespace {

// The scaffold's back action is handed to the rows screen, so leaving through the scaffold goes
// through the screen's check for rows that would be lost.
QWidget *rowsPage(FactorBaseController *c)
{
    auto *screen = new FactorsScreen(c);
    AppScaffoldOptions o;
    o.limitBodyWidth = false; // the screen centres its own column
    o.onBack = [screen] { screen->onBackClicked(); };
    return new AppScaffold(screen, o);
}

// The controller comes in as a QPointer, which Qt clears once the controller object is destroyed.
QWidget *informationPage(QPointer<FactorBaseController> c)
{
    AppScaffoldOptions o;
    o.limitBodyWidth = false;
    return new AppScaffold(new FactorGroupInformationScreen(c), o);
}

} // namespace

void addFactorGroupRoutes(RouteTable &t)
{
    HomeScreen::setPageBuilder(1, [] { return new FactorGroupListScreen(); });
    GroupEditFlow<FactorBaseController> flow;
    flow.add = {QStringLiteral("/addFactor"), [](const RouteState &) -> FactorBaseController * { return new AddFactorController(); },
                {{QStringLiteral("/addFactorInformation"), informationPage}}};
    // The edit controller is made for the id taken from the path and asked to load that group
    // before it is returned to the flow.
    flow.edit = {QStringLiteral("/editFactor/:factorGroupId"),
                 [](const RouteState &state) -> FactorBaseController * {
                     const QString id = state.pathParameter(QStringLiteral("factorGroupId"));
                     auto *c = new EditFactorController(id);
                     c->getFactorById(id);
                     return c;
                 },
                 {{QStringLiteral("/editFactorInformation"), informationPage}}};
    flow.firstPage = rowsPage;
    flow.noFlowPage = [] { return new ListEmptyWidget(QStringLiteral("receipt"), QString()); };
    registerGroupEditFlowRoutes(t, RouteNames::home, flow);
}

} // namespace korvel
