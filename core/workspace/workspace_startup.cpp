/*
 * Runs the workspace manager's bootstrap coroutine to completion from synchronous start-up code. A
 * local QEventLoop spins until the coroutine sets done and quits it, and any std::exception
 * becomes the returned error text. Sample-data seeding is started without being waited on.
 */
#include "workspace/workspace_startup.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <exception>

#include "sample_data/sample_data_handler.h"
#include "workspace/workspace_manager.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {
QCoro::Task<void> bootstrap(QString *error, bool *done, QEventLoop *loop)
{
    try {
        co_await WorkspaceManager::bootstrapApp();
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        // An exception with an empty what() still yields non-empty text, because callers treat ""
        // as success.
        if (error->isEmpty())
            *error = QStringLiteral("unknown error");
    }
    *done = true;
    loop->quit();
}

QCoro::Task<void> seed()
{
    WorkspaceManager *manager = WorkspaceManager::instanceOrNull();
    if (manager)
        co_await SampleDataHandler::seedIfNeeded(manager->current());
}
} // namespace

QString WorkspaceStartup::bootstrapNow()
{
    QEventLoop loop;
    QString error;
    bool done = false;
    auto task = bootstrap(&error, &done, &loop);
    // If the bootstrap finished without suspending, quit already ran before exec, so exec is
    // skipped to avoid waiting forever.
    if (!done)
        loop.exec();
    if (!error.isEmpty())
        ZvLogger::log(QStringLiteral("[ERROR][App] workspace bootstrap failed"), {{QStringLiteral("error"), error}});
    return error;
}

void WorkspaceStartup::scheduleSampleData()
{
    // Not awaited: the run completes on the event loop; it never fails to its caller.
    seed();
}

} // namespace korvel
