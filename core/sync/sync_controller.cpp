/*
 * Connects the sync screen to the workspace's sync status service and the datastore service.
 * SyncRepo holds a QPointer to the service, so each call checks it and falls back to a no-op, an
 * empty history or a failed report once the service is destroyed. SyncController copies service
 * state (running flag, history) and datastore signals (progress, log lines) into its fields and
 * emits changed() after every update. onInit makes these connections, and onClose, also called
 * from the destructor, removes them. run starts a normal or full sync and turns its report or
 * exception into error text, while SyncHistoryFormat builds the history labels from epoch
 * milliseconds.
 */
#include "sync/sync_controller.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

#include "datastore/datastore_service.h"
#include "generated/l10n.h"
#include "utils/jalali_date.h"
#include "utils/date_time_utils.h"

namespace korvel {

DatastoreService *SyncRepo::datastore() const
{
    // Returns a raw pointer reached through the service; it is null once the service is gone.
    return _service ? _service->repository()->datastore().get() : nullptr;
}

namespace {
QCoro::Task<DataSyncReport> workspaceGone()
{
    co_return DataSyncReport::failed(QStringLiteral("The workspace changed; this sync was dropped."));
}
// Gives an already finished task, so callers can await the result even without a service.
QCoro::Task<void> nothing() { co_return; }
} // namespace

QCoro::Task<void> SyncRepo::refreshPendingCount() { return _service ? _service->refreshPendingCount() : nothing(); }

std::vector<SyncRunSummary> SyncRepo::readHistory() const
{
    if (!_service)
        return {};
    return _service->readHistory();
}

void SyncRepo::clearOutcomeDisplay()
{
    if (_service)
        _service->clearOutcomeDisplay();
}

// Passing true marks the run as user-started, which lets it bypass the datastore's cool-down.
QCoro::Task<DataSyncReport> SyncRepo::sync() { return _service ? _service->syncNow(true) : workspaceGone(); }

QCoro::Task<DataSyncReport> SyncRepo::fullSync() { return _service ? _service->runFullSyncReport() : workspaceGone(); }

void SyncRepo::clearHistory()
{
    if (_service)
        _service->clearHistory();
}

SyncController::SyncController(SyncRepo repository, QObject *parent) : QObject(parent), _repository(std::move(repository)) {}

SyncController::~SyncController() { onClose(); }

void SyncController::onInit()
{
    SyncStatusService *service = _repository.service();
    // Without a service no connections are made and the fields keep their defaults.
    if (!service)
        return;
    _history = _repository.readHistory();
    _running = service->isSyncing();
    // History is read again only when a run ends, which is when a new entry may have been written.
    _subscriptions << connect(service, &SyncStatusService::isSyncingChanged, this, [this](bool syncing) {
        _running = syncing;
        if (!syncing)
            _history = _repository.readHistory();
        emit changed();
    });
    _subscriptions << connect(service, &SyncStatusService::historyChanged, this, [this] {
        _history = _repository.readHistory();
        emit changed();
    });
    // Progress and log come from the datastore only when it is reachable; otherwise those fields
    // stay empty.
    if (DatastoreService *datastore = _repository.datastore()) {
        _subscriptions << connect(datastore, &DatastoreService::progress, this, [this](const SyncProgress &p) {
            _progress = p;
            emit changed();
        });
        _subscriptions << connect(datastore, &DatastoreService::logLine, this, [this](const QString &line) {
            _logLines << line;
            emit changed();
        });
    }
    // The refresh task is not awaited; the service reports the new count through its own signal.
    _repository.refreshPendingCount();
    emit changed();
}

void SyncController::onClose()
{
    for (const auto &c : _subscriptions)
        disconnect(c);
    // Clearing the list makes a second call, such as the destructor's after an explicit onClose,
    // do nothing.
    _subscriptions.clear();
}

std::optional<SyncPhase> SyncController::currentPhase() const
{
    return _progress ? std::optional<SyncPhase>(_progress->phase) : std::nullopt;
}

std::optional<QString> SyncController::currentTableName() const
{
    if (!_progress || _progress->table.isEmpty())
        return std::nullopt;
    return _progress->table;
}

std::optional<int> SyncController::currentTableIndex() const
{
    // The table index and count are exposed only while a table is being updated; other phases give
    // none.
    return _progress && _progress->phase == SyncPhase::updatingTable ? std::optional<int>(_progress->tableIndex) : std::nullopt;
}

std::optional<int> SyncController::tableCount() const
{
    return _progress && _progress->phase == SyncPhase::updatingTable ? std::optional<int>(_progress->tableCount) : std::nullopt;
}

std::optional<double> SyncController::progressFraction() const
{
    // Example: 3 of 8 done gives 0.375. The clamp keeps overshoot at 1.0, and a zero total gives
    // none, so isIndeterminate is true while running.
    if (!_progress || _progress->phase != SyncPhase::updatingTable || _progress->overallTotal <= 0)
        return std::nullopt;
    return std::clamp(double(_progress->overallDone) / double(_progress->overallTotal), 0.0, 1.0);
}

int SyncController::progressPercent() const
{
    const auto f = progressFraction();
    // 0.375 becomes 38, since lround rounds 37.5 away from zero; no fraction gives 0.
    return f ? int(std::lround(*f * 100.0)) : 0;
}

QCoro::Task<void> SyncController::startSync() { return run(false); }
QCoro::Task<void> SyncController::startFullSync() { return run(true); }

QCoro::Task<void> SyncController::run(bool full)
{
    // The guard uses the copied running flag, and a refused start changes no state.
    if (_running)
        co_return;
    // The QPointer reveals whether the controller was destroyed while the sync was awaited, so its
    // fields are not touched after that.
    QPointer<SyncController> self(this);
    _errorText.clear();
    _progress.reset();
    _logLines.clear();
    emit changed();
    std::optional<DataSyncReport> report;
    QString thrown;
    try {
        if (full)
            report = co_await _repository.fullSync();
        else
            report = co_await _repository.sync();
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // No report means the call threw, and the exception text becomes the error.
    if (!report) {
        qDebug().noquote() << QStringLiteral("[SyncVm] sync run error: ") + thrown;
        _errorText = thrown;
    } else if (report->skipped) {
        _repository.clearOutcomeDisplay();
        _errorText = report->summary();
    } else {
        // A completed run reloads history, and its errors are joined one per line.
        _history = _repository.readHistory();
        if (!report->errors().isEmpty())
            _errorText = report->errors().join(QLatin1Char('\n'));
    }
    // Progress and live log are cleared when the run ends, so the log shows only during a run.
    _progress.reset();
    _logLines.clear();
    emit changed();
}

void SyncController::clearHistory()
{
    _repository.clearHistory();
    _logLines.clear();
    _history.clear();
    _errorText.clear();
    emit changed();
}

// ---- history texts ----

QString SyncHistoryFormat::formatDate(const QDateTime &local, const QString &language)
{
    return DateTimeUtils::getDayMonthYearFormat(local.date(), language);
}

QString SyncHistoryFormat::dayGroup(qint64 ms, const QString &language, const QDate &today)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(ms);
    // daysTo is positive for past days, so 0 gives today, 1 gives yesterday, and anything else,
    // including future times, gives the formatted date.
    const qint64 days = start.date().daysTo(today);
    if (days == 0)
        return S::current().today();
    if (days == 1)
        return S::current().yesterday();
    return formatDate(start, language);
}

QString SyncHistoryFormat::dateTimeLabel(qint64 ms, const QString &language)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(ms);
    // Local date, then " · ", then 24-hour time, such as "14:05".
    return formatDate(start, language) + QStringLiteral(" · ") + start.toString(QStringLiteral("HH:mm"));
}

QString SyncHistoryFormat::durationLabel(qint64 ms)
{
    // Under a minute, one decimal of seconds (4200 gives "4.2s"); from a minute up, whole minutes
    // and seconds (125000 gives "2m 5s").
    if (ms < 60'000)
        return QString::number(double(ms) / 1000.0, 'f', 1) + QLatin1Char('s');
    return QStringLiteral("%1m %2s").arg(ms / 60'000).arg((ms % 60'000) / 1000);
}

} // namespace korvel
