#pragma once
// The routes of the add/edit flow of a cheque group, all under "/home": the cheques screen
// ("/addCheques", "/editCheques/:chequeGroupId") owns the flow's controller, and the series and
// information screens below it share that controller.
namespace korvel {

class RouteTable;

void registerChequeGroupFlowRoutes(RouteTable &table);

} // namespace korvel
