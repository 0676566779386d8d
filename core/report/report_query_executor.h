#pragma once
// How the report server's query endpoint reaches the workspace database. Report pages send SQL
// text from outside the application, so it runs on the server's thread, on a connection of its
// own opened read-only for each request, behind an authorizer that allows reading only, one
// statement per request, within a time budget and caps on the result's rows and size.
#include <nlohmann/json.hpp>

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace korvel {

class ReportThreadHop;

// SQL the endpoint will not run: a write, ATTACH, PRAGMA, a second statement. Answered with 400.
class ReportQueryRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A query stopped at a limit: over its time budget (503) or with a result larger than the caps
// (507). The page gets the status and the message instead of a stalled request.
class ReportQueryLimitExceeded : public std::runtime_error {
public:
    ReportQueryLimitExceeded(int status, const std::string &message) : std::runtime_error(message), status(status) {}
    int status;
};

class ReportQueryExecutor {
public:
    virtual ~ReportQueryExecutor() = default;
    // Rows as objects of their columns, blobs as arrays of byte values. `params` are bound to the
    // statement's parameters in order (texts, numbers, booleans as 1 or 0, null), so values such as
    // a selection's ids never have to be spelled into the SQL text.
    virtual std::vector<nlohmann::ordered_json> customSelect(const QString &sql, const nlohmann::ordered_json &params) = 0;
    std::vector<nlohmann::ordered_json> customSelect(const QString &sql)
    {
        return customSelect(sql, nlohmann::ordered_json::array());
    }
    virtual void customStatement(const QString &sql) = 0;
    // Stops what runs now and refuses to wait for the window's thread (the server is stopping);
    // resume() undoes it.
    virtual void cancel() {}
    virtual void resume() {}
};

struct ReportQueryLimits {
    int timeBudgetMs = 5000;
    qint64 maxRows = 100000;
    // The answer's size, counted as its JSON text (a blob byte counts four).
    qint64 maxResultBytes = 16ll * 1024 * 1024;
    // The longest text or blob a statement may make (SQLITE_LIMIT_LENGTH).
    int maxValueBytes = 8 * 1024 * 1024;
};

class KorvelReportQueryExecutor : public ReportQueryExecutor {
public:
    explicit KorvelReportQueryExecutor(ReportQueryLimits limits = {});
    ~KorvelReportQueryExecutor() override;

    // Runs on the mounted workspace's file; a "_raasCheck" / "_raasInvoice" column holding a
    // group uuid becomes that group's raas figures. The mounted file and the raas settings are
    // read on the window's thread; the query runs on the calling thread.
    std::vector<nlohmann::ordered_json> customSelect(const QString &sql, const nlohmann::ordered_json &params) override;
    using ReportQueryExecutor::customSelect;
    // The same rules as customSelect: nothing that changes the database runs.
    void customStatement(const QString &sql) override;
    void cancel() override;
    void resume() override;

private:
    std::vector<nlohmann::ordered_json> run(const QString &sql, const nlohmann::ordered_json &params, bool withComputedColumns);

    const ReportQueryLimits _limits;
    std::unique_ptr<ReportThreadHop> _hop;
    std::mutex _runningMutex;
    std::set<sqlite3 *> _running;
    std::atomic<bool> _cancelled{false};
};

} // namespace korvel
