#pragma once
// Sits in front of the workspace connection: times every statement, hands it to the operation
// log writer, and reports failures (an error toast while a user interface exists, a log line)
// before passing the executor's result or error on unchanged.
#include "database/operation_log_writer.h"
#include "database/sql/query_executor.h"
#include "model/operation_log_type.h"

#include <functional>
#include <optional>

namespace korvel {

class DatabaseLogInterceptor final : public QueryExecutor {
public:
    // Where timed statements are handed over; OperationLogWriter::instance().record by default.
    using ReportSink = std::function<void(const StatementReport &)>;
    explicit DatabaseLogInterceptor(QueryExecutor &inner, ReportSink sink = {}) : _inner(inner), _sink(std::move(sink)) {}

    SqlRows runSelect(const QString &sql, const SqlArgs &args) override;
    qint64 runSelectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit) override;
    qint64 runInsert(const QString &sql, const SqlArgs &args) override;
    qint64 runUpdate(const QString &sql, const SqlArgs &args) override;
    qint64 runDelete(const QString &sql, const SqlArgs &args) override;
    void runCustom(const QString &sql, const SqlArgs &args) override;
    void runBatched(const std::vector<BatchStatement> &statements) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;

    // Shows an error toast with the failure's text. The application shell installs it and decides
    // whether a user interface exists; without one nothing is shown.
    using ErrorToastHook = std::function<void(const QString &message)>;
    static void setErrorToastHook(ErrorToastHook hook);

    // The statement text a batch is reported with: "BATCH: " and its distinct texts joined by "; ".
    static QString batchText(const std::vector<BatchStatement> &statements);

private:
    template <typename R, typename Exec, typename RowsOf>
    R run(const QString &statement, OperationLogType kind, const std::optional<SqlArgs> &args, Exec &&exec,
          RowsOf &&rowsOf);

    void handOver(const StatementReport &report);

    QueryExecutor &_inner;
    ReportSink _sink;
};

} // namespace korvel
