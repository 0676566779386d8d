/*
 * Stores the awaited sync task's report, or its error text, on the run and then emits finished,
 * which wakes the awaiters of result().
 */
#include "workspace/workspace_entry_sync.h"

#include <QCoro/QCoroSignal>
#include <stdexcept>

namespace korvel {

QCoro::Task<void> EntrySyncRun::follow(std::shared_ptr<EntrySyncRun> run, QCoro::Task<EntrySyncReport> task)
{
    try {
        run->_report = co_await task;
    } catch (const std::exception &e) {
        run->_error = QString::fromUtf8(e.what());
    } catch (...) {
        run->_error = QStringLiteral("unknown error");
    }
    emit run->finished();
}

QCoro::Task<EntrySyncReport> EntrySyncRun::result()
{
    // This check comes first because a run that has already finished never emits again, so waiting
    // on the signal would hang.
    if (!isFinished())
        co_await qCoro(this, &EntrySyncRun::finished);
    if (_error)
        throw std::runtime_error(_error->toStdString());
    co_return *_report;
}

} // namespace korvel
