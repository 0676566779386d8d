/*
 * Wires the migration pages into the app's route table and connects the migration code to the
 * running app. addMigrationRoutes registers the entry route with no parent and six pages under it.
 * It also installs the backup handler's browser opener as a side effect. installMigrationHostHooks
 * hands two app callbacks to the migration's static and singleton setters: a start-up parameter
 * reloader and a window raiser.
 */
#include "migration/migration_routes.h"

#include "_core/routes/korvel_routes.h"

#include <QWidget>

#include "_core/handlers/url_launcher_handler.h"
#include "backup/backup_handler.h"
#include "migration/view/old_app_google_drive_migration_screen.h"
#include "migration/utils/shared_preferences_migration.h"
#include "migration/view/migration_widgets.h"
#include "migration/view/old_app_data_migration_method_screen.h"
#include "migration/view/old_app_data_migration_otp_screen.h"
#include "migration/view/old_app_data_migration_phone_screen.h"
#include "migration/view/old_app_data_migration_progress_screen.h"
#include "migration/view/old_app_data_migration_screen.h"
#include "migration/view/old_app_install_previous_version_screen.h"

namespace korvel {

void installMigrationHostHooks(std::function<void()> reloadStartupParameters, std::function<QWidget *()> rootView)
{
    // Applied old settings reload the start-up parameters (theme binding, lock) like a start.
    SharedPreferencesMigration::setStartupParametersReloader(std::move(reloadStartupParameters));
    // The Google sign-in brings the window back afterwards.
    BackupHandler::instance().setWindowRaiser([rootView] {
        // rootView may be an empty std::function, and calling it then would throw, so it is
        // checked first. A null widget, before the root view is mounted, makes the raiser do
        // nothing.
        if (QWidget *root = rootView ? rootView() : nullptr) {
            // Show comes first so a hidden window reappears, then raise stacks it on top, then
            // activate gives it keyboard focus.
            root->window()->show();
            root->window()->raise();
            root->window()->activateWindow();
        }
    });
}

void addMigrationRoutes(RouteTable &t)
{
    // The Google sign-in opens in the system browser.
    BackupHandler::instance().setBrowserOpener([](const QUrl &url) { return UrlLauncherHandler::open(url); });
    // Every other migration route names this entry as its parent, so all of them sit under it.
    const QString &root = MigrationRoutes::entry;
    t.addRoute(root, {}, [](const RouteState &) { return OldAppDataMigrationScreen::buildPage(); });
    t.addRoute(MigrationRoutes::method, root, [](const RouteState &) { return OldAppDataMigrationMethodScreen::buildPage(); });
    t.addRoute(MigrationRoutes::googleDrive, root,
               [](const RouteState &) { return OldAppGoogleDriveMigrationScreen::buildPage(); });
    // The pushing page passes a QVariantMap as extra; an extra that is not a map becomes an empty
    // map.
    t.addRoute(MigrationRoutes::phone, root, [](const RouteState &s) {
        return OldAppDataMigrationPhoneScreen::buildPage(s.extra.toMap());
    });
    t.addRoute(MigrationRoutes::otp, root, [](const RouteState &s) {
        return OldAppDataMigrationOtpScreen::buildPage(s.extra.toMap());
    });
    t.addRoute(MigrationRoutes::progress, root, [](const RouteState &s) {
        return OldAppDataMigrationProgressScreen::buildPage(s.extra.toMap());
    });
    t.addRoute(MigrationRoutes::installPreviousVersion, root,
               [](const RouteState &) { return OldAppInstallPreviousVersionScreen::buildPage(); });
}

} // namespace korvel
