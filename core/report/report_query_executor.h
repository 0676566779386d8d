#pragma once
// How the report server's query endpoint reaches the workspace database. Report pages send SQL
// text from outside the application, so it runs on a connection of its own, opened read-only,
// behind an authorizer that allows reading only, one statement per request.
#include <nlohmann/json.hpp>

#include <QString>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace korvel {

// SQL the endpoint will not run: a write, ATTACH, PRAGMA, a second statement. Answered with 400.
class ReportQueryRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReportQueryExecutor {
public:
    virtual ~ReportQueryExecutor() = default;
    // Rows as objects of their columns, blobs as arrays of byte values.
    virtual std::vector<nlohmann::ordered_json> customSelect(const QString &sql) = 0;
    virtual void customStatement(const QString &sql) = 0;
};

class KorvelReportQueryExecutor : public ReportQueryExecutor {
public:
    KorvelReportQueryExecutor() = default;
    ~KorvelReportQueryExecutor() override;

    // Runs on the mounted workspace's file; a "_raasCheck" / "_raasInvoice" column holding a
    // group uuid becomes that group's raas figures.
    std::vector<nlohmann::ordered_json> customSelect(const QString &sql) override;
    // The same rules as customSelect: nothing that changes the database runs.
    void customStatement(const QString &sql) override;

    // The read-only query itself over a file, without the computed columns.
    static std::vector<nlohmann::ordered_json> runReadOnly(sqlite3 *db, const QString &sql);

private:
    sqlite3 *connection();
    void closeConnection();

    sqlite3 *_db = nullptr;
    QString _path;
};

} // namespace korvel
