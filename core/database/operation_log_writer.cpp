/*
 * Turns the statements the interceptor reports into operation-log rows and writes them to the
 * mounted workspace in batches. record filters a report, builds an entry and appends it to the
 * buffer. scheduleFlush then either posts an immediate flush or re-arms the single timer. flush
 * swaps the buffer out and writes it in one batch call. The timing object is made on first use by
 * record, flush or removeOldLogs unless setTiming supplied one.
 */
#include "database/operation_log_writer.h"

#include "database/app_database.h"
#include "database/table/table_ops.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

Q_LOGGING_CATEGORY(lcOperationLog, "korvel.database.oplog", QtWarningMsg)

namespace korvel {

namespace {

// The event loop's clocks and one single-shot timer.
class QtOperationLogTiming final : public OperationLogTiming {
public:
    QtOperationLogTiming()
    {
        _clock.start();
        _timer.setSingleShot(true);
        // The callback is moved out before it runs, so a fire that arms the timer again keeps its
        // new callback.
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            auto fire = std::move(_fire);
            _fire = nullptr;
            if (fire)
                fire();
        });
    }
    qint64 nowMs() override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 monotonicUs() override { return _clock.nsecsElapsed() / 1000; }
    void arm(qint64 delayUs, std::function<void()> fire) override
    {
        _fire = std::move(fire);
        // Microseconds round up to whole milliseconds, so the timer never fires early: 7,000,000
        // gives 7000 and 1500 gives 2.
        _timer.start(int((delayUs + 999) / 1000));
    }
    void disarm() override
    {
        _timer.stop();
        _fire = nullptr;
    }
    void post(std::function<void()> fn) override
    {
        // With no application object there is no event loop, so fn runs at once, inside the
        // caller.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
        else
            fn();
    }

private:
    QElapsedTimer _clock;
    QTimer _timer;
    std::function<void()> _fire;
};

} // namespace

OperationLogWriter::OperationLogWriter() = default;

OperationLogWriter &OperationLogWriter::instance()
{
    static OperationLogWriter writer;
    return writer;
}

void OperationLogWriter::setTiming(std::shared_ptr<OperationLogTiming> timing)
{
    // The old timer is disarmed so that a flush it had armed cannot fire after the swap.
    if (_timing)
        _timing->disarm();
    _timing = std::move(timing);
}

bool OperationLogWriter::isLogTableStatement(const QString &statement)
{
    // The text is lower-cased first, so any mention of the name, in any case and anywhere in the
    // text, counts.
    return statement.toLower().contains(QLatin1String("operationlogs"));
}

OperationLogType OperationLogWriter::classify(OperationLogType kind, const QString &statement,
                                              const std::optional<SqlArgs> &args)
{
    // Only updates are reclassified. An update becomes softDelete when its first is_deleted
    // assignment is 1 or true, or is a ? whose bound value is the integer 1 or the double 1.0.
    if (kind != OperationLogType::update)
        return kind;
    const QString lower = statement.toLower();
    if (!lower.contains(QLatin1String("is_deleted")))
        return kind;
    static const QRegularExpression assignment(QStringLiteral("\"?is_deleted\"?\\s*=\\s*(\\?|1|0|true|false)"));
    const QRegularExpressionMatch m = assignment.match(lower);
    if (!m.hasMatch())
        return kind;
    const QString value = m.captured(1);
    if (value == QLatin1String("1") || value == QLatin1String("true"))
        return OperationLogType::softDelete;
    if (value != QLatin1String("?") || !args || args->empty())
        return OperationLogType::update;
    // The placeholder's index is the count of ? before the match. In "set changed_at = ?,
    // is_deleted = ? where id = ?" it is 1, so args[1] decides. An index past the end of args
    // leaves the kind as update.
    const qsizetype index = lower.left(m.capturedStart(0)).count(QLatin1Char('?'));
    if (index >= qsizetype(args->size()))
        return OperationLogType::update;
    const SqlValue &bound = (*args)[std::size_t(index)];
    const bool one = (std::holds_alternative<qint64>(bound) && std::get<qint64>(bound) == 1) ||
                     (std::holds_alternative<double>(bound) && std::get<double>(bound) == 1.0);
    return one ? OperationLogType::softDelete : OperationLogType::update;
}

