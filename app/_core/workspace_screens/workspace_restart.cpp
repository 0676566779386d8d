#include "_core/workspace_screens/workspace_restart.h"

#include <QCoreApplication>
#include <QTimer>
#include <QCoro/QCoroTimer>
#include <exception>

#include "_core/routes/app_navigator.h"
#include "_core/routes/controller_registry.h"
#include "workspace/workspace_manager.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {
bool s_restarting = false;

QObject &manager_context()
{
    return *QCoreApplication::instance();
}

std::function<QCoro::Task<void>(std::optional<WorkspaceModel>)> &seeder()
{
    static std::function<QCoro::Task<void>(std::optional<WorkspaceModel>)> fn;
    return fn;
}
} // namespace

void WorkspaceRestart::setSampleDataSeeder(std::function<QCoro::Task<void>(std::optional<WorkspaceModel>)> fn)
{
    seeder() = std::move(fn);
}

bool WorkspaceRestart::isRestarting()
{
    return s_restarting;
}

QMetaObject::Connection WorkspaceRestart::listen(WorkspaceManager &manager)
{
    return QObject::connect(&manager, &WorkspaceManager::workspaceRemounted, &manager,
                            [](const WorkspaceModel &workspace) {
                                // Not awaited: the restart reports its own failure.
                                QCoro::connect(restart(workspace), &manager_context(), [] {});
                            });
}

QCoro::Task<void> WorkspaceRestart::restart(WorkspaceModel workspace)
{
    s_restarting = true;
    try {
        auto *nav = AppNavigator::root();
        if (nav)
            nav->goNamed(RouteNames::workspaceSwitching);
        // The end of the frame: the switching page has replaced the old pages.
        QTimer frame;
        frame.setSingleShot(true);
        frame.start(0);
        co_await frame;
        // The old pages end here, and with them the controllers they own, before the new
        // workspace's pages are built: none may act on the new workspace's data. The frame timer
        // resumed this, so no code of theirs is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ControllerRegistry::instance().deleteAll();
        if (auto *nav2 = AppNavigator::root())
            nav2->goNamed(RouteNames::home);
        if (seeder())
            co_await seeder()(workspace);
        ZvLogger::log(QStringLiteral("[WorkspaceRestart] restarted UI for ") + workspace.id);
    } catch (const std::exception &e) {
        ZvLogger::log(QStringLiteral("[WorkspaceRestart] restart failed: ") + QString::fromUtf8(e.what()));
    }
    s_restarting = false;
}

} // namespace korvel
