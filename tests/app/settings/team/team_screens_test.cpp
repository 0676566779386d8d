// The team screens over the account backend in memory, driven as a user would: the member list
// with its filters and the role-dependent add action, the add-member form's checks and what it
// sends, the profile's editable rows per role, the device-limit sheet, the permissions editor,
// and the sign-in page from the mobile number to the team workspace.
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QTimeZone>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/desktop_side_bar.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "account/permission_manager.h"
#include "core/hollbex_payment/account_fixture.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/team/add_member_screen.h"
#include "settings/team/device_limit_sheet.h"
#include "settings/team/member_common.h"
#include "settings/team/member_permissions_screen.h"
#include "settings/team/member_permissions_vm.h"
#include "settings/team/member_profile_screen.h"
#include "settings/team/member_profile_vm.h"
#include "settings/team/sign_in_screen.h"
#include "settings/team/sign_in_vm.h"
#include "settings/team/team_members_screen.h"
#include "settings/team/team_members_vm.h"
#include "settings/team/team_routes.h"

using namespace korvel;
using Json = nlohmann::ordered_json;

namespace {

// Adds helpers for showing screens, finding widgets by object name, typing and changing the
// signed-in user to the account fixture.
class TeamScreensTest : public test::AccountFixture {
protected:
    template <typename W>
    std::unique_ptr<W> show(W *w)
    {
        // The raw pointer is owned from here on, so the screen is deleted when the returned
        // pointer goes out of scope or is reset.
        std::unique_ptr<W> owned(w);
        owned->resize(1000, 900);
        owned->show();
        QApplication::processEvents();
        return owned;
    }
    // Collects every descendant with that object name; callers use the count, or at(0) and
    // value(0), to find one.
    static QList<QWidget *> named(QWidget *root, const char *name) { return root->findChildren<QWidget *>(QString::fromLatin1(name)); }
    static bool wait(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 10000); }
    // Collects the non-empty texts of all AppText descendants so a test can check that a message
    // is shown anywhere on the screen.
    static QStringList texts(QWidget *root)
    {
        QStringList out;
        for (AppText *t : root->findChildren<AppText *>())
            if (!t->text().isEmpty())
                out << t->text();
        return out;
    }
    // Types text as key presses carrying the characters (Persian digits have no key code).
    static void typeText(QLineEdit *line, const QString &text)
    {
        for (const QChar c : text) {
            // The key code is Key_unknown and the character goes in the event's text, which is
            // what the line edit inserts.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &release);
        }
    }
    void switchTo(const QString &mobile)
    {
        // Signing out is awaited before the next signIn, so the new user never signs in over an
        // active session.
        test::await(KorvelHollbexPayment::service().signOut());
        signIn(mobile);
    }
};

} // namespace

TEST_F(TeamScreensTest, TheMemberListShowsTheTeamFiltersItAndOffersAddingToOwnersAndAdminsOnly)
{
    signIn(test::ownerMobile);
    // An invited fourth member next to the fixture's three is why the list waits for four tiles.
    account.addMember(QStringLiteral("989125555555"), QStringLiteral("member"), QStringLiteral("Invitee"), std::nullopt,
                      QStringLiteral("invited"));
    auto screen = show(new TeamMembersScreen);
    ASSERT_TRUE(wait([&] { return named(screen.get(), "memberTile").size() == 4; }));
    const auto tiles = named(screen.get(), "memberTile");
    // The viewer's own tile comes first and is marked as self.
    EXPECT_TRUE(tiles.at(0)->property("isSelf").toBool());
    EXPECT_EQ(tiles.at(0)->property("userId").toString(), ownerId);
    EXPECT_FALSE(tiles.at(1)->property("isSelf").toBool());
    EXPECT_TRUE(named(screen.get(), "appBarAddMember").at(0)->isVisible());
    // Three active and one invited are seated.
    EXPECT_EQ(named(screen.get(), "inviteHint").at(0)->property("hintText").toString(), S::current().teamMemberCount(4));
    EXPECT_EQ(named(screen.get(), "inviteHintAction").size(), 1);

    // A filter that matches nobody: the note, and the chips keep counting the whole list.
    TeamMembersVm *vm = screen->controller();
    vm->setFilter(MemberFilter::disabled);
    EXPECT_TRUE(named(screen.get(), "memberTile").isEmpty());
    EXPECT_TRUE(texts(screen.get()).contains(S::current().noMembersFound()));
    QList<int> counts;
    for (QWidget *chip : named(screen.get(), "filterChip"))
        counts << chip->property("chipCount").toInt();
    // The chips report 4, 3, 1 and 0 in order while no tile is shown, so their counts come from
    // the whole team, not from the filtered list.
    EXPECT_EQ(counts, (QList<int>{4, 3, 1, 0}));
    vm->setFilter(MemberFilter::invited);
    ASSERT_EQ(named(screen.get(), "memberTile").size(), 1);

    // A plain member sees the list but no way to add.
    screen.reset();
    switchTo(test::memberMobile);
    auto asMember = show(new TeamMembersScreen);
    ASSERT_TRUE(wait([&] { return named(asMember.get(), "memberTile").size() == 4; }));
    EXPECT_FALSE(named(asMember.get(), "appBarAddMember").at(0)->isVisible());
    EXPECT_TRUE(named(asMember.get(), "inviteHintAction").isEmpty());
}

