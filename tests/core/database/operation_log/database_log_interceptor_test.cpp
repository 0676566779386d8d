/*
 * Tests DatabaseLogInterceptor, a QueryExecutor that forwards each call to an inner executor,
 * passes a StatementReport for each timed call to a callback, shows failures through a static
 * error-toast hook and rethrows them. ScriptedExecutor plays the inner executor with canned rows
 * and row counts. Its fail switch makes every call except beginTransaction throw a SQLite
 * exception. The fixture installs the report sink and the hook in SetUp. It clears the hook in
 * TearDown, because the hook is static and would otherwise reach into a destroyed fixture in later
 * tests.
 */
#include "database/database_log_interceptor.h"

#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// An executor that answers with canned results or fails with a SQLite error.
class ScriptedExecutor final : public QueryExecutor {
public:
    // When set, every call except beginTransaction throws.
    bool fail = false;
    int begins = 0;
    SqlRows rows;
    // Returned as the row count of both update and delete.
    qint64 changed = 0;

    void maybeFail()
    {
        if (fail)
            throw SQLite::Exception("no such table: Nowhere", 1);
    }
    SqlRows runSelect(const QString &, const SqlArgs &) override { maybeFail(); return rows; }
    // A fixed row id, so the test can tell the id apart from the one-row count the report gives.
    qint64 runInsert(const QString &, const SqlArgs &) override { maybeFail(); return 42; }
    qint64 runUpdate(const QString &, const SqlArgs &) override { maybeFail(); return changed; }
    qint64 runDelete(const QString &, const SqlArgs &) override { maybeFail(); return changed; }
    void runCustom(const QString &, const SqlArgs &) override { maybeFail(); }
    void runBatched(const std::vector<BatchStatement> &) override { maybeFail(); }
    // Only counts, never fails, so the test can check that a begin is forwarded without being
    // reported.
    void beginTransaction() override { ++begins; }
    void commitTransaction() override { maybeFail(); }
    void rollbackTransaction() override { maybeFail(); }
};

class InterceptorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reports are collected in call order, and the tests index them by that order.
        interceptor = std::make_unique<DatabaseLogInterceptor>(inner, [this](const StatementReport &r) { reports.push_back(r); });
        DatabaseLogInterceptor::setErrorToastHook([this](const QString &m) { toasts << m; });
    }
    void TearDown() override { DatabaseLogInterceptor::setErrorToastHook({}); }

    ScriptedExecutor inner;
    std::unique_ptr<DatabaseLogInterceptor> interceptor;
    std::vector<StatementReport> reports;
    QStringList toasts;
};

} // namespace

