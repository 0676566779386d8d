#pragma once
// The sync screen's controller: it follows the workspace's sync status service (running, history)
// and the datastore service's live progress and log, and starts runs through SyncRepo. It never
// runs a sync itself.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

#include "datastore/datastore_models.h"
#include "sync/sync_status_service.h"

namespace korvel {

class DatastoreService;

// The screen's facade over the workspace's sync status service.
class SyncRepo {
public:
    explicit SyncRepo(SyncStatusService *service) : _service(service) {}
    SyncStatusService *service() const { return _service; }
    DatastoreService *datastore() const;
    // Each does nothing (or reports a failed run) once the workspace's service is gone.
    QCoro::Task<void> refreshPendingCount();
    std::vector<SyncRunSummary> readHistory() const;
    void clearOutcomeDisplay();
    QCoro::Task<DataSyncReport> sync();
    QCoro::Task<DataSyncReport> fullSync();
    void clearHistory();

private:
    QPointer<SyncStatusService> _service;
};

class SyncController : public QObject {
    Q_OBJECT
public:
    explicit SyncController(SyncRepo repository, QObject *parent = nullptr);
    ~SyncController() override;

    void onInit();
    void onClose();

    bool running() const { return _running; }
    const std::optional<SyncProgress> &progress() const { return _progress; }
    const QString &errorText() const { return _errorText; }
    const QStringList &logLines() const { return _logLines; }
    const std::vector<SyncRunSummary> &history() const { return _history; }

    std::optional<SyncPhase> currentPhase() const;
    std::optional<QString> currentTableName() const;
    std::optional<int> currentTableIndex() const;
    std::optional<int> tableCount() const;
    std::optional<double> progressFraction() const;
    int progressPercent() const;
    bool isIndeterminate() const { return _running && !progressFraction(); }
    QString logText() const { return _logLines.join(QLatin1Char('\n')); }

    QCoro::Task<void> startSync();
    QCoro::Task<void> startFullSync();
    QCoro::Task<void> retry() { return startSync(); }
    void clearHistory();

signals:
    void changed();

private:
    QCoro::Task<void> run(bool full);

    SyncRepo _repository;
    bool _running = false;
    std::optional<SyncProgress> _progress;
    QString _errorText;
    QStringList _logLines;
    std::vector<SyncRunSummary> _history;
    QList<QMetaObject::Connection> _subscriptions;
};

// Texts of the run history (day headers, tile titles, durations) in the app's language.
class SyncHistoryFormat {
public:
    // "fa": day, Persian month name, year of the Jalali date; else d/M/yyyy.
    static QString formatDate(const QDateTime &local, const QString &language);
    // "Today", "Yesterday" or the formatted date.
    static QString dayGroup(qint64 ms, const QString &language, const QDate &today);
    static QString dateTimeLabel(qint64 ms, const QString &language);
    static QString durationLabel(qint64 ms);
};

} // namespace korvel
