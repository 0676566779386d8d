// Signing in as a user would against the account backend in memory: the SMS code, the exchange
// for the account token, the team workspace it lands in, a restart without network, the member
// operations under the role table, permissions the guard follows, the device limit, a token the
// backend no longer accepts, and signing out back to the personal workspace.
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "account/permission_manager.h"
#include "account/preferences_payment_store.h"
#include "account/secret_store.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "preferences/shared_preferences_store.h"
#include "hollbex_payment/team_repo.h"
#include "core/hollbex_payment/account_fixture.h"
#include "workspace/workspace_services.h"

using namespace korvel;
using test::await;
using Json = nlohmann::ordered_json;

using test::adminMobile;
using test::memberMobile;
using test::ownerMobile;
using AccountFlowTest = test::AccountFixture;

TEST_F(AccountFlowTest, SigningInLandsInTheTeamWorkspaceAndARestartWithoutNetworkStaysThere)
{
    EXPECT_FALSE(facade()->isSignedIn());
    EXPECT_EQ(workspaceTeam(), "");
    const QString personalId = WorkspaceManager::instance().current()->id;

    // The number as typed, Persian digits and all; the code as the SMS gave it.
    HollbexPaymentService &s = KorvelHollbexPayment::service();
    ASSERT_TRUE(await(s.generatePin(QStringLiteral("۰۹۱۲ ۱۱۱ ۱۱۱۱"))).isSuccess());
    EXPECT_EQ(backend.requestsTo("/payment-api/auth/pin/generate").back().json()["mobile"], ownerMobile.toStdString());
    const auto wrong = await(s.signInWithPin(ownerMobile, QStringLiteral("00000")));
    EXPECT_TRUE(wrong.isFailure());
    EXPECT_FALSE(facade()->isSignedIn());
    ASSERT_TRUE(await(s.generatePin(ownerMobile)).isSuccess());
    ASSERT_TRUE(await(s.signInWithPin(ownerMobile, QStringLiteral("۱۲۳۴۵"))).isSuccess());

    // The exchange registers this installation as a Linux desktop device.
    const Json exchange = backend.requestsTo("/payment-api/auth/desktop/sign-in").back().json();
    EXPECT_EQ(exchange["clientId"], s.store().clientId().toStdString());
    EXPECT_EQ(exchange["appSourceKey"], "linux64");
    EXPECT_TRUE(QString::fromStdString(exchange["deviceModel"].get<std::string>()).contains("Linux"));

    EXPECT_TRUE(facade()->isSignedIn());
    ASSERT_TRUE(facade()->currentMember());
    EXPECT_EQ(facade()->currentMember()->userId, ownerId);
    EXPECT_EQ(facade()->currentMember()->role, MemberRole::owner);
    EXPECT_EQ(facade()->teamMembers().size(), 3);
    EXPECT_EQ(workspaceTeam(), "t1");
    EXPECT_EQ(WorkspaceServices::serviceFactories().teamId(), "t1");
    EXPECT_FALSE(WorkspaceServices::serviceFactories().apiToken().isEmpty());
    EXPECT_EQ(facade()->authIdentity()->userId, ownerId);
    // The tokens are in the secret store, never in the preferences file.
    QFile prefs(SharedPreferencesStore::defaultFilePath());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    const QByteArray prefsText = prefs.readAll();
    EXPECT_FALSE(prefsText.contains(WorkspaceServices::serviceFactories().apiToken().toUtf8()));
    EXPECT_TRUE(prefsText.contains("hollbexPayment.session"));

    // Restart with the backend out of reach.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    pointAt(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    restart();
    EXPECT_TRUE(facade()->isSignedIn());
    EXPECT_EQ(workspaceTeam(), "t1");
    ASSERT_TRUE(facade()->currentMember());
    EXPECT_EQ(facade()->currentMember()->role, MemberRole::owner);
    EXPECT_FALSE(await(KorvelHollbexPayment::service().refreshAccount()));
    EXPECT_TRUE(facade()->isSignedIn()); // no network is no reason to sign out
    EXPECT_EQ(workspaceTeam(), "t1");

    // Back online: signing out returns to a personal workspace; the team's stays registered.
    pointAt(backend.baseUrl());
    restart();
    const QString teamWorkspace = WorkspaceManager::instance().current()->id;
    await(KorvelHollbexPayment::service().signOut());
    EXPECT_FALSE(facade()->isSignedIn());
    EXPECT_FALSE(facade()->currentMember());
    EXPECT_FALSE(facade()->authToken());
    EXPECT_TRUE(facade()->teamMembers().isEmpty());
    EXPECT_EQ(workspaceTeam(), "");
    EXPECT_NE(WorkspaceManager::instance().current()->id, teamWorkspace);
    EXPECT_TRUE(WorkspaceRepo().findById(teamWorkspace).has_value());
    EXPECT_TRUE(account.member(ownerId)->devices.isEmpty()); // the device's slot was freed
    EXPECT_FALSE(SecretStore::shared().value(PreferencesPaymentStore::prefix + "apiToken"));
    Q_UNUSED(personalId);
}

