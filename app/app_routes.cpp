// The route table of this application: the shell's own screens, and the routes each feature
// adds. It lives above every screen so that screens reach the routing machinery without the
// table reaching back into them.
#include "_core/routes/korvel_routes.h"

#include "_core/workspace_screens/workspace_switching_screen.h"
#include "adjustment_of_settlement/adjustment_of_settlement_screen.h"
#include "adjustment_of_settlement/select_cheque_group_screen.h"
#include "adjustment_of_settlement/select_factor_group_screen.h"
#include "_core/scaffold/desktop_title_bar.h"
#include "desktop_search/desktop_search_box.h"
#include "desktop_search/desktop_search_result_screen.h"
#include "cheque_group/add_or_edit/cheque_group_flow_routes.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "factor_group/factor_group_routes.h"
#include "home/home_screen.h"
#include "print/print_setting/print_main_setting_screen.h"
#include "print/template/template_controller.h"
#include "print/template/template_list_screen.h"
#include "print/webView/web_view_screen.h"
#include "settings/print/advanced_print_settings.h"
#include "settings/print/print_setting_controller.h"
#include "intro/intro_screen.h"
#include "notifications/notifications_screen.h"
#include "main_sequence.h"
#include "my_app.h"
#include "migration/migration_routes.h"
#include "settings/settings_routes.h"
#include "settings/team/team_routes.h"
#include "settings/developer_tools/developer_tools_screen.h"
#include "settings/media/media_list_screen.h"
#include "settings/sync/sync_screen.h"
#include "splash/splash_screen.h"