TEST_F(TeamScreensTest, TheAddMemberFormChecksItsFieldsAndSendsTheNormalisedNumber)
{
    signIn(test::adminMobile);
    auto form = show(new AddMemberScreen);
    auto *contact = form->findChild<AppTextField *>(QStringLiteral("contactField"));
    auto *fullName = form->findChild<AppTextField *>(QStringLiteral("fullNameField"));
    auto *limit = form->findChild<AppTextField *>(QStringLiteral("deviceLimitField"));
    const S &s = S::current();

    // An empty form fails, and the contact field reports that a mobile or e-mail is required.
    EXPECT_FALSE(form->_validate());
    EXPECT_EQ(form->contactError(), s.mobileOrEmailRequired());

    // Letters cannot be typed into the mobile field; Persian digits and separators can.
    typeText(contact->lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(contact->text(), "");
    // Persian digits, spaces, parentheses and hyphens are accepted and kept as typed; cleaning
    // happens only when the number is sent.
    typeText(contact->lineEdit(), QStringLiteral("۰۹۱۲ (444) 44-44"));
    EXPECT_EQ(contact->text(), QStringLiteral("۰۹۱۲ (444) 44-44"));
    QTest::keyClicks(limit->lineEdit(), QStringLiteral("0"));
    // With the contact now acceptable, only the limit of 0 fails, so the contact error is gone and
    // the limit error is set.
    EXPECT_FALSE(form->_validate());
    EXPECT_EQ(form->limitError(), s.invalidDeviceLimit());
    EXPECT_FALSE(form->contactError());

    // Switching to e-mail clears the contact and its message, keeps the rest.
    fullName->setText(QStringLiteral("  "));
    form->_switchTo(AddMemberScreen::ContactMethod::email);
    EXPECT_EQ(contact->text(), "");
    EXPECT_EQ(limit->text(), "0");
    EXPECT_EQ(form->limitError(), s.invalidDeviceLimit());
    contact->setText(QStringLiteral("not-an-address"));
    EXPECT_FALSE(form->_validate());
    EXPECT_EQ(form->contactError(), s.invalidEmail());

    form->_switchTo(AddMemberScreen::ContactMethod::mobile);
    // The number is entered with a plus sign and spaces; the request carries 989124444444, with
    // both removed.
    QTest::keyClicks(contact->lineEdit(), QStringLiteral("+98 912 444 4444"));
    limit->setText(QStringLiteral("3"));
    test::await(form->_submit());
    // The body of the latest call to the add endpoint, as the fake backend recorded it.
    const Json sent = backend.requestsTo("/payment-api/license/member/add").back().json();
    EXPECT_EQ(sent["mobile"], "989124444444");
    EXPECT_EQ(sent["deviceLimit"], 3);
    EXPECT_FALSE(sent.contains("email"));
    EXPECT_FALSE(sent.contains("fullname")); // a name of spaces is no name
    EXPECT_TRUE(account.memberByMobile(QStringLiteral("989124444444")));
    // A successful submit leaves the controller's error empty.
    EXPECT_TRUE(form->controller()->error().isEmpty());

    // The same number again: the server's refusal stays in the form for another try.
    test::await(form->_submit());
    EXPECT_FALSE(form->controller()->error().isEmpty());
    EXPECT_TRUE(named(form.get(), "requestError").at(0)->isVisible());
}

// The add-member page, opened from the members page, works on that page's controller; when the
// members page goes first the form is left without one and sends nothing, instead of reaching a
// controller that is gone.
TEST_F(TeamScreensTest, TheAddMemberPageSharesTheMembersPagesControllerAndOutlivesIt)
{
    signIn(test::adminMobile);
    QStackedWidget stack;
    stack.resize(1000, 900);
    // A route table with the team routes lets the navigator open the members and add-member pages
    // by name.
    RouteTable table;
    addTeamRoutes(table);
    // The side bar's account entry hooks are set to an empty value before navigation starts.
    DesktopSideBar::setAccountEntryHooks({});
    AppNavigator nav(&stack, table);
    AppNavigator::setRoot(&nav);
    nav.goNamed(QString::fromLatin1(team_routes::teamMembers));
    stack.show();
    auto *members = stack.findChild<TeamMembersScreen *>();
    ASSERT_TRUE(members);
    // The button's existence is checked before at(0), which would fail on an empty list.
    ASSERT_TRUE(wait([&] { return named(members, "appBarAddMember").value(0) && named(members, "appBarAddMember").at(0)->isVisible(); }));
    QTest::mouseClick(named(members, "appBarAddMember").at(0), Qt::LeftButton);
    ASSERT_EQ(nav.currentName(), QString::fromLatin1(team_routes::addMember));
    // QPointer turns null if the form is deleted, so the checks below notice a vanished form
    // instead of touching freed memory.
    QPointer<AddMemberScreen> form = stack.findChild<AddMemberScreen *>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->controller(), members->controller()) << "one controller for the flow";

    // Also a QPointer, so it turns null when the controller is deleted together with the members
    // page.
    const QPointer<TeamMembersVm> flow = members->controller();
    delete members;
    EXPECT_FALSE(flow) << "the controller went with the page that owns it";
    ASSERT_TRUE(form);
    // With the owner gone, the form reports no controller.
    EXPECT_EQ(form->controller(), nullptr);
    form->findChild<AppTextField *>(QStringLiteral("contactField"))->setText(QStringLiteral("09124444444"));
    const auto sentBefore = backend.requestsTo("/payment-api/license/member/add").size();
    test::await(form->_submit());
    // The number of add requests is unchanged, so the submit without a controller sent nothing.
    EXPECT_EQ(backend.requestsTo("/payment-api/license/member/add").size(), sentBefore);
    // The root navigator lives on this test's stack and must not outlive it.
    AppNavigator::setRoot(nullptr);
}

