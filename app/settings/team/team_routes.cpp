/*
 * Registers the account and team pages in the route table and connects the side bar's account
 * entry to the sign-in state. The three child pages name the member list as their parent route.
 * The profile and permissions pages read the memberId query parameter, and the add-member page
 * takes the controller handed along with the navigation.
 */
#include "settings/team/team_routes.h"

#include "_core/routes/korvel_routes.h"
#include "_core/scaffold/desktop_side_bar.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "settings/team/account_ui.h"
#include "settings/team/add_member_screen.h"
#include "settings/team/member_permissions_screen.h"
#include "settings/team/member_profile_screen.h"
#include "settings/team/sign_in_screen.h"
#include "settings/team/team_members_screen.h"
#include "settings/team/team_members_vm.h"

namespace korvel {

void addTeamRoutes(RouteTable &t)
{
    using namespace team_routes;
    // The side bar's sign-in entry signs out once someone is signed in.
    DesktopSideBar::setAccountEntryHooks(
        {[] { return KorvelHollbexPayment::isStarted() && KorvelHollbexPayment::instance()->isSignedIn(); },
         [](QWidget *context) { confirmSignOut(context); }});
    t.addRoute(QString::fromLatin1(signIn), {}, [](const RouteState &) { return SignInScreen::buildPage(); });
    t.addRoute(QString::fromLatin1(teamMembers), {}, [](const RouteState &) { return TeamMembersScreen::buildPage(); });
    t.addRoute(QString::fromLatin1(memberProfile), QString::fromLatin1(teamMembers), [](const RouteState &state) {
        // The profile page gets memberId as an optional. The permissions page below gets an empty
        // string when it is missing.
        return MemberProfileScreen::buildPage(state.queryParameter(QStringLiteral("memberId")));
    });
    t.addRoute(QString::fromLatin1(memberPermissions), QString::fromLatin1(teamMembers), [](const RouteState &state) {
        return MemberPermissionsScreen::buildPage(state.queryParameter(QStringLiteral("memberId")).value_or(QString()));
    });
    t.addRoute(QString::fromLatin1(addMember), QString::fromLatin1(teamMembers), [](const RouteState &state) {
        // The form is given the TeamMembersVm handed along with the navigation instead of building
        // its own.
        return AddMemberScreen::buildPage(state.handedController<TeamMembersVm>());
    });
}

} // namespace korvel
