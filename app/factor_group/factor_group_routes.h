#pragma once
// The invoice group screens in the route table and on home page 1: "/addFactor" and
// "/editFactor/:factorGroupId" own the flow's controller and show the rows screen; their
// children "/addFactorInformation" and "/editFactorInformation" show the information step over
// the same controller.
namespace korvel {

class RouteTable;

void addFactorGroupRoutes(RouteTable &table);

} // namespace korvel
