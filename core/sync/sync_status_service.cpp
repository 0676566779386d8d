/*
 * Tracks one workspace's sync state: pending change count, whether a run is active, the last
 * outcome, the last sync time, and a capped JSON run history stored through callbacks. A change to
 * its own database restarts debounced single-shot timers that refresh the pending count and, in
 * afterChange mode, try an automatic sync. That attempt is gated by the pending count, account,
 * connectivity and battery. Every run, manual or automatic, goes through runAndTrack, which
 * refuses overlap, keeps the busy state visible for a minimum time, records outcome and history,
 * and raises the shared data revision when rows arrived or were deleted. SyncRunSummary converts
 * history entries to and from JSON.
 */
#include "sync/sync_status_service.h"

#include <QDateTime>
#include <QDebug>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <stdexcept>

#include "database/database_change_notifier.h"
#include "datastore/datastore_service.h"
#include "sync/sync_device_state.h"

namespace korvel {

using Json = nlohmann::ordered_json;

AutoSyncMode autoSyncModeFromName(const QString &name)
{
    // Any name other than "manual", including an empty one, selects afterChange.
    return name == QLatin1String("manual") ? AutoSyncMode::manual : AutoSyncMode::afterChange;
}

QString autoSyncModeName(AutoSyncMode mode)
{
    return mode == AutoSyncMode::manual ? QStringLiteral("manual") : QStringLiteral("afterChange");
}

// ---- history entries ----

Json SyncRunSummary::toJson() const
{
    Json j = Json::object();
    j["startedAt"] = startedAt;
    j["durationMs"] = durationMs;
    j["tablesSucceeded"] = tablesSucceeded;
    j["tablesFailed"] = tablesFailed;
    j["success"] = success;
    j["errors"] = Json::array();
    for (const QString &e : errors)
        j["errors"].push_back(e.toStdString());
    j["totalSent"] = totalSent;
    j["totalReceived"] = totalReceived;
    j["mediaUploaded"] = mediaUploaded;
    j["mediaFailed"] = mediaFailed;
    j["mediaDownloaded"] = mediaDownloaded;
    j["mediaDownloadFailed"] = mediaDownloadFailed;
    j["log"] = log.toStdString();
    return j;
}

namespace {
qint64 readInt(const Json &j, const char *key)
{
    // A missing or null field reads as 0, and a float is cut toward zero (12.9 gives 12). Any
    // other type throws, which makes readHistory discard the whole history.
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float())
        return qint64(it->get<double>());
    throw std::runtime_error(std::string(key) + " is not a number");
}

// A non-string error entry is kept as its JSON text, so 42 becomes "42".
QString textOf(const Json &v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump()); }
} // namespace

SyncRunSummary SyncRunSummary::fromJson(const Json &j)
{
    SyncRunSummary s;
    s.startedAt = readInt(j, "startedAt");
    s.durationMs = readInt(j, "durationMs");
    s.tablesSucceeded = readInt(j, "tablesSucceeded");
    s.tablesFailed = readInt(j, "tablesFailed");
    // An absent or null success keeps the struct's default.
    if (auto it = j.find("success"); it != j.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw std::runtime_error("success is not a boolean");
        s.success = it->get<bool>();
    }
    if (auto it = j.find("errors"); it != j.end() && !it->is_null()) {
        if (!it->is_array())
            throw std::runtime_error("errors is not a list");
        for (const Json &e : *it)
            s.errors << textOf(e);
    }
    s.totalSent = readInt(j, "totalSent");
    s.totalReceived = readInt(j, "totalReceived");
    s.mediaUploaded = readInt(j, "mediaUploaded");
    s.mediaFailed = readInt(j, "mediaFailed");
    s.mediaDownloaded = readInt(j, "mediaDownloaded");
    s.mediaDownloadFailed = readInt(j, "mediaDownloadFailed");
    if (auto it = j.find("log"); it != j.end() && !it->is_null()) {
        if (!it->is_string())
            throw std::runtime_error("log is not text");
        s.log = textOf(*it);
    }
    return s;
}

SyncedDataRevision *SyncedDataRevision::instance()
{
    // One shared instance for the process.
    static SyncedDataRevision revision;
    return &revision;
}

void SyncedDataRevision::raise()
{
    // The counter only grows, and listeners get the new value with the signal.
    ++_value;
    emit changed(_value);
}

// ---- service ----