namespace korvel {

namespace {

// The shell's own screens; the feature screens join the table through addRoute.
void addShellRoutes(RouteTable &t)
{
    // Each of these four shell screens has no parent route (empty second argument), and its
    // factory builds a new screen without reading the route state.
    t.addRoute(RouteNames::splash, {}, [](const RouteState &) { return new SplashScreen(); });
    t.addRoute(RouteNames::workspaceSwitching, {}, [](const RouteState &) { return new WorkspaceSwitchingScreen(); });
    t.addRoute(RouteNames::intro, {}, [](const RouteState &) { return new IntroScreen(); });
    t.addRoute(RouteNames::home, {}, [](const RouteState &) { return new HomeScreen(); });
    // The cheque-group flow registers through a function given the table; the two registerPage
    // calls below are given no table.
    registerChequeGroupFlowRoutes(t);
    ChequeGroupListScreen::registerPage();
    AdjustmentOfSettlementScreen::registerPage();
    // Both group pickers sit under home, and their pages come from each screen's buildPage rather
    // than from a constructor.
    t.addRoute(QStringLiteral("/selectChequeGroupScreen"), RouteNames::home,
               [](const RouteState &) { return SelectChequeGroupScreen::buildPage(); });
    t.addRoute(QStringLiteral("/selectFactorGroupScreen"), RouteNames::home,
               [](const RouteState &) { return SelectFactorGroupScreen::buildPage(); });
    // Not a route: gives the title bar a factory that builds a DesktopSearchBox bound to the given
    // search value, under the given parent.
    DesktopTitleBar::setSearchBoxFactory([](QWidget *parent, RxValue<QString> *searchController) -> QWidget * {
        return new DesktopSearchBox(searchController, parent);
    });
    // The result page gets the ":searchText" path segment, e.g. "/desktopSearchResult/abc" hands
    // it "abc".
    t.addRoute(QStringLiteral("/desktopSearchResult/:searchText"), {}, [](const RouteState &state) {
        return DesktopSearchResultScreen::buildPage(state.pathParameter(QStringLiteral("searchText")));
    });
    addFactorGroupRoutes(t);
    addSettingsRoutes(t);
    addTeamRoutes(t);
    // Notifications hangs under home; developer tools, media list and sync hang under "/settings".
    t.addRoute(QStringLiteral("/notifications"), RouteNames::home, [](const RouteState &) { return NotificationsScreen::buildPage(); });
    t.addRoute(QStringLiteral("/developerPage"), QStringLiteral("/settings"), [](const RouteState &) { return DeveloperToolsScreen::buildPage(); });
    t.addRoute(QStringLiteral("/mediaList"), QStringLiteral("/settings"), [](const RouteState &) { return MediaListScreen::buildPage(); });
    t.addRoute(QStringLiteral("/sync"), QStringLiteral("/settings"), [](const RouteState &) { return SyncScreen::buildPage(); });
    addMigrationRoutes(t);
    // Hands the migration routes two hooks into the start-up sequence: one reruns
    // MainSequence::initParameters, the other returns its root view.
    installMigrationHostHooks([] { MainSequence::initParameters(); }, []() -> QWidget * { return MainSequence::rootView(); });
    // Printing: template list, print settings, preview.
    t.addRoute(QStringLiteral("/templateList/:templateCategory"), RouteNames::home, [](const RouteState &state) {
        // The template list reads its category from the path and its print data from the route's
        // extra, as a TemplateDataModel.
        return new TemplateListScreen(state.pathParameter(QStringLiteral("templateCategory")),
                                      state.extra.value<TemplateDataModel>());
    });
    // The print main settings and its preview both take the TemplateController handed along with
    // the route; the preview sits under "/printMainSetting".
    t.addRoute(QStringLiteral("/printMainSetting"), RouteNames::home, [](const RouteState &state) {
        return new PrintMainSettingScreen(state.handedController<TemplateController>());
    });
    t.addRoute(QStringLiteral("/webView"), QStringLiteral("/printMainSetting"), [](const RouteState &state) {
        return new WebViewScreen(state.handedController<TemplateController>());
    });
    // The advanced print settings belong to the settings branch, whichever page opens them.
    t.addRoute(QStringLiteral("/advancedPrintSettings"), QStringLiteral("/settings"), [](const RouteState &) { return new AdvancedPrintSettings(); });
    // This route and all the print-setting routes after it take the PrintSettingController handed
    // with the route.
    t.addRoute(QStringLiteral("/printFontSetting"), QStringLiteral("/advancedPrintSettings"),
               [](const RouteState &state) {
        return new PrintFontSettingsScreen(state.handedController<PrintSettingController>());
    });
    // The profile page reads both its id and its title from the path, e.g.
    // "/printProfileSetting/7/Shop" gives "7" and "Shop".
    t.addRoute(QStringLiteral("/printProfileSetting/:printProfileId/:printProfileTitle"), QStringLiteral("/advancedPrintSettings"),
               [](const RouteState &state) {
                   return new PrintProfileSettings(state.pathParameter(QStringLiteral("printProfileId")),
                                                   state.pathParameter(QStringLiteral("printProfileTitle")),
                                                   state.handedController<PrintSettingController>());
               });
    // The payment, logo, stamp and signature pages all hang under the profile page and read the
    // printProfileId parameter along with the handed controller.
    t.addRoute(QStringLiteral("/printPaymentSetting"), QStringLiteral("/printProfileSetting"), [](const RouteState &state) {
        return new PrintPaymentSettingsScreen(state.pathParameter(QStringLiteral("printProfileId")),
                                    state.handedController<PrintSettingController>());
    });
    t.addRoute(QStringLiteral("/printLogo"), QStringLiteral("/printProfileSetting"), [](const RouteState &state) {
        return new PrintLogoScreen(state.pathParameter(QStringLiteral("printProfileId")),
                                    state.handedController<PrintSettingController>());
    });
    t.addRoute(QStringLiteral("/printStamp"), QStringLiteral("/printProfileSetting"), [](const RouteState &state) {
        return new PrintStampScreen(state.pathParameter(QStringLiteral("printProfileId")),
                                    state.handedController<PrintSettingController>());
    });
    t.addRoute(QStringLiteral("/printSignature"), QStringLiteral("/printProfileSetting"), [](const RouteState &state) {
        return new PrintSignatureScreen(state.pathParameter(QStringLiteral("printProfileId")),
                                    state.handedController<PrintSettingController>());
    });
}

} // namespace

// The table is built once, on the first call, by a function-local static whose initialisation C++
// runs only once, even when first calls overlap. The table is never deleted, so the reference
// stays valid until the program ends.
RouteTable &RouteTable::router()
{
    static RouteTable *table = [] {
        auto *t = new RouteTable();
        // Every route is added before the table is first returned, so no caller of router() sees
        // it half filled.
        addShellRoutes(*t);
        return t;
    }();
    return *table;
}

} // namespace korvel