TEST_F(TeamScreensTest, TheProfileOffersOnlyWhatTheRoleTableAllows)
{
    const S &s = S::current();
    // One row of the role table: who views whom, and what the profile must then offer.
    struct Expect {
        const char *who;
        QString viewer;
        QString target; // empty: own profile
        bool canView, nameEditable, roleEditable, statusRow, permissions;
    };
    const std::vector<Expect> cases = {
        {"admin on member", test::adminMobile, memberId, true, true, true, true, true},
        {"admin on itself", test::adminMobile, QString(), true, true, false, false, false},
        {"owner on itself", test::ownerMobile, QString(), true, true, false, false, true},
        {"owner on admin", test::ownerMobile, adminId, true, true, true, true, true},
        {"member on itself", test::memberMobile, QString(), true, false, false, false, false},
        {"member on admin", test::memberMobile, adminId, false, false, false, false, false},
        {"admin on owner", test::adminMobile, ownerId, false, false, false, false, false},
    };
    for (const Expect &c : cases) {
        SCOPED_TRACE(c.who);
        switchTo(c.viewer);
        // An empty target is passed as nullopt, which opens the viewer's own profile.
        auto screen = show(new MemberProfileScreen(c.target.isEmpty() ? std::nullopt : std::optional<QString>(c.target)));
        // Waiting for loading to finish covers both outcomes, a loaded profile and a refused one.
        ASSERT_TRUE(wait([&] { return !screen->controller()->isLoading(); }));
        QApplication::processEvents();
        // A refused viewer sees only the no-permission text, so the row checks are skipped.
        if (!c.canView) {
            EXPECT_TRUE(texts(screen.get()).contains(s.noPermissionToView()));
            continue;
        }
        QWidget *name = named(screen.get(), "fullNameRow").value(0);
        QWidget *role = named(screen.get(), "roleRow").value(0);
        ASSERT_TRUE(name && role);
        // Both rows are cast to MemberTappable, whose tappability shows whether the field can be
        // edited.
        EXPECT_EQ(static_cast<MemberTappable *>(name)->isTappable(), c.nameEditable);
        EXPECT_EQ(static_cast<MemberTappable *>(role)->isTappable(), c.roleEditable);
        EXPECT_EQ(named(screen.get(), "statusRow").size(), c.statusRow ? 1 : 0);
        EXPECT_EQ(named(screen.get(), "managePermissions").size(), c.permissions ? 1 : 0);
        const bool ownerNote = texts(screen.get()).contains(s.ownerRoleCannotBeChanged());
        // The owner note appears only when the owner views their own profile, whatever the table
        // row says.
        EXPECT_EQ(ownerNote, c.viewer == test::ownerMobile && c.target.isEmpty());
    }
}

