/*
 * Registers the builders for the settings screens, the PIN and lock screens, backup and operation
 * logs in the app's route table. It also installs the settings page as home page index 5.
 * Top-level routes pass an empty second argument; nested ones pass the route of the screen that
 * leads to them, such as "/settings" or "/securitySettings".
 */
#include "settings/settings_routes.h"

#include "_core/routes/korvel_routes.h"
#include "home/home_screen.h"
#include "settings/backup/backup_screen.h"
#include "settings/backup/server_backup_files_screen.h"
#include "settings/lock/security_settings_screens.h"
#include "settings/operation_logs/operation_logs_screen.h"
#include "settings/lock/startup_lock_screens.h"
#include "settings/settings_main_screen.h"
#include "settings/tag_color/tag_color_widget.h"
#include "settings/tag_color/tags_settings_screen.h"

namespace korvel {

void addSettingsRoutes(RouteTable &t)
{
    // The two lock screens are registered with an empty second argument, like "/settings" itself.
    t.addRoute(RouteNames::pinCode, {}, [](const RouteState &) { return PinCodeScreen::buildPage(); });
    t.addRoute(RouteNames::fourDigitPin, {}, [](const RouteState &) { return FourDigitPinScreen::buildPage(); });
    // This route builds a standalone page with no controller, unlike the home-page builder below,
    // which shares the home screen's controller.
    t.addRoute(QStringLiteral("/settings"), {}, [](const RouteState &) { return SettingsMainScreen::buildPage(); });
    t.addRoute(QStringLiteral("/privacyPolicy"), QStringLiteral("/settings"), [](const RouteState &) { return PrivacyPolicyScreen::buildPage(); });
    // Home page 6 is the settings page.
    HomeScreen::setPageBuilder(5, [](HomeScreen *home) {
        // The home screen keeps the page's scroll position while other home pages are shown.
        return new SettingsMainScreen(home->pageState<MainSettingsController>());
    });
    // The tag-colour route's name comes from TagColorWidget, so the settings page's
    // "/tagColorSettings" push only reaches this screen if the two names match.
    t.addRoute(TagColorWidget::settingsRoute(), QStringLiteral("/settings"), [](const RouteState &) { return TagsSettingsScreen::buildPage(); });
    t.addRoute(QStringLiteral("/operationLogs"), QStringLiteral("/settings"),
               [](const RouteState &) { return OperationLogsScreen::buildPage(); });
    t.addRoute(QStringLiteral("/securitySettings"), QStringLiteral("/settings"),
               [](const RouteState &) { return SecurityMainSettingsScreen::buildPage(); });
    t.addRoute(QStringLiteral("/setPinCode"), QStringLiteral("/securitySettings"),
               [](const RouteState &) { return SetPinCodeScreen::buildPage(); });
    t.addRoute(QStringLiteral("/setFourDigitPin"), QStringLiteral("/securitySettings"),
               [](const RouteState &) { return SetFourDigitPinScreen::buildPage(); });
    t.addRoute(QStringLiteral("/backup"), QStringLiteral("/settings"), [](const RouteState &) { return BackupScreen::buildPage(); });
    t.addRoute(RouteNames::backupFiles, QStringLiteral("/backup"),
               [](const RouteState &) { return ServerBackupFilesScreen::buildPage(); });
}

} // namespace korvel
