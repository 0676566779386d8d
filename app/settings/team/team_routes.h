#pragma once
// The account and team pages: the sign-in page, the member list and its three child pages.
namespace korvel {

class RouteTable;

namespace team_routes {
inline constexpr const char *signIn = "/signIn";
inline constexpr const char *teamMembers = "/teamMembers";
inline constexpr const char *memberProfile = "/memberProfile";
inline constexpr const char *memberPermissions = "/memberPermissions";
inline constexpr const char *addMember = "/addMember";
} // namespace team_routes

void addTeamRoutes(RouteTable &table);

} // namespace korvel
