#include "cheque_group/add_or_edit/cheque_group_flow_routes.h"

#include "_core/routes/controller_registry.h"
#include "_core/routes/korvel_routes.h"
#include "_core/scaffold/app_scaffold.h"
#include "_core/routes/controller_disposer.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/add_or_edit/cheque_group_information_screen.h"
#include "cheque_group/add_or_edit/cheques_screen.h"
#include "cheque_group/add_or_edit/mosalsal_screen.h"

namespace korvel {

namespace {

QWidget *chequesPage(std::function<std::unique_ptr<ChequeBaseController>()> factory)
{
    ControllerRegistry &r = ControllerRegistry::instance();
    // Registered once per flow: a rebuilt page (a language change) finds the rows it had.
    r.lazyPut<ChequeBaseController>(std::move(factory));
    ChequeBaseController *c = r.find<ChequeBaseController>();
    auto *screen = new ChequesScreen(c);
    AppScaffoldOptions o;
    o.limitBodyWidth = false;
    o.handleEscape = false; // the screen binds its own "escape" hot key
    o.onBack = [screen] { screen->onBack(); };
    return new AppScaffold(new ControllerDisposer<ChequeBaseController>(screen), o);
}

QWidget *childPage(QWidget *body)
{
    AppScaffoldOptions o;
    return new AppScaffold(body, o);
}

} // namespace

ChequeBaseController *chequeFlowController() { return ControllerRegistry::instance().find<ChequeBaseController>(); }

void registerChequeGroupFlowRoutes(RouteTable &t)
{
    const QString home = RouteNames::home;
    t.addRoute(QStringLiteral("/addCheques"), home, [](const RouteState &) {
        return chequesPage([] {
            auto c = std::make_unique<AddChequeController>();
            c->onInit();
            return c;
        });
    });
    t.addRoute(QStringLiteral("/mosalsalFromAdd"), QStringLiteral("/addCheques"), [](const RouteState &) -> QWidget * {
        ChequeBaseController *c = chequeFlowController();
        return c ? childPage(new MosalsalScreen(c)) : nullptr;
    });
    t.addRoute(QStringLiteral("/addChequeGroup"), QStringLiteral("/addCheques"), [](const RouteState &) -> QWidget * {
        ChequeBaseController *c = chequeFlowController();
        return c ? childPage(new ChequeGroupInformationScreen(c)) : nullptr;
    });
    t.addRoute(QStringLiteral("/editCheques/:chequeGroupId"), home, [](const RouteState &state) {
        const QString id = state.pathParameters.value(QStringLiteral("chequeGroupId"));
        return chequesPage([id] {
            auto c = std::make_unique<EditChequeController>(id);
            c->onInit();
            return c;
        });
    });
    t.addRoute(QStringLiteral("/mosalsalFromEdit"), QStringLiteral("/editCheques"), [](const RouteState &) -> QWidget * {
        ChequeBaseController *c = chequeFlowController();
        return c ? childPage(new MosalsalScreen(c)) : nullptr;
    });
    t.addRoute(QStringLiteral("/editChequeGroup"), QStringLiteral("/editCheques"), [](const RouteState &) -> QWidget * {
        ChequeBaseController *c = chequeFlowController();
        return c ? childPage(new ChequeGroupInformationScreen(c)) : nullptr;
    });
}

} // namespace korvel