TEST_F(AccountFlowTest, MembersAreListedAddedAndEditedUnderTheRoleTable)
{
    signIn(adminMobile);
    EXPECT_EQ(facade()->currentMember()->role, MemberRole::admin);

    // An admin makes a member an admin, but never an admin a member, and nobody touches the owner.
    await(repo.updateMember(memberId, std::nullopt, std::nullopt, MemberRole::admin, std::nullopt));
    EXPECT_EQ(account.member(memberId)->role, "admin");
    try {
        await(repo.updateMember(memberId, std::nullopt, std::nullopt, MemberRole::member, std::nullopt));
        ADD_FAILURE() << "an admin lowered an admin";
    } catch (const TeamRepoException &e) {
        EXPECT_FALSE(e.alreadySurfaced()); // updates are silent: the screen shows the message
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(account.member(memberId)->role, "admin");
    EXPECT_THROW(await(repo.updateMember(ownerId, std::nullopt, std::nullopt, std::nullopt, MemberStatus::disable)), TeamRepoException);
    EXPECT_EQ(account.member(ownerId)->status, "active");

    // Adding: the body carries only what was given.
    await(repo.addMember(2, std::nullopt, QStringLiteral("New One"), QStringLiteral("989124444444")));
    const Json add = backend.requestsTo("/payment-api/license/member/add").back().json();
    EXPECT_EQ(add.dump().find("email"), std::string::npos);
    EXPECT_EQ(add["deviceLimit"], 2);
    EXPECT_TRUE(await(repo.refreshMembers()));
    ASSERT_EQ(facade()->teamMembers().size(), 4);
    EXPECT_EQ(facade()->teamMembers().last().status, MemberStatus::invited);
    EXPECT_EQ(repo.findMember(ownerId)->fullname, "Owner");

    // The owner may change the admin's status; nobody changes the owner's.
    await(KorvelHollbexPayment::service().signOut());
    signIn(ownerMobile);
    await(repo.updateMember(adminId, std::nullopt, std::nullopt, std::nullopt, MemberStatus::disable));
    EXPECT_EQ(account.member(adminId)->status, "disable");
    EXPECT_THROW(await(repo.updateMember(ownerId, std::nullopt, std::nullopt, std::nullopt, MemberStatus::disable)), TeamRepoException);
    EXPECT_THROW(await(repo.updateMember(ownerId, std::nullopt, std::nullopt, MemberRole::admin, std::nullopt)), TeamRepoException);
    // A failed request shown as a toast says so, so the screen does not repeat it.
    try {
        await(repo.getMember(QStringLiteral("nobody")));
        ADD_FAILURE();
    } catch (const TeamRepoException &e) {
        EXPECT_TRUE(e.alreadySurfaced());
        EXPECT_EQ(toasts.last(), e.message());
    }
}

TEST_F(AccountFlowTest, TheGuardFollowsPermissionsAtTheNextCheckAndFailsClosedWithoutAMember)
{
    const QString key = QString::fromLatin1(permission_keys::editCheckGroup);
    signIn(ownerMobile);
    EXPECT_TRUE(PermissionManager::can(key));

    // The owner takes the right away from the member: the whole map is sent.
    Json map = Json::object();
    for (const auto &e : await(repo.getPermissions(memberId)))
        map[e.key.toStdString()] = e.value;
    map[key.toStdString()] = false;
    const Json stored = await(repo.updatePermissions(memberId, map));
    EXPECT_EQ(stored[key.toStdString()], false);
    EXPECT_EQ(backend.requestsTo("/payment-api/license/member/permissions/update").back().json()["permissions"].size(),
              test::FakeAccount::permissionCatalogue().size());

    await(KorvelHollbexPayment::service().signOut());
    signIn(memberMobile);
    EXPECT_EQ(workspaceTeam(), "t1");
    EXPECT_FALSE(PermissionManager::can(key));
    EXPECT_TRUE(PermissionManager::can(QString::fromLatin1(permission_keys::addCheckGroup)));

    // Granted again on the server: the next refresh and the next check follow.
    account.member(memberId)->permissions[key.toStdString()] = true;
    EXPECT_TRUE(await(KorvelHollbexPayment::service().refreshAccount()));
    EXPECT_TRUE(PermissionManager::can(key));

    // A team workspace with no member known refuses.
    PermissionManager::setCurrentMemberSource({});
    EXPECT_FALSE(PermissionManager::can(key));
}

TEST_F(AccountFlowTest, TheDeviceLimitAndARefusedTokenEndTheSessionQuietly)
{
    // The member's one slot is taken by another installation.
    account.member(memberId)->devices.append(test::FakeAccount::Device{QStringLiteral("other-pc"), QStringLiteral("PC")});
    HollbexPaymentService &s = KorvelHollbexPayment::service();
    ASSERT_TRUE(await(s.generatePin(memberMobile)).isSuccess());
    const auto refused = await(s.signInWithPin(memberMobile, test::FakeAccount::smsCode));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().apiStatus, test::FakeAccount::deviceLimitReached);
    EXPECT_TRUE(refused.failure().alreadySurfaced);
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_FALSE(facade()->isSignedIn());
    EXPECT_EQ(workspaceTeam(), "");

    // Signed in elsewhere; then the backend stops accepting the token: signed out, no toast.
    signIn(ownerMobile);
    EXPECT_EQ(workspaceTeam(), "t1");
    toasts.clear();
    account.refuseAllTokens();
    EXPECT_FALSE(await(s.refreshAccount()));
    EXPECT_FALSE(facade()->isSignedIn());
    EXPECT_FALSE(facade()->currentMember());
    EXPECT_EQ(workspaceTeam(), "");
    EXPECT_TRUE(toasts.isEmpty());

    // A member operation without an account makes no request.
    const auto before = backend.requests().size();
    EXPECT_FALSE(await(s.refreshTeamMembers()));
    EXPECT_TRUE(await(s.listMembers()).isFailure());
    EXPECT_EQ(backend.requests().size(), before);
}

TEST_F(AccountFlowTest, AMigratedAccountMountsTheTeamItsDataWentToAtOnce)
{
    // The refresh that follows cannot reach the server: the migrated team stays mounted.
    backend.failWithHttpStatus(QStringLiteral("/payment-api/auth/desktop/refresh"), 503, "Service Unavailable");
    auto store = await(PreferencesPaymentStore::create());
    store->_setString(QStringLiteral("apiToken"), QStringLiteral("migrated-api"));
    store->_setString(QStringLiteral("authToken"), QStringLiteral("migrated-auth"));
    EXPECT_EQ(workspaceTeam(), QString());

    await(KorvelHollbexPayment::adoptMigratedAccount(QStringLiteral("t1")));
    EXPECT_EQ(workspaceTeam(), QStringLiteral("t1"));
    EXPECT_EQ(facade()->authToken(), QStringLiteral("migrated-auth"));
    EXPECT_EQ(facade()->apiToken(), QStringLiteral("migrated-api"));
}
