#pragma once
// The routes of the one-time migration of the older app's data.
namespace korvel {

class RouteTable;

void addMigrationRoutes(RouteTable &t);

} // namespace korvel
