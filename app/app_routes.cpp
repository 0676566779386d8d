// The route table of this application: the shell's own screens, and the routes each feature
// adds. It lives above every screen so that screens reach the routing machinery without the
// table reaching back into them.
#include "_core/routes/korvel_routes.h"

#include "_core/workspace_screens/workspace_switching_screen.h"
#include "home/home_screen.h"
#include "intro/intro_screen.h"
#include "settings/settings_routes.h"
#include "splash/splash_screen.h"

namespace korvel {

namespace {

// The shell's own screens; the feature screens join the table through addRoute.
void addShellRoutes(RouteTable &t)
{
    t.addRoute(RouteNames::splash, {}, [](const RouteState &) { return new SplashScreen(); });
    t.addRoute(RouteNames::workspaceSwitching, {}, [](const RouteState &) { return new WorkspaceSwitchingScreen(); });
    t.addRoute(RouteNames::intro, {}, [](const RouteState &) { return new IntroScreen(); });
    t.addRoute(RouteNames::home, {}, [](const RouteState &) { return new HomeScreen(); });
    addSettingsRoutes(t);
}

} // namespace

RouteTable &RouteTable::router()
{
    static RouteTable *table = [] {
        auto *t = new RouteTable();
        addShellRoutes(*t);
        return t;
    }();
    return *table;
}

} // namespace korvel
