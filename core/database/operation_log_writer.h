#pragma once
// The only writer of operation-log entries. The statement interceptor reports every statement;
// the writer keeps inserts, updates, deletes and soft deletes of "CheckGroups" and
// "InvoiceGroups", buffers them and writes them in one batch 7 s after the last one, at most 30 s
// after the first, or at once at 500. It also prunes old entries at mount and offers the unlogged
// scope in which received sync data is applied.
#include "database/operation_log_identity.h"
#include "model/sql_value.h"
#include "database/tables/operation_log_entity_table.h"
#include "model/operation_log_type.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

// One timed statement as the interceptor hands it over.
struct StatementReport {
    QString statement;
    OperationLogType kind = OperationLogType::custom;
    std::optional<SqlArgs> args;
    qint64 durationMs = 0;
    OperationLogIdentity identity;
    bool success = true;
    std::optional<QString> error;
    std::optional<qint64> rowsAffected;
};

// Clocks and the flush timer, replaceable in tests.
class OperationLogTiming {
public:
    virtual ~OperationLogTiming() = default;
    virtual qint64 nowMs() = 0;       // wall clock, ms since the epoch
    virtual qint64 monotonicUs() = 0; // for the buffer age
    // Arms the one flush timer (replacing an armed one).
    virtual void arm(qint64 delayUs, std::function<void()> fire) = 0;
    virtual void disarm() = 0;
    // Runs fn soon on the event loop, outside whatever is running now.
    virtual void post(std::function<void()> fn) = 0;
};

class OperationLogWriter {
public:
    static constexpr qint64 debounceUs = 7'000'000;
    static constexpr qint64 maxBufferAgeUs = 30'000'000;
    static constexpr std::size_t flushAtEntries = 500;
    static constexpr int maxTextLength = 8000;
    static constexpr qint64 keepDaysMs = 1'209'600'000;
    static constexpr int keepEntries = 20'000;

    static OperationLogWriter &instance();

    // Appends at most one entry and schedules a flush; never throws.
    void record(const StatementReport &report);
    // Writes the whole buffer in one batch; never throws (a failed batch is dropped).
    void flush();
    // Flushes, then drops what is left and disarms the timer.
    void dispose();
    // Prunes the mounted workspace's log: entries older than 14 days and all but the newest 20,000
    // are soft-deleted; deleted entries that reached the server are removed. Never throws.
    void removeOldLogs();

    // Runs fn with every statement it issues recognised as unlogged; its result and errors pass
    // through. The scope ends when fn returns, so fn must not leave work waiting to run later.
    template <typename Fn>
    decltype(auto) runUnlogged(Fn &&fn)
    {
        struct Scope {
            int &depth;
            explicit Scope(int &d) : depth(d) { ++depth; }
            ~Scope() { --depth; }
        } scope(_unloggedDepth);
        return std::forward<Fn>(fn)();
    }
    bool inUnloggedScope() const { return _unloggedDepth > 0; }

    static bool isLogTableStatement(const QString &statement);

    // Exposed for tests and the viewer.
    std::size_t bufferedCount() const { return _buffer.size(); }
    void setTiming(std::shared_ptr<OperationLogTiming> timing);
    static OperationLogType classify(OperationLogType kind, const QString &statement, const std::optional<SqlArgs> &args);
    static QString tableOf(const QString &statement);
    static QString renderArgs(const SqlArgs &args);
    static QString truncate(const QString &text);

private:
    OperationLogWriter();
    void scheduleFlush();
    qint64 nextChangedAt();

    std::shared_ptr<OperationLogTiming> _timing;
    std::vector<OperationLogEntityCompanion> _buffer;
    bool _flushing = false;
    bool _ageRunning = false;
    qint64 _ageStartUs = 0;
    qint64 _lastChangeStamp = 0;
    int _unloggedDepth = 0;
};

} // namespace korvel