SyncStatusService::SyncStatusService(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataSyncRepository> repository,
                                     SyncStatusCallbacks callbacks, Timing timing, SyncDeviceState *device)
    : _database(std::move(database)), _repository(std::move(repository)), _callbacks(std::move(callbacks)),
      _timing(timing), _device(device)
{
    // All three are single-shot, so each start() schedules one timeout and a restart pushes it
    // back; this is how the debounces work.
    for (QTimer *t : {&_autoSyncTimer, &_pendingTimer, &_outcomeTimer})
        t->setSingleShot(true);
    connect(&_pendingTimer, &QTimer::timeout, this, [this] { refreshPendingCount(); });
    connect(&_autoSyncTimer, &QTimer::timeout, this, [this] { tryAutoSync(); });
    // The outcome flags clear themselves once outcomeMs has passed since setOutcome.
    connect(&_outcomeTimer, &QTimer::timeout, this, [this] {
        _lastRunFailed = false;
        _lastRunSucceeded = false;
        emit outcomeChanged();
    });
}

SyncStatusService::~SyncStatusService() { onClose(); }

AutoSyncMode SyncStatusService::autoSyncMode() const
{
    // With no callback the name is empty, which selects afterChange.
    return autoSyncModeFromName(_callbacks.autoSyncMode ? _callbacks.autoSyncMode() : QString());
}

void SyncStatusService::onInit()
{
    // The stored last sync time is published first, then the count, and only then does the service
    // listen for changes.
    _lastSyncedAtMs = _callbacks.readLastSync ? _callbacks.readLastSync() : 0;
    emit lastSyncedAtMsChanged(_lastSyncedAtMs);
    refreshPendingCount();
    const AppDatabase *mine = _database.get();
    // The notifier is global, so events are filtered by the database pointer captured here.
    _subscription = connect(DatabaseChangeNotifier::instance(), &DatabaseChangeNotifier::tablesChanged, this,
                            [this, mine](const AppDatabase *db) {
                                if (db == mine)
                                    onLocalDataChanged();
                            });
}

void SyncStatusService::onClose()
{
    disconnect(_subscription);
    _autoSyncTimer.stop();
    _pendingTimer.stop();
    _outcomeTimer.stop();
}

void SyncStatusService::onLocalDataChanged()
{
    // The pending count is always refreshed, but an automatic sync is scheduled only in
    // afterChange mode. A burst of edits inside autoSyncDebounceMs keeps restarting the timer and
    // leads to one attempt.
    _pendingTimer.start(_timing.pendingDebounceMs);
    if (autoSyncMode() != AutoSyncMode::afterChange)
        return;
    _autoSyncTimer.start(_timing.autoSyncDebounceMs);
}

