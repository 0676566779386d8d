#pragma once
#include <functional>

class QWidget;
// The routes of the one-time migration of the older app's data.
namespace korvel {

class RouteTable;

void addMigrationRoutes(RouteTable &t);
// What the migration needs of the running application: reloading the start-up parameters after
// old settings were applied, and the window to bring back after the browser sign-in.
void installMigrationHostHooks(std::function<void()> reloadStartupParameters, std::function<QWidget *()> rootView);

} // namespace korvel
