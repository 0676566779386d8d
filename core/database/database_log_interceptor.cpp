/*
 * Stands between data-access code and the raw executor. Each statement passes through run, which
 * times it, resolves the acting identity and hands a StatementReport to this interceptor's sink or
 * else to the operation log writer, on success and on failure alike. A failure also reaches the
 * optional toast hook, the log file and the debug category before its exception is rethrown. Begin
 * is only traced, while commit and rollback are reported like statements.
 */
#include "database/database_log_interceptor.h"

#include "database/operation_log_writer.h"
#include "logger/zv_logger.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringList>

// Debug lines are off unless QT_LOGGING_RULES turns them on; the log file is the diagnostic output.
Q_LOGGING_CATEGORY(lcStatements, "korvel.database.statements", QtWarningMsg)

namespace korvel {

namespace {
// Empty until setErrorToastHook installs one, so by default a failure shows no toast.
DatabaseLogInterceptor::ErrorToastHook &toastHook()
{
    static DatabaseLogInterceptor::ErrorToastHook hook;
    return hook;
}

// The rowsOf for calls without a result: the report carries no row count.
struct NoRows {
    template <typename T>
    std::optional<qint64> operator()(const T &) const { return std::nullopt; }
};
} // namespace

void DatabaseLogInterceptor::setErrorToastHook(ErrorToastHook hook) { toastHook() = std::move(hook); }

// A statement repeated across the batch is named once, in first-seen order: two inserts into A and
// one update of B log "BATCH: " followed by the insert of A, "; " and the update of B.
QString DatabaseLogInterceptor::batchText(const std::vector<BatchStatement> &statements)
{
    QStringList distinct;
    for (const BatchStatement &s : statements) {
        if (!distinct.contains(s.sql))
            distinct << s.sql;
    }
    return QStringLiteral("BATCH: ") + distinct.join(QStringLiteral("; "));
}

void DatabaseLogInterceptor::handOver(const StatementReport &report)
{
    if (_sink)
        _sink(report);
    else
        OperationLogWriter::instance().record(report);
}

template <typename R, typename Exec, typename RowsOf>
R DatabaseLogInterceptor::run(const QString &statement, OperationLogType kind, const std::optional<SqlArgs> &args,
                              Exec &&exec, RowsOf &&rowsOf)
{
    QElapsedTimer watch;
    watch.start();
    // Resolved before the statement runs, so even a failure's report names who ran it.
    const OperationLogIdentity identity = OperationLogIdentity::resolve();
    // Starts as a success with zero duration; the later steps fill in the time, the row count and,
    // on failure, the error.
    StatementReport report{statement, kind, args, 0, identity, true, std::nullopt, std::nullopt};
    try {
        if constexpr (std::is_void_v<R>) {
            exec();
            report.durationMs = watch.elapsed();
            qCDebug(lcStatements).noquote() << QStringLiteral(" =>🟢 succeeded after %1ms").arg(report.durationMs);
            handOver(report);
        } else {
            R result = exec();
            report.durationMs = watch.elapsed();
            qCDebug(lcStatements).noquote() << QStringLiteral(" =>🟢 succeeded after %1ms").arg(report.durationMs);
            // The count comes from the finished result, and the report is handed over only after
            // exec returned.
            report.rowsAffected = rowsOf(result);
            handOver(report);
            return result;
        }
    } catch (const std::exception &e) {
        report.durationMs = watch.elapsed();
        report.success = false;
        report.error = QString::fromUtf8(e.what());
        handOver(report);
        if (const auto &hook = toastHook()) {
            // The hook's own exception is swallowed, so the log line is still written and the
            // statement's error is the one that propagates.
            try {
                hook(*report.error);
            } catch (...) {
            }
        }
        const QString line = QStringLiteral(" =>🔴 failed after %1ms (%2)").arg(report.durationMs).arg(*report.error);
        ZvLogger::log(line);
        qCDebug(lcStatements).noquote() << line;
        // Rethrowing keeps the exception's derived type, so callers that catch a specific database
        // error still see it.
        throw; // the same error, unchanged
    }
}

SqlRows DatabaseLogInterceptor::runSelect(const QString &sql, const SqlArgs &args)
{
    // A select's count is the number of rows it returned.
    return run<SqlRows>(sql, OperationLogType::select, args, [&] { return _inner.runSelect(sql, args); },
                        [](const SqlRows &rows) { return std::optional<qint64>(qint64(rows.size())); });
}

qint64 DatabaseLogInterceptor::runSelectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit)
{
    return run<qint64>(sql, OperationLogType::select, args, [&] { return _inner.runSelectEach(sql, args, visit); },
                       [](qint64 n) { return std::optional<qint64>(n); });
}

qint64 DatabaseLogInterceptor::runInsert(const QString &sql, const SqlArgs &args)
{
    // An insert always counts as one row; the inner result is not used for the count.
    return run<qint64>(sql, OperationLogType::insert, args, [&] { return _inner.runInsert(sql, args); },
                       [](qint64) { return std::optional<qint64>(1); });
}

qint64 DatabaseLogInterceptor::runUpdate(const QString &sql, const SqlArgs &args)
{
    return run<qint64>(sql, OperationLogType::update, args, [&] { return _inner.runUpdate(sql, args); },
                       [](qint64 n) { return std::optional<qint64>(n); });
}

qint64 DatabaseLogInterceptor::runDelete(const QString &sql, const SqlArgs &args)
{
    return run<qint64>(sql, OperationLogType::delete_, args, [&] { return _inner.runDelete(sql, args); },
                       [](qint64 n) { return std::optional<qint64>(n); });
}

void DatabaseLogInterceptor::runCustom(const QString &sql, const SqlArgs &args)
{
    run<void>(sql, OperationLogType::custom, args, [&] { _inner.runCustom(sql, args); }, NoRows{});
}

void DatabaseLogInterceptor::runBatched(const std::vector<BatchStatement> &statements)
{
    std::size_t argSets = 0;
    for (const BatchStatement &s : statements)
        argSets += s.argSets.size();
    // The argument values are not logged, only their total: two statements with 3 and 2 argument
    // sets log "5 argument sets".
    run<void>(batchText(statements), OperationLogType::batch,
              SqlArgs{QStringLiteral("%1 argument sets").arg(argSets)}, [&] { _inner.runBatched(statements); },
              NoRows{});
}

void DatabaseLogInterceptor::beginTransaction()
{
    // Begin goes to the debug category only, never to the operation log, so a failing begin throws
    // without a report.
    qCDebug(lcStatements).noquote() << "begin";
    _inner.beginTransaction();
}

void DatabaseLogInterceptor::commitTransaction()
{
    // Commit and rollback are reported with no arguments at all, unlike statements.
    run<void>(QStringLiteral("COMMIT TRANSACTION"), OperationLogType::transaction, std::nullopt,
              [&] { _inner.commitTransaction(); }, NoRows{});
}

void DatabaseLogInterceptor::rollbackTransaction()
{
    run<void>(QStringLiteral("ROLLBACK TRANSACTION"), OperationLogType::transaction, std::nullopt,
              [&] { _inner.rollbackTransaction(); }, NoRows{});
}

} // namespace korvel
