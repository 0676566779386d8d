#pragma once
// What the workspace manager needs of the workspace's sync status service: starting the sync
// that fills a workspace on entry. The sync subsystem provides the implementation and registers
// it through WorkspaceScopedHooks::syncStatusService.
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

// The outcome of one sync run as the entry sync reports it.
struct EntrySyncReport {
    bool success = false;
    qint64 rowsSent = 0;
    qint64 rowsReceived = 0;
};

class EntrySyncService {
public:
    virtual ~EntrySyncService() = default;
    // A tracked full sync (every table cursor reset).
    virtual QCoro::Task<EntrySyncReport> runFullSync() = 0;
    // A tracked incremental sync.
    virtual QCoro::Task<EntrySyncReport> syncNow() = 0;
};

// A started entry sync that any number of readers (the welcome sheet) can follow.
class EntrySyncRun : public QObject {
    Q_OBJECT
public:
    explicit EntrySyncRun(bool full) : _full(full) {}

    bool isFull() const { return _full; }
    bool isFinished() const { return _report.has_value() || _error.has_value(); }
    const std::optional<EntrySyncReport> &report() const { return _report; }
    const std::optional<QString> &error() const { return _error; }

    // Follows a started run to its end.
    static QCoro::Task<void> follow(std::shared_ptr<EntrySyncRun> run, QCoro::Task<EntrySyncReport> task);

    // Completes with the report; throws std::runtime_error with the run's error text.
    QCoro::Task<EntrySyncReport> result();

signals:
    void finished();

private:
    bool _full;
    std::optional<EntrySyncReport> _report;
    std::optional<QString> _error;
};

} // namespace korvel
