// The guard in front of adding, editing and printing: allowed goes on without a sheet; refused
// returns at once with the "No Access" sheet open over the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "print/print_entry.h"
#include "_core/permissions/permission_guard.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "account/permission_manager.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"

using namespace korvel;

namespace {

// Loads English strings and shows a 1000×700 window for the guard to open its sheet over.
class PermissionGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(QStringLiteral("en"));
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override
    {
        // Both sources are cleared so a member signed in here does not carry into another test.
        PermissionManager::setCurrentMemberSource({});
        PermissionManager::setTeamWorkspaceCheck({});
    }

    // Makes a member "u1" with the given role and permission map the current member, and makes the
    // team workspace check answer true.
    void signInAs(MemberRole role, nlohmann::ordered_json permissions)
    {
        CurrentMemberModel m;
        m.userId = QStringLiteral("u1");
        m.role = role;
        m.permissions = std::move(permissions);
        PermissionManager::setCurrentMemberSource([m] { return std::optional<CurrentMemberModel>(m); });
        PermissionManager::setTeamWorkspaceCheck([] { return true; });
    }
    // Collects the texts of visible AppText widgets under the window, which is where the sheet's
    // title and message are looked for.
    QStringList textsOnScreen() const
    {
        QStringList texts;
        for (const AppText *t : window.findChildren<AppText *>())
            if (t->isVisible())
                texts << t->text();
        return texts;
    }

    QWidget window;
};

} // namespace

TEST_F(PermissionGuardTest, AllowedShowsNothing)
{
    // With no member source set, the guard allows without a sheet.
    EXPECT_TRUE(PermissionGuard::checkOrPrompt(&window, QStringLiteral("edit_check_group")));
    signInAs(MemberRole::member, {{"edit_check_group", true}});
    EXPECT_TRUE(PermissionGuard::checkOrPrompt(&window, QStringLiteral("edit_check_group")));
    EXPECT_TRUE(window.findChildren<ModalRoute *>().isEmpty());
}

TEST_F(PermissionGuardTest, RefusedReturnsAtOnceWithTheSheetOpenUntilClosed)
{
    // The value is the string "true", not a boolean, and the guard refuses it even for an admin.
    signInAs(MemberRole::admin, {{"edit_check_group", "true"}});
    EXPECT_FALSE(PermissionGuard::checkOrPrompt(&window, QStringLiteral("edit_check_group")));
    // Events are processed so the sheet is shown before its texts are read.
    QApplication::processEvents();
    const QStringList texts = textsOnScreen();
    EXPECT_TRUE(texts.contains(QStringLiteral("No Access"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(PermissionGuard::defaultMessage()));

    auto *sheet = window.findChild<QWidget *>(QStringLiteral("permissionDeniedSheet"));
    ASSERT_NE(sheet, nullptr);
    auto *route = ModalRoute::of(sheet);
    ASSERT_NE(route, nullptr);
    QSignalSpy closed(route, &ModalRoute::closed);
    QAbstractButton *close = nullptr;
    // The close button is found by its label in the current string table.
    for (auto *b : sheet->findChildren<QAbstractButton *>())
        if (b->text() == S::current().close())
            close = b;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // closed may already have fired during the click; otherwise it is waited for up to 2000 ms.
    EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));
}

TEST_F(PermissionGuardTest, PrintingStopsWhenThePrintKeyIsRefused)
{
    // The print check is routed through the guard with the print key, so printing follows the
    // signed-in member's permission.
    PrintEntry::setPrintPermissionCheck(
        [this] { return PermissionGuard::checkOrPrompt(&window, QLatin1String(permission_keys::printButtonWebview)); });
    int printed = 0;
    PrintEntry::webViewReturnRoute.clear();
    // With the key false the print callback never runs and the return route stays empty.
    signInAs(MemberRole::member, {{"print_button_webview", false}});
    PrintEntry::goToWebViewPrint([&] { ++printed; });
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(PrintEntry::webViewReturnRoute, QString()) << "a refused print leaves the return route alone";
    // An owner with no permission map is allowed: printing runs once and the return route becomes
    // "/home".
    signInAs(MemberRole::owner, nullptr);
    PrintEntry::goToWebViewPrint([&] { ++printed; });
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(PrintEntry::webViewReturnRoute, QStringLiteral("/home"));
    PrintEntry::setPrintPermissionCheck({});
}
