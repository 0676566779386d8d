#pragma once
// The workspace's sync state as the screens see it (pending changes, running, last sync, a
// short-lived outcome flag, the run history) and the automatic sync that starts 7 s after the
// last local change when the connection and the battery allow.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "sync/data_sync_repository.h"
#include "workspace/workspace_entry_sync.h"
#include "workspace/workspace_services.h"

namespace korvel {

class AppDatabase;
class SyncDeviceState;

enum class AutoSyncMode { manual, afterChange };
// Only "manual" reads as manual: automatic sync is on until the user chooses otherwise.
AutoSyncMode autoSyncModeFromName(const QString &name);
QString autoSyncModeName(AutoSyncMode mode);

struct SyncRunSummary {
    qint64 startedAt = 0;
    qint64 durationMs = 0;
    qint64 tablesSucceeded = 0;
    qint64 tablesFailed = 0;
    bool success = false;
    QStringList errors;
    qint64 totalSent = 0;
    qint64 totalReceived = 0;
    qint64 mediaUploaded = 0;
    qint64 mediaFailed = 0;
    qint64 mediaDownloaded = 0;
    qint64 mediaDownloadFailed = 0;
    QString log;

    int errorCount() const { return int(errors.size()); }
    nlohmann::ordered_json toJson() const;
    // Throws when a value has the wrong kind.
    static SyncRunSummary fromJson(const nlohmann::ordered_json &json);
};

// The app-wide counter the group lists reload on: raised by one after a tracked run that
// received or deleted rows.
class SyncedDataRevision : public QObject {
    Q_OBJECT
public:
    static SyncedDataRevision *instance();
    int value() const { return _value; }
    void raise();
signals:
    void changed(int revision);

private:
    int _value = 0;
};

struct SyncStatusTiming {
    int pendingDebounceMs = 1000;
    int autoSyncDebounceMs = 7000;
    int minVisibleMs = 3000;
    int outcomeMs = 10'000;
};

class SyncStatusService : public QObject, public EntrySyncService {
    Q_OBJECT
    Q_PROPERTY(qint64 pendingCount READ pendingCount NOTIFY pendingCountChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(qint64 lastSyncedAtMs READ lastSyncedAtMs NOTIFY lastSyncedAtMsChanged)
    Q_PROPERTY(bool lastRunFailed READ lastRunFailed NOTIFY outcomeChanged)
    Q_PROPERTY(bool lastRunSucceeded READ lastRunSucceeded NOTIFY outcomeChanged)
public:
    static constexpr int historyLimit = 20;

    using Timing = SyncStatusTiming;

    SyncStatusService(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataSyncRepository> repository,
                      SyncStatusCallbacks callbacks, Timing timing = {}, SyncDeviceState *device = nullptr);
    ~SyncStatusService() override;

    void onInit();
    void onClose();

    qint64 pendingCount() const { return _pendingCount; }
    bool isSyncing() const { return _isSyncing; }
    qint64 lastSyncedAtMs() const { return _lastSyncedAtMs; }
    bool lastRunFailed() const { return _lastRunFailed; }
    bool lastRunSucceeded() const { return _lastRunSucceeded; }
    static int syncedDataRevision() { return SyncedDataRevision::instance()->value(); }

    QCoro::Task<DataSyncReport> syncNow(bool userInitiated);
    QCoro::Task<DataSyncReport> runFullSyncReport();
    // The workspace manager's entry syncs.
    QCoro::Task<EntrySyncReport> runFullSync() override;
    QCoro::Task<EntrySyncReport> syncNow() override;

    void clearHistory();
    void clearOutcomeDisplay();
    std::vector<SyncRunSummary> readHistory() const;
    std::vector<SyncRunSummary> appendHistory(const SyncRunSummary &summary);
    static SyncRunSummary buildSummary(const DataSyncReport &report, const QString &log, qint64 startedAt);

    QCoro::Task<void> refreshPendingCount();
    const std::shared_ptr<DataSyncRepository> &repository() const { return _repository; }
    AutoSyncMode autoSyncMode() const;

signals:
    void pendingCountChanged(qint64 count);
    void isSyncingChanged(bool syncing);
    void lastSyncedAtMsChanged(qint64 ms);
    void outcomeChanged();
    void historyChanged();
    // An automatic attempt ended: whether it started a run.
    void autoSyncChecked(bool ran);

private:
    QCoro::Task<DataSyncReport> runAndTrack(std::function<QCoro::Task<DataSyncReport>()> action, bool automatic);
    QCoro::Task<void> tryAutoSync();
    bool gatesPass();
    void onLocalDataChanged();
    void setOutcome(bool success);
    void setSyncing(bool syncing);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<DataSyncRepository> _repository;
    SyncStatusCallbacks _callbacks;
    Timing _timing;
    SyncDeviceState *_device;
    QMetaObject::Connection _subscription;
    QTimer _autoSyncTimer, _pendingTimer, _outcomeTimer;
    qint64 _pendingCount = 0;
    bool _isSyncing = false;
    qint64 _lastSyncedAtMs = 0;
    bool _lastRunFailed = false;
    bool _lastRunSucceeded = false;
};

} // namespace korvel