// Takes the identifier after the first keyword the pattern finds, without its opening quote or
// bracket: "INSERT OR REPLACE INTO \"CheckGroups\" ..." gives CheckGroups, and no match gives an
// empty string.
QString OperationLogWriter::tableOf(const QString &statement)
{
    // Longer forms first where two start at the same place; a keyword may start inside a word.
    static const QRegularExpression table(
        QStringLiteral("(?:insert\\s+or\\s+\\w+\\s+into|insert\\s+into|update\\s+or\\s+\\w+|update|delete\\s+from|from|"
                       "create\\s+table\\s+if\\s+not\\s+exists|create\\s+table|alter\\s+table)\\s+[\"`\\[]?([A-Za-z0-9_]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = table.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString OperationLogWriter::renderArgs(const SqlArgs &args)
{
    QStringList parts;
    for (const SqlValue &v : args)
        parts << sqlValueText(v); // blobs render as "<blob N bytes>"
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString OperationLogWriter::truncate(const QString &text)
{
    if (text.size() <= maxTextLength)
        return text;
    // The result is at most maxTextLength long: a 9000-character text keeps 7997 characters plus
    // three dots, 8000 in all.
    return text.left(maxTextLength - 3) + QStringLiteral("...");
}

// Keeps changed_at strictly rising across entries. Two entries in the same millisecond 1000 get
// 1000 and 1001, and a clock that steps back still gets the last stamp plus one.
qint64 OperationLogWriter::nextChangedAt()
{
    qint64 now = _timing->nowMs();
    if (_lastChangeStamp >= now)
        now = _lastChangeStamp + 1;
    _lastChangeStamp = now;
    return now;
}

void OperationLogWriter::record(const StatementReport &report)
{
    try {
        if (!_timing)
            _timing = std::make_shared<QtOperationLogTiming>();
        // The filters run in order: logging allowed, outside the unlogged scope, not a select;
        // then the classified kind, the table (compared case-insensitively) and the log-table
        // guard. Failing any one drops the report without an entry.
        if (!AppDatabase::operationLogAllowed() || inUnloggedScope() || report.kind == OperationLogType::select)
            return;
        const OperationLogType kind = classify(report.kind, report.statement, report.args);
        if (kind != OperationLogType::insert && kind != OperationLogType::update && kind != OperationLogType::delete_ &&
            kind != OperationLogType::softDelete)
            return;
        const QString table = tableOf(report.statement);
        const QString lowerTable = table.toLower();
        if (lowerTable != QLatin1String("checkgroups") && lowerTable != QLatin1String("invoicegroups"))
            return;
        if (isLogTableStatement(report.statement))
            return;

        auto entry = OperationLogEntityCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces));
        entry.operation = enumName(kind);
        entry.tableAffected = table;
        entry.statement = truncate(report.statement);
        entry.args = report.args && !report.args->empty() ? std::optional<QString>(truncate(renderArgs(*report.args)))
                                                           : std::nullopt;
        entry.isSuccess = report.success;
        entry.error = report.error ? std::optional<QString>(truncate(*report.error)) : std::nullopt;
        entry.durationMs = report.durationMs;
        entry.rowsAffected = report.rowsAffected;
        entry.createdAt = _timing->nowMs();
        entry.userId = report.identity.userId;
        entry.userName = report.identity.userName;
        entry.userMobile = report.identity.mobile;
        entry.userRole = report.identity.role;
        entry.identitySource = enumName(report.identity.source);
        // These are the sync columns of a new row: a stamp from nextChangedAt, not deleted, and
        // sync_ver 0, which keeps the row out of the hard delete in removeOldLogs.
        entry.changedAt = std::optional<qint64>(nextChangedAt());
        entry.isDeleted = std::optional<bool>(false);
        entry.syncVer = std::optional<qint64>(0);
        _buffer.push_back(std::move(entry));
        scheduleFlush();
    } catch (const std::exception &e) {
        qCDebug(lcOperationLog).noquote() << "⚠️ OperationLogWriter record failed: " << e.what();
    }
}

void OperationLogWriter::scheduleFlush()
{
    // The age clock starts at the first entry buffered since the last flush and is reset only by
    // flush or dispose.
    if (!_ageRunning) {
        _ageRunning = true;
        _ageStartUs = _timing->monotonicUs();
    }
    // At 500 entries the flush is posted to the event loop rather than run inside the statement
    // being reported. Any extra posted flushes return at once on an empty buffer.
    if (_buffer.size() >= flushAtEntries) {
        _timing->post([this] { flush(); });
        return;
    }
    const qint64 left = maxBufferAgeUs - (_timing->monotonicUs() - _ageStartUs);
    if (left <= 0) {
        _timing->post([this] { flush(); });
        return;
    }
    _timing->disarm();
    // Each entry re-arms the timer with the shorter of the debounce and the age left. With entries
    // every 5 s from t = 0, each one arms 7 s until t = 25 s, where only 5 s are left, so the
    // flush comes at 30 s.
    _timing->arm(std::min(debounceUs, left), [this] { flush(); });
}

void OperationLogWriter::flush()
{
    // _flushing turns away a flush that starts while a batch is being written.
    if (_flushing || _buffer.empty() || !AppDatabase::operationLogAllowed())
        return;
    if (!_timing)
        _timing = std::make_shared<QtOperationLogTiming>();
    // The batch must be work of its own, never part of a transaction that is open right now.
    if (AppDatabase::isMounted() && AppDatabase::appDB()->inTransaction()) {
        // With a transaction open, the flush is posted again and retried later instead of writing
        // now.
        _timing->post([this] { flush(); });
        return;
    }
    _flushing = true;
    _timing->disarm();
    std::vector<OperationLogEntityCompanion> batch;
    // The buffer is swapped out before writing, so entries recorded meanwhile start a fresh buffer
    // and a fresh age clock.
    batch.swap(_buffer);
    _ageRunning = false;
    _ageStartUs = 0;
    try {
        auto db = AppDatabase::appDB();
        std::vector<BatchStatement> statements;
        for (const auto &entry : batch) {
            TableOps<OperationLogEntityTable>::validateIntegrity(entry, true);
            SqlStatement st = TableOps<OperationLogEntityTable>::insertStatement(entry);
            // Consecutive entries with the same SQL share one BatchStatement, with one argument
            // set each: three identical inserts become one statement with three argument sets.
            if (statements.empty() || statements.back().sql != st.sql)
                statements.push_back({st.sql, {}});
            statements.back().argSets.push_back(std::move(st.args));
        }
        db->batch(statements);
    } catch (const std::exception &e) {
        qCDebug(lcOperationLog).noquote() << "⚠️ OperationLogWriter flush failed: " << e.what();
    }
    _flushing = false;
}

void OperationLogWriter::dispose()
{
    try {
        flush();
    } catch (const std::exception &e) {
        qCDebug(lcOperationLog).noquote() << "⚠️ OperationLogWriter flush during dispose failed: " << e.what();
    }
    // Entries that flush left in the buffer, for instance because a transaction was open, are
    // dropped here.
    if (_timing)
        _timing->disarm();
    _buffer.clear();
    _ageRunning = false;
    _ageStartUs = 0;
}

void OperationLogWriter::removeOldLogs()
{
    if (!AppDatabase::operationLogAllowed())
        return;
    if (!_timing)
        _timing = std::make_shared<QtOperationLogTiming>();
    try {
        auto db = AppDatabase::appDB();
        const qint64 now = _timing->nowMs();
        // keepDaysMs is 14 days: 14 × 86,400,000 ms = 1,209,600,000 ms.
        const qint64 cutOff = now - keepDaysMs;
        db->update(QStringLiteral("UPDATE \"OperationLogs\" SET \"changed_at\" = ?, \"is_deleted\" = ? "
                                  "WHERE \"created_at\" < ? AND \"is_deleted\" = ?"),
                   {now, qint64(1), cutOff, qint64(0)});
        // OFFSET keepEntries picks the 20,001st newest live entry, and that entry and everything
        // at or before its created_at are soft-deleted. With 20,005 live entries this leaves the
        // newest 20,000, or fewer if several entries share the boundary stamp.
        const SqlRows boundary = db->select(QStringLiteral("SELECT \"created_at\" FROM \"OperationLogs\" WHERE "
                                                           "\"is_deleted\" = ? ORDER BY \"created_at\" DESC LIMIT 1 OFFSET ?"),
                                            {qint64(0), qint64(keepEntries)});
        if (!boundary.empty()) {
            db->update(QStringLiteral("UPDATE \"OperationLogs\" SET \"changed_at\" = ?, \"is_deleted\" = ? "
                                      "WHERE \"is_deleted\" = ? AND \"created_at\" <= ?"),
                       {now, qint64(1), qint64(0), boundary.front().integer(u"created_at")});
        }
        // Only soft-deleted rows whose sync_ver is above 0 are removed; rows still at 0 stay.
        db->remove(QStringLiteral("DELETE FROM \"OperationLogs\" WHERE \"is_deleted\" = ? AND \"sync_ver\" > ?"),
                   {qint64(1), qint64(0)});
    } catch (const std::exception &e) {
        qCDebug(lcOperationLog).noquote() << "⚠️ OperationLogWriter prune failed: " << e.what();
    }
}

} // namespace korvel
