#pragma once
// The routes of the settings screens, the lock screens and the operation-log viewer.
namespace korvel {

class RouteTable;

void addSettingsRoutes(RouteTable &table);

} // namespace korvel
