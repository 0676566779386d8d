#include "factor_group/factor_group_routes.h"

#include "_core/routes/controller_registry.h"
#include "_core/routes/korvel_routes.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "factor_group/add_or_edit/factor_group_information_screen.h"
#include "factor_group/add_or_edit/factors_screen.h"
#include "factor_group/list/factor_group_list_screen.h"
#include "home/home_screen.h"

namespace korvel {

namespace {

QWidget *rowsPage(FactorBaseController *c)
{
    auto *screen = new FactorsScreen(c);
    AppScaffoldOptions o;
    o.limitBodyWidth = false; // the screen centres its own column
    o.onBack = [screen] { screen->onBackClicked(); };
    return (new AppScaffold(screen, o))->disposing<FactorBaseController>();
}

QWidget *informationPage()
{
    auto *c = ControllerRegistry::instance().find<FactorBaseController>();
    if (!c)
        return new ListEmptyWidget(QStringLiteral("receipt"), QString());
    AppScaffoldOptions o;
    o.limitBodyWidth = false;
    return new AppScaffold(new FactorGroupInformationScreen(c), o);
}

} // namespace

void addFactorGroupRoutes(RouteTable &t)
{
    HomeScreen::setPageBuilder(1, [] { return new FactorGroupListScreen(); });
    t.addRoute(QStringLiteral("/addFactor"), RouteNames::home, [](const RouteState &) {
        auto &registry = ControllerRegistry::instance();
        registry.lazyPut<FactorBaseController>([] { return std::make_unique<AddFactorController>(); });
        return rowsPage(registry.find<FactorBaseController>());
    });
    t.addRoute(QStringLiteral("/editFactor/:factorGroupId"), RouteNames::home, [](const RouteState &state) {
        auto &registry = ControllerRegistry::instance();
        const QString id = state.pathParameter(QStringLiteral("factorGroupId"));
        // A flow over another group (or an add) left registered is not this edit's controller.
        auto *existing = qobject_cast<EditFactorController *>(registry.peek<FactorBaseController>());
        if (registry.isRegistered<FactorBaseController>() && (!existing || existing->factorGroupId() != id))
            registry.remove<FactorBaseController>();
        const bool created = registry.lazyPut<FactorBaseController>([id] { return std::make_unique<EditFactorController>(id); });
        auto *c = static_cast<EditFactorController *>(registry.find<FactorBaseController>());
        if (created)
            c->getFactorById(id);
        return rowsPage(c);
    });
    t.addRoute(QStringLiteral("/addFactorInformation"), QStringLiteral("/addFactor"),
               [](const RouteState &) { return informationPage(); });
    t.addRoute(QStringLiteral("/editFactorInformation"), QStringLiteral("/editFactor"),
               [](const RouteState &) { return informationPage(); });
}

} // namespace korvel
