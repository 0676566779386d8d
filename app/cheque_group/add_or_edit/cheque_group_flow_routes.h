#pragma once
// The routes of the add/edit flow of a cheque group, all under "/home": the cheques screen
// ("/addCheques", "/editCheques/:chequeGroupId") registers the flow's controller, and the series
// and information screens below it share that controller.
namespace korvel {

class RouteTable;
class ChequeBaseController;

void registerChequeGroupFlowRoutes(RouteTable &table);
// The controller the flow's route registered, or none.
ChequeBaseController *chequeFlowController();

} // namespace korvel