TEST_F(TeamScreensTest, ProfileChangesReachTheServerAndARefusedOneShowsItsMessage)
{
    signIn(test::adminMobile);
    auto screen = show(new MemberProfileScreen(memberId));
    ASSERT_TRUE(wait([&] { return screen->controller()->fetchedMember().has_value(); }));
    MemberProfileVm *vm = screen->controller();
    // An admin viewing a plain member may choose admin or member.
    EXPECT_EQ(vm->allowedRoles(), (QList<MemberRole>{MemberRole::admin, MemberRole::member}));

    // The first argument is the device limit; the call resolves to true once the server accepts it
    // and the fake account then holds 4.
    EXPECT_TRUE(test::await(vm->updateMember(4)));
    EXPECT_EQ(account.member(memberId)->deviceLimit, 4);
    // The second argument is the full name; the controller's member reflects it after success.
    EXPECT_TRUE(test::await(vm->updateMember(std::nullopt, QStringLiteral("Renamed"))));
    EXPECT_EQ(vm->member()->fullname, "Renamed");

    // A failed change always shows its message in the profile; the values stay.
    backend.answerWithStatus(QStringLiteral("/payment-api/license/member/update"), -7, QStringLiteral("Try again later"));
    EXPECT_FALSE(test::await(vm->updateMember(5)));
    EXPECT_EQ(vm->error(), "Try again later");
    QApplication::processEvents();
    ASSERT_EQ(named(screen.get(), "memberErrorNote").size(), 1);
    // The refused change to 5 leaves the limit at 4.
    EXPECT_EQ(vm->member()->deviceLimit, 4);
    // Restores normal answers for the role changes below.
    backend.clearSwitches();

    // Raised to admin: an admin may no longer change it, and lowering it is refused by the server.
    EXPECT_TRUE(test::await(vm->updateMember(std::nullopt, std::nullopt, MemberRole::admin))) << vm->error().toStdString();
    EXPECT_FALSE(vm->canChangeStatus());
    EXPECT_EQ(vm->allowedRoles(), QList<MemberRole>{MemberRole::admin});
    EXPECT_FALSE(test::await(vm->updateMember(std::nullopt, std::nullopt, MemberRole::member)));
    EXPECT_FALSE(vm->error().isEmpty());
    EXPECT_EQ(account.member(memberId)->role, "admin");
}

TEST(DeviceLimitSheetTest, MarksTheCurrentLimitAndTheLimitsBelowTheDevicesInUse)
{
    // Built with a current limit of 4 and 3 devices in use; ten limit tiles are expected.
    std::unique_ptr<QWidget> sheet(DeviceLimitSheet::buildBody(4, 3));
    const auto tiles = sheet->findChildren<QWidget *>(QStringLiteral("choiceTile"));
    ASSERT_EQ(tiles.size(), 10);
    for (QWidget *t : tiles) {
        const int limit = t->property("limit").toInt();
        // Each tile is flagged as below usage exactly when its limit is under the 3 devices in
        // use, and as current only for 4.
        EXPECT_EQ(t->property("belowUsage").toBool(), limit < 3) << limit;
        EXPECT_EQ(t->property("current").toBool(), limit == 4) << limit;
    }
    const auto usage = sheet->findChild<AppText *>(QStringLiteral("deviceLimitUsage"));
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->text(), S::current().deviceLimitCurrentUsage(3, 4));
    EXPECT_TRUE(sheet->findChild<AppText *>(QStringLiteral("deviceLimitWarning")));

    // With no current limit and no devices in use, the usage line and the warning are both left
    // out.
    std::unique_ptr<QWidget> fresh(DeviceLimitSheet::buildBody(std::nullopt, 0));
    EXPECT_FALSE(fresh->findChild<AppText *>(QStringLiteral("deviceLimitUsage")));
    EXPECT_FALSE(fresh->findChild<AppText *>(QStringLiteral("deviceLimitWarning")));
}