QCoro::Task<void> SyncStatusService::refreshPendingCount()
{
    try {
        // On error the old count stays and only a log line is written; the signal fires only when
        // the value changes.
        const qint64 count = _repository->pendingChangeCount();
        if (count != _pendingCount) {
            _pendingCount = count;
            emit pendingCountChanged(count);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[SyncStatusService] pending count error: ") + QString::fromUtf8(e.what());
    }
    co_return;
}

bool SyncStatusService::gatesPass()
{
    // An injected device is preferred over the process-wide one.
    SyncDeviceState *device = _device ? _device : &SyncDeviceState::system();
    if (_callbacks.wifiOnly && _callbacks.wifiOnly()) {
        bool ok = true;
        try {
            // A throw leaves ok true, so a failed connectivity check does not block the sync.
            ok = device->connectionIncludesWifiOrEthernet();
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("[SyncStatusService] connectivity check failed: ") + QString::fromUtf8(e.what());
        }
        if (!ok)
            return false;
    }
    // The battery gate applies unless low-battery sync is allowed. It blocks only a battery that
    // is not charging, not full and below 21 percent: 20 percent on battery blocks, 20 percent
    // charging passes. No battery or a failed check passes.
    if (!(_callbacks.syncOnLowBattery && _callbacks.syncOnLowBattery())) {
        try {
            const std::optional<BatteryState> b = device->battery();
            if (b && !b->charging && !b->full && b->level < 21)
                return false;
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("[SyncStatusService] battery check failed: ") + QString::fromUtf8(e.what());
        }
    }
    return true;
}

QCoro::Task<void> SyncStatusService::tryAutoSync()
{
    // Every refusal is reported as autoSyncChecked(false).
    if (_isSyncing || autoSyncMode() != AutoSyncMode::afterChange) {
        emit autoSyncChecked(false);
        co_return;
    }
    QPointer<SyncStatusService> self(this);
    // The count is refreshed first so the decision uses the current number, and the QPointer check
    // covers the service being destroyed during the await.
    co_await refreshPendingCount();
    if (!self)
        co_return;
    // A workspace without a team account never syncs; nothing to try.
    const auto datastore = _repository->datastore();
    // A blank license id or token, no pending changes, or a failed gate ends the attempt before
    // any run.
    if (_pendingCount <= 0 || datastore->licenseId().trimmed().isEmpty() || datastore->apiToken().trimmed().isEmpty()
        || !gatesPass()) {
        emit autoSyncChecked(false);
        co_return;
    }
    auto repository = _repository;
    std::function<QCoro::Task<DataSyncReport>()> action = [repository] { return repository->syncAll(); };
    // Marks the run as automatic, which is what allows the vibration after success.
    auto tracked = runAndTrack(std::move(action), /*automatic=*/true);
    const DataSyncReport report = co_await std::move(tracked);
    if (!self)
        co_return;
    // Refused by the cool-down: the change still waits, so try again once the cool-down ends.
    if (report.skipped && !datastore->isRunning()) {
        // The retry is set for 50 ms after the remaining cool-down, and only when no attempt is
        // already scheduled.
        const qint64 wait = datastore->cooldownRemainingMs();
        if (wait > 0 && !_autoSyncTimer.isActive())
            _autoSyncTimer.start(int(wait) + 50);
    }
    // True only when the run was not skipped.
    emit autoSyncChecked(!report.skipped);
}

void SyncStatusService::setSyncing(bool syncing)
{
    // The signal fires only on a real change.
    if (_isSyncing == syncing)
        return;
    _isSyncing = syncing;
    emit isSyncingChanged(syncing);
}

void SyncStatusService::setOutcome(bool success)
{
    // Restarting the timer gives each new outcome the full outcomeMs on screen.
    _outcomeTimer.stop();
    _lastRunFailed = !success;
    _lastRunSucceeded = success;
    emit outcomeChanged();
    _outcomeTimer.start(_timing.outcomeMs);
}

void SyncStatusService::clearOutcomeDisplay()
{
    _outcomeTimer.stop();
    _lastRunFailed = false;
    _lastRunSucceeded = false;
    emit outcomeChanged();
}

// Plain functions handing back the tracked run, so no temporary lives inside an awaited
// expression of a coroutine frame.
QCoro::Task<DataSyncReport> SyncStatusService::syncNow(bool userInitiated)
{
    // The lambda copies the repository pointer, so it does not depend on `this`.
    auto repository = _repository;
    return runAndTrack(
        [repository, userInitiated] {
            DataSyncOptions o;
            // Only a user-started run bypasses the cool-down; the no-argument syncNow passes
            // false.
            o.bypassCooldown = userInitiated;
            return repository->syncAll(o);
        },
        false);
}

QCoro::Task<DataSyncReport> SyncStatusService::runFullSyncReport()
{
    auto repository = _repository;
    return runAndTrack(
        [repository] {
            DataSyncOptions o;
            o.fullSync = true;
            return repository->syncAll(o);
        },
        false);
}

namespace {
// Keeps only success and the sent and received row counts.
EntrySyncReport entryReport(const DataSyncReport &r) { return {r.success(), r.rowsSent(), r.rowsReceived()}; }
} // namespace

QCoro::Task<EntrySyncReport> SyncStatusService::runFullSync() { co_return entryReport(co_await runFullSyncReport()); }

QCoro::Task<EntrySyncReport> SyncStatusService::syncNow() { co_return entryReport(co_await syncNow(false)); }

QCoro::Task<DataSyncReport> SyncStatusService::runAndTrack(std::function<QCoro::Task<DataSyncReport>()> action,
                                                           bool automatic)
{
    // An overlapping call gets a skipped report at once, with no change to state, outcome or
    // history.
    if (_isSyncing) {
        DataSyncReport skipped;
        skipped.result = SyncResult::skippedResult();
        skipped.skipped = true;
        co_return skipped;
    }
    QPointer<SyncStatusService> self(this);
    auto repository = _repository;
    setSyncing(true);
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    // Sleeps for the rest of minVisibleMs counted from the start. With 800 ms and a 300 ms run it
    // sleeps 500 ms; a longer run does not wait.
    const auto waitVisible = [startedAt, ms = _timing.minVisibleMs]() -> QCoro::Task<void> {
        const qint64 left = startedAt + ms - QDateTime::currentMSecsSinceEpoch();
        if (left > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(left));
    };
    DataSyncReport report;
    std::optional<QString> thrown;
    try {
        report = co_await action();
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    // An exception becomes a failed report that is recorded in outcome and history and returned,
    // not rethrown.
    if (thrown) {
        qDebug().noquote() << QStringLiteral("[SyncStatusService] sync error: ") + *thrown;
        co_await waitVisible();
        report = DataSyncReport::failed(*thrown);
        if (self) {
            setOutcome(false);
            appendHistory(buildSummary(report, repository->lastRunLog(), startedAt));
        }
    } else if (!report.skipped) {
        co_await waitVisible();
        if (self) {
            setOutcome(report.success());
            if (report.success()) {
                // The last sync time moves only on success, and it is both stored through the
                // callback and signalled.
                _lastSyncedAtMs = QDateTime::currentMSecsSinceEpoch();
                if (_callbacks.writeLastSync)
                    _callbacks.writeLastSync(_lastSyncedAtMs);
                emit lastSyncedAtMsChanged(_lastSyncedAtMs);
                if (automatic && _callbacks.vibrateAfterAutoSync && _callbacks.vibrateAfterAutoSync()) {
                    try {
                        SyncDeviceState *device = _device ? _device : &SyncDeviceState::system();
                        if (device->canVibrate())
                            device->vibrate();
                    } catch (const std::exception &e) {
                        qDebug().noquote() << QStringLiteral("[SyncStatusService] vibrate failed: ") + QString::fromUtf8(e.what());
                    }
                }
            }
        }
        // Any table with received or deleted rows raises the global revision, even if this service
        // was destroyed meanwhile.
        bool changedRows = false;
        for (const TableSyncStat &t : report.result.tables)
            changedRows = changedRows || t.received > 0 || t.deleted > 0;
        if (changedRows)
            SyncedDataRevision::instance()->raise();
        if (self)
            appendHistory(buildSummary(report, repository->lastRunLog(), startedAt));
    }
    // The busy flag is cleared and the count refreshed only while the service still exists.
    if (self) {
        setSyncing(false);
        co_await refreshPendingCount();
    }
    co_return report;
}

void SyncStatusService::clearHistory()
{
    if (_callbacks.writeRunHistory)
        _callbacks.writeRunHistory(QString());
    emit historyChanged();
}

std::vector<SyncRunSummary> SyncStatusService::readHistory() const
{
    const QString text = _callbacks.readRunHistory ? _callbacks.readRunHistory() : QString();
    if (text.isEmpty())
        return {};
    // Parsing does not throw; invalid text or a non-array gives an empty history.
    const Json j = Json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_array())
        return {};
    std::vector<SyncRunSummary> out;
    try {
        // Non-object entries are skipped, but one entry with a bad field discards the whole
        // history.
        for (const Json &e : j)
            if (e.is_object())
                out.push_back(SyncRunSummary::fromJson(e));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[SyncStatusService] readHistory decode error: ") + QString::fromUtf8(e.what());
        return {};
    }
    return out;
}

std::vector<SyncRunSummary> SyncStatusService::appendHistory(const SyncRunSummary &summary)
{
    // Newest first, then cut to historyLimit, which drops the oldest entries.
    std::vector<SyncRunSummary> list{summary};
    for (SyncRunSummary &s : readHistory())
        list.push_back(std::move(s));
    if (list.size() > std::size_t(historyLimit))
        list.resize(std::size_t(historyLimit));
    Json array = Json::array();
    for (const SyncRunSummary &s : list)
        array.push_back(s.toJson());
    if (_callbacks.writeRunHistory)
        _callbacks.writeRunHistory(QString::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace)));
    emit historyChanged();
    return list;
}

SyncRunSummary SyncStatusService::buildSummary(const DataSyncReport &report, const QString &log, qint64 startedAt)
{
    SyncRunSummary s;
    s.startedAt = startedAt;
    s.durationMs = report.result.durationMs;
    for (const TableSyncStat &t : report.result.tables)
        (t.checksumOk ? s.tablesSucceeded : s.tablesFailed) += 1;
    s.success = report.success();
    s.errors = report.errors();
    s.totalSent = report.rowsSent();
    s.totalReceived = report.rowsReceived();
    // Without a media report the uploaded and downloaded counts are 0.
    s.mediaUploaded = report.media ? report.media->uploaded : 0;
    s.mediaFailed = report.mediaFailed();
    s.mediaDownloaded = report.mediaDownload ? report.mediaDownload->downloaded : 0;
    s.mediaDownloadFailed = report.mediaDownloadFailed();
    s.log = log;
    return s;
}

} // namespace korvel