TEST_F(InterceptorTest, ResultsPassThroughWithTheirRowCounts)
{
    inner.rows = SqlRows(3);
    // The bound arguments travel into the report unchanged, as the check on reports[0] shows.
    EXPECT_EQ(interceptor->runSelect("SELECT 1", {qint64(7)}).size(), 3u);
    EXPECT_EQ(interceptor->runInsert("INSERT", {}), 42);  // the row id, unchanged
    inner.changed = 0;
    EXPECT_EQ(interceptor->runUpdate("UPDATE", {}), 0);
    inner.changed = 4;
    EXPECT_EQ(interceptor->runDelete("DELETE", {}), 4);
    interceptor->runCustom("CREATE", {});

    // One report per call: an insert reports 1 row while returning the id 42, an update of 0 rows
    // reports 0, and a custom statement reports no count.
    ASSERT_EQ(reports.size(), 5u);
    const std::vector<std::pair<OperationLogType, std::optional<qint64>>> expected{
        {OperationLogType::select, 3}, {OperationLogType::insert, 1}, {OperationLogType::update, 0},
        {OperationLogType::delete_, 4}, {OperationLogType::custom, std::nullopt}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reports[i].kind, expected[i].first) << i;
        EXPECT_EQ(reports[i].rowsAffected, expected[i].second) << i;
        EXPECT_TRUE(reports[i].success);
        EXPECT_GE(reports[i].durationMs, 0);
    }
    EXPECT_EQ(reports[0].args, (SqlArgs{qint64(7)}));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(InterceptorTest, RowsReadInPlaceAreReportedAsASelectWithTheirCount)
{
    // This executor only gives whole results: the rows still reach the visitor in order.
    const auto names = std::make_shared<QStringList>(QStringList{"a", "b"});
    // The second row has a NULL first column, to exercise isNull, and a non-ASCII text, to check
    // that text() and utf8() agree.
    inner.rows = {SqlRow(names, {qint64(1), QString("x")}), SqlRow(names, {std::monostate{}, QString("ﻡ")})};
    QStringList seen;
    // runSelectEach visits each row in order and returns how many it visited, here 2.
    EXPECT_EQ(interceptor->runSelectEach("SELECT a, b", {qint64(3)}, [&](const SqlCursor &row) {
        seen << (row.isNull(0) ? QString("null") : QString::number(row.integer(0))) + "/" + row.text(1) + "/" +
                    QString::fromUtf8(row.utf8(1));
    }), 2);
    EXPECT_EQ(seen, (QStringList{"1/x/x", "null/ﻡ/ﻡ"}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, OperationLogType::select);
    EXPECT_EQ(reports[0].rowsAffected, 2);
    EXPECT_EQ(reports[0].args, (SqlArgs{qint64(3)}));

    inner.fail = true;
    // The failure is rethrown as the same exception type, then reported as unsuccessful and
    // toasted once.
    EXPECT_THROW(interceptor->runSelectEach("SELECT a", {}, [](const SqlCursor &) {}), SQLite::Exception);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].success);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(InterceptorTest, BatchesAndTransactionEndsAreHandedOverByTheirOwnTexts)
{
    interceptor->beginTransaction();
    EXPECT_EQ(inner.begins, 1);
    // The arguments add up to 2 + 1 + 0 = 3 sets, and the repeated "INSERT A" appears once in the
    // statement text.
    interceptor->runBatched({{"INSERT A", {{}, {}}}, {"INSERT B", {{}}}, {"INSERT A", {}}});
    interceptor->commitTransaction();
    interceptor->rollbackTransaction();
    ASSERT_EQ(reports.size(), 3u); // the beginning is not timed
    EXPECT_EQ(reports[0].statement, "BATCH: INSERT A; INSERT B");
    EXPECT_EQ(reports[0].kind, OperationLogType::batch);
    EXPECT_EQ(reports[0].args, (SqlArgs{QString("3 argument sets")}));
    EXPECT_EQ(reports[1].statement, "COMMIT TRANSACTION");
    EXPECT_EQ(reports[2].statement, "ROLLBACK TRANSACTION");
    EXPECT_EQ(reports[2].kind, OperationLogType::transaction);
    // Transaction ends carry no arguments at all, not an empty list.
    EXPECT_FALSE(reports[2].args.has_value());
}

TEST_F(InterceptorTest, FailuresAreReportedToastedAndRethrownUnchanged)
{
    inner.fail = true;
    try {
        interceptor->runSelect("SELECT * FROM Nowhere", {});
        FAIL();
    } catch (const SQLite::Exception &e) {
        // The exception reaches the caller with its message and error code untouched.
        EXPECT_STREQ(e.what(), "no such table: Nowhere");
        EXPECT_EQ(e.getErrorCode(), 1);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].success);
    EXPECT_EQ(reports[0].error, QString("no such table: Nowhere"));
    // A failed call has no row count.
    EXPECT_FALSE(reports[0].rowsAffected.has_value());
    EXPECT_EQ(toasts, QStringList{"no such table: Nowhere"});

    // Without a user interface (no hook) nothing is shown, and the error still passes.
    DatabaseLogInterceptor::setErrorToastHook({});
    // fail is still set, so the commit throws. The report is still made, but with the hook cleared
    // no toast is added.
    EXPECT_THROW(interceptor->commitTransaction(), SQLite::Exception);
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(reports.size(), 2u);
}