TEST(MemberDateTest, PersianCalendarInPersianAndDayMonthYearOtherwise)
{
    // 21 March 2025, 09:30 UTC is 13:00 in Tehran, the first of Farvardin 1404.
    const qint64 at = QDateTime(QDate(2025, 3, 21), QTime(9, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    // The app locale decides the calendar and order; both locales show 13:00 for 09:30 UTC.
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("fa"));
    EXPECT_EQ(formatMemberDate(at), QStringLiteral("1 فروردین 1404 · 13:00"));
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
    // Day, month and year come without leading zeros.
    EXPECT_EQ(formatMemberDate(at), QStringLiteral("21/3/2025 · 13:00"));
    // An ISO string in UTC goes through the same formatting as the milliseconds value.
    EXPECT_EQ(formatMemberIsoDate(QStringLiteral("2025-03-21T09:30:00.000Z")), QStringLiteral("21/3/2025 · 13:00"));
    // Text that does not parse as a date, and a missing value, both give nullopt.
    EXPECT_EQ(formatMemberIsoDate(QStringLiteral("soon")), std::nullopt);
    EXPECT_EQ(formatMemberIsoDate(std::nullopt), std::nullopt);
}

TEST(DeviceIconTest, DesktopBuildsShowTheDesktop)
{
    // Desktop sources, including the capitalised "Windows", map to the desktop icon; the store
    // sources google and bazaar both map to Android.
    const std::vector<std::pair<QString, QString>> cases = {
        {"win64", "DesktopVersion"}, {"linux64", "DesktopVersion"}, {"macos", "DesktopVersion"}, {"Windows", "DesktopVersion"},
        {"ios", "iOS"},              {"web", "browser"},           {"google", "Android"},        {"bazaar", "Android"},
    };
    for (const auto &[source, icon] : cases)
        EXPECT_EQ(deviceIconFor(source), icon) << source.toStdString();
}

TEST_F(TeamScreensTest, PermissionsAreEditedAsPendingValuesAndSavedWhole)
{
    signIn(test::ownerMobile);
    auto screen = show(new MemberPermissionsScreen(memberId));
    MemberPermissionsVm *vm = screen->controller();
    // The screen is ready once entries have arrived and loading has stopped.
    ASSERT_TRUE(wait([&] { return !vm->loadedEntries().isEmpty() && !vm->isLoading(); }));
    EXPECT_FALSE(vm->isReadOnly());
    const auto categories = vm->categories();
    // The fake catalogue has three categories; the first is cheque and the third holds
    // max_daily_exports as its second entry.
    ASSERT_EQ(categories.size(), 3);
    EXPECT_EQ(categories.at(0).key, "cheque");
    EXPECT_EQ(categories.at(2).entries.at(1).key, "max_daily_exports");
    QWidget *save = named(screen.get(), "savePermissions").at(0);
    // Nothing is pending yet, so saving is disabled.
    EXPECT_FALSE(save->isEnabled());

    // Off and on again leaves nothing pending.
    vm->setValue("edit_check_group", false);
    EXPECT_TRUE(save->isEnabled());
    // Setting the loaded value back removes the pending entry, so the save button turns off again.
    vm->setValue("edit_check_group", true);
    EXPECT_FALSE(vm->hasChanges());
    EXPECT_FALSE(save->isEnabled());

    vm->setValue("edit_check_group", false);
    vm->setValue("max_daily_exports", 12);
    // save() resolves to true once the server accepts it.
    EXPECT_TRUE(test::await(vm->save()));
    const Json sent = backend.requestsTo("/payment-api/license/member/permissions/update").back().json()["permissions"];
    // The request carries every permission of the catalogue, including the unchanged ones, not
    // just the two edited.
    EXPECT_EQ(sent.size(), test::FakeAccount::permissionCatalogue().size());
    EXPECT_EQ(sent["edit_check_group"], false);
    EXPECT_EQ(sent["add_check_group"], true);
    EXPECT_EQ(sent["visible_banks"], Json::array({"Melli", "Mellat"}));
    EXPECT_EQ(account.member(memberId)->permissions["max_daily_exports"], 12);
    // After a successful save nothing is pending and the saved value becomes the loaded one.
    EXPECT_TRUE(vm->pendingValues().isEmpty());
    EXPECT_EQ(vm->valueOf("edit_check_group"), false);

    // The owner's own permissions: all granted, read-only, no save bar.
    account.member(ownerId)->permissions["print_button_webview"] = false;
    auto ownerScreen = show(new MemberPermissionsScreen(ownerId));
    MemberPermissionsVm *ovm = ownerScreen->controller();
    ASSERT_TRUE(wait([&] { return !ovm->loadedEntries().isEmpty() && !ovm->isLoading(); }));
    EXPECT_TRUE(ovm->isReadOnly());
    EXPECT_EQ(ovm->valueOf("print_button_webview"), true);
    EXPECT_FALSE(named(ownerScreen.get(), "saveBar").at(0)->isVisible());
    EXPECT_TRUE(texts(ownerScreen.get()).contains(S::current().ownerHasAllPermissions()));
    // On a read-only screen setValue records nothing.
    ovm->setValue("add_check_group", false);
    EXPECT_FALSE(ovm->hasChanges());
}

TEST_F(TeamScreensTest, TheSignInPageTakesTheNumberThenTheCodeAndLandsInTheTeam)
{
    QStringList shown;
    // Server error messages that would be shown as toasts are collected here instead.
    KorvelHollbexPayment::setErrorPresenter([&](const QString &t, std::optional<int>) { shown << t; });
    auto page = show(new SignInScreen);
    auto *mobile = page->findChild<AppTextField *>(QStringLiteral("signInMobile"));
    auto *code = page->findChild<AppTextField *>(QStringLiteral("signInCode"));
    SignInVm *vm = page->controller();

    // Five digits are rejected before any request, so no PIN is generated.
    QTest::keyClicks(mobile->lineEdit(), QStringLiteral("12345"));
    QTest::keyClick(mobile->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(vm->error(), S::current().invalidMobile());
    EXPECT_TRUE(backend.requestsTo("/payment-api/auth/pin/generate").empty());

    mobile->setText(QString());
    // The number is typed in Persian digits through typeText, since these characters have no key
    // codes.
    typeText(mobile->lineEdit(), QStringLiteral("۰۹۱۲۱۱۱۱۱۱۱"));
    QTest::keyClick(mobile->lineEdit(), Qt::Key_Return);
    // The step moves to code once the PIN request succeeds.
    ASSERT_TRUE(wait([&] { return vm->step() == SignInVm::Step::code; }));
    EXPECT_TRUE(code->isVisible());

    // A wrong code: the server's message as a toast, the page stays.
    QTest::keyClicks(code->lineEdit(), QStringLiteral("99999"));
    QTest::keyClick(code->lineEdit(), Qt::Key_Return);
    // Waits until the code check is over and a toast has been collected.
    ASSERT_TRUE(wait([&] { return !vm->isBusy() && !shown.isEmpty(); }));
    EXPECT_FALSE(KorvelHollbexPayment::instance()->isSignedIn());
    EXPECT_TRUE(vm->error().isEmpty()); // already shown as a toast

    // A new code is requested before the right one is entered.
    EXPECT_TRUE(test::await(vm->resendCode()));
    code->setText(QString());
    QTest::keyClicks(code->lineEdit(), test::FakeAccount::smsCode);
    QTest::keyClick(code->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(wait([] { return KorvelHollbexPayment::instance()->isSignedIn(); }));
    // Being signed in is not the end; the page waits until the workspace has switched to team t1.
    ASSERT_TRUE(wait([&] { return workspaceTeam() == "t1"; }));
    QApplication::processEvents();
    EXPECT_TRUE(named(page.get(), "signOutButton").at(0)->isVisible());
    // The signed-in line names the owner.
    EXPECT_EQ(page->findChild<AppText *>(QStringLiteral("signedInLine"))->text(), S::current().signedInAs(QStringLiteral("Owner")));
}
