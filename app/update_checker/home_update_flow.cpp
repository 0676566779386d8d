/*
 * Hooks every home screen so that after its first frame it creates an update-check controller
 * parented to the page and runs the flow. A successful status that asks for an update opens the
 * prompt as soon as it arrives. Once the check has finished, the what's-new sheet is offered
 * against the last version recorded.
 */
#include "update_checker/home_update_flow.h"

#include "home/home_screen.h"
#include "global/korvel_global.h"
#include "update_checker/check_update_controller.h"
#include "update_checker/latest_change_bottom_sheet.h"
#include "update_checker/update_dialog.h"

namespace korvel {

QCoro::Task<void> HomeUpdateFlow::run(QPointer<QWidget> home, CheckUpdateController *controller)
{
    QPointer<CheckUpdateController> guard(controller);
    // home is the connection's context, so the connection goes away with the page. The prompt can
    // open while checkUpdate is still being awaited.
    QObject::connect(controller, &CheckUpdateController::statusChanged, home, [home, controller] {
        const auto &status = controller->status();
        if (!home || !status.isSuccess())
            return;
        if (const auto model = status.valueOrNull(); model && model->asksToUpdate())
            UpdateDialog::show(home, *model);
    });
    co_await controller->checkUpdate();
    // Either the page or its controller was destroyed during the check: no sheet.
    if (!home || !guard)
        co_return;
    // Compared with the version recorded when the sheet last opened, so it opens once after each
    // change of the installed version.
    LatestChangeBottomSheet sheet([](const QString &version) { KorvelGlobal::setShownChangesVersion(version); },
                                  KorvelGlobal::shownChangesVersion());
    sheet.show(home);
}

void HomeUpdateFlow::install()
{
    HomeScreen::addAfterFirstFrame([](HomeScreen *home) {
        auto *controller = new CheckUpdateController({}, home);
        QCoro::connect(run(home, controller), home, [] {});
    });
}

} // namespace korvel
