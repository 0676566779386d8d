/*
 * Registers the cheque group's add and edit flows with the shared group-edit routing. Each flow
 * has an entry path whose factory creates and initialises its own controller: a new one for add,
 * and one for the group id from the path for edit. Each also has two child paths, series and
 * information, whose pages are built around that controller. The first page wraps the cheques
 * screen, and the no-flow page is an empty-list placeholder.
 */
#include "cheque_group/add_or_edit/cheque_group_flow_routes.h"

#include "_core/routes/group_edit_flow_routes.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/add_or_edit/cheque_group_information_screen.h"
#include "cheque_group/add_or_edit/cheques_screen.h"
#include "cheque_group/add_or_edit/mosalsal_screen.h"

namespace korvel {

namespace {

QWidget *chequesPage(ChequeBaseController *c)
{
    auto *screen = new ChequesScreen(c);
    AppScaffoldOptions o;
    o.limitBodyWidth = false;
    o.handleEscape = false; // the screen binds its own "escape" hot key
    // Back goes to the screen's own onBack rather than the scaffold's default.
    o.onBack = [screen] { screen->onBack(); };
    return new AppScaffold(screen, o);
}

QWidget *childPage(QWidget *body)
{
    AppScaffoldOptions o;
    return new AppScaffold(body, o);
}

// The child pages get the controller through a QPointer, which reads null once that controller is
// destroyed.
QWidget *mosalsalPage(QPointer<ChequeBaseController> c) { return childPage(new MosalsalScreen(c)); }
QWidget *informationPage(QPointer<ChequeBaseController> c) { return childPage(new ChequeGroupInformationScreen(c)); }

} // namespace

void registerChequeGroupFlowRoutes(RouteTable &t)
{
    GroupEditFlow<ChequeBaseController> flow;
    flow.add = {QStringLiteral("/addCheques"),
                [](const RouteState &) -> ChequeBaseController * {
                    auto *c = new AddChequeController();
                    // onInit runs before the controller is handed to the flow, in both the add and
                    // the edit factory.
                    c->onInit();
                    return c;
                },
                {{QStringLiteral("/mosalsalFromAdd"), mosalsalPage}, {QStringLiteral("/addChequeGroup"), informationPage}}};
    flow.edit = {QStringLiteral("/editCheques/:chequeGroupId"),
                 [](const RouteState &state) -> ChequeBaseController * {
                     auto *c = new EditChequeController(state.pathParameter(QStringLiteral("chequeGroupId")));
                     c->onInit();
                     return c;
                 },
                 {{QStringLiteral("/mosalsalFromEdit"), mosalsalPage}, {QStringLiteral("/editChequeGroup"), informationPage}}};
    flow.firstPage = chequesPage;
    flow.noFlowPage = [] { return new ListEmptyWidget(QStringLiteral("receipt"), QString()); };
    registerGroupEditFlowRoutes(t, RouteNames::home, flow);
}

} // namespace korvel
