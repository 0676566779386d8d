// Rows visited on a worker while the statement is read on: every row reaches its visitor once, in
// order, with the cells a direct read gives (every storage class), tasks run between the rows they
// were handed between, a short result costs no thread, and a failing visit or statement ends it all
// cleanly with its error.
#include "database/sql/overlapped_visit.h"
#include "database/sql/sqlite_executor.h"

#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace korvel {
namespace {

class OverlappedVisitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<SQLite::Database>(dir.filePath(QStringLiteral("t.db")).toStdString(),
                                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, r REAL, s TEXT, b BLOB)");
        // Every storage class in every column now and then, texts of every length (none, non-Latin,
        // a long one), blobs with zero bytes in them and empty ones.
        SQLite::Statement insert(*db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)");
        db->exec("BEGIN");
        for (int i = 1; i <= kRows; ++i) {
            insert.bind(1, i);
            if (i % 7 == 0)
                insert.bind(2);
            else if (i % 11 == 0)
                insert.bind(2, std::string("text in a number column"));
            else
                insert.bind(2, int64_t(i) * int64_t(1'000'000'007));
            if (i % 5 == 0)
                insert.bind(3);
            else
                insert.bind(3, i * 0.1 - 17.25);
            const std::string text = i % 13 == 0 ? std::string() : i % 3 == 0 ? std::string("چک ") + std::to_string(i)
                                                                              : std::string(std::size_t(i % 300), 'x');
            if (i % 17 == 0)
                insert.bind(4);
            else
                insert.bind(4, text);
            const char blob[] = {'\0', char(i & 0xff), '\0', 'z'};
            if (i % 2 == 0)
                insert.bind(5, blob, i % 4 == 0 ? 0 : int(sizeof blob));
            else
                insert.bind(5, double(i));
            insert.exec();
            insert.reset();
        }
        db->exec("COMMIT");
        executor = std::make_unique<SqliteExecutor>(*db);
    }

    // A row as text: each cell's storage class and what a typed read gives.
    static QString describe(const SqlCursor &row)
    {
        QString out;
        for (int i = 0; i < row.columnCount(); ++i) {
            switch (row.type(i)) {
            case SqlCellType::null: out += QStringLiteral("null|"); break;
            case SqlCellType::integer: out += QStringLiteral("i%1|").arg(row.integer(i)); break;
            case SqlCellType::real: out += QStringLiteral("r%1|").arg(row.real(i), 0, 'g', 17); break;
            case SqlCellType::text: out += QStringLiteral("t%1:%2|").arg(row.text(i), QString::fromUtf8(row.utf8(i))); break;
            case SqlCellType::blob:
                out += QStringLiteral("b%1|").arg(QString::fromLatin1(std::get<QByteArray>(row.value(i)).toHex()));
                break;
            }
        }
        return out;
    }

    qint64 selectAll(const SqlRowVisitor &visit, const char *where = "")
    {
        return executor->runSelectEach(QStringLiteral("SELECT * FROM t %1 ORDER BY id").arg(QLatin1String(where)), {}, visit);
    }

    static constexpr int kRows = 6000;
    QTemporaryDir dir;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<SqliteExecutor> executor;
};

TEST_F(OverlappedVisitTest, EveryRowIsVisitedInOrderWithTheCellsADirectReadGives)
{
    QStringList direct;
    selectAll([&](const SqlCursor &row) { direct << describe(row); });
    ASSERT_EQ(direct.size(), kRows);

    QStringList visited;
    QList<int> marks; // how many rows each task saw visited before it
    std::thread::id caller = std::this_thread::get_id();
    int onOtherThreads = 0;
    const SqlRowVisitor visit = [&](const SqlCursor &row) {
        visited << describe(row);
        onOtherThreads += std::this_thread::get_id() != caller ? 1 : 0;
    };
    OverlappedVisits visits;
    EXPECT_EQ(visits.select([&](const SqlRowVisitor &v) { return selectAll(v); }, visit), kRows);
    visits.then([&] { marks << int(visited.size()); });
    EXPECT_EQ(visits.select([&](const SqlRowVisitor &v) { return selectAll(v, "WHERE id <= 10"); }, visit), 10);
    visits.then([&] { marks << int(visited.size()); });
    visits.finish();

    EXPECT_EQ(visited.mid(0, kRows), direct);
    EXPECT_EQ(visited.mid(kRows), direct.mid(0, 10));
    EXPECT_EQ(marks, (QList<int>{kRows, kRows + 10}));
    // The first rows in place, the rest beside the reading.
    if (std::thread::hardware_concurrency() >= 2)
        EXPECT_EQ(onOtherThreads, kRows + 10 - OverlappedVisits::inlineRows);

    // Visits after finish() are made in place, as are all of a short read and of one not overlapped.
    for (bool overlap : {true, false}) {
        OverlappedVisits again(overlap);
        visited.clear();
        onOtherThreads = 0;
        again.select([&](const SqlRowVisitor &v) { return selectAll(v, "WHERE id <= 100"); }, visit);
        again.then([&] { marks << int(visited.size()); });
        if (!overlap)
            again.select([&](const SqlRowVisitor &v) { return selectAll(v); }, visit);
        again.finish();
        EXPECT_EQ(visited.size(), overlap ? 100 : 100 + kRows);
        EXPECT_EQ(marks.last(), 100);
        EXPECT_EQ(onOtherThreads, 0);
    }
}

TEST_F(OverlappedVisitTest, AFailingVisitOrStatementEndsItAllWithItsError)
{
    // A visit on the worker fails: no later visit or task runs, finish() throws its error.
    int visits = 0;
    bool taskRan = false;
    {
        OverlappedVisits overlapped;
        overlapped.select([&](const SqlRowVisitor &v) { return selectAll(v); },
                          [&](const SqlCursor &row) {
                              ++visits;
                              if (row.integer(0) == 3000)
                                  throw std::runtime_error("row 3000");
                          });
        overlapped.then([&] { taskRan = true; });
        EXPECT_THROW(
            {
                try {
                    overlapped.finish();
                } catch (const std::runtime_error &e) {
                    EXPECT_STREQ(e.what(), "row 3000");
                    throw;
                }
            },
            std::runtime_error);
    }
    EXPECT_EQ(visits, 3000);
    EXPECT_FALSE(taskRan);

    // The statement fails while rows wait on the worker: its error comes out of select(), and the
    // visits left are dropped when the object goes.
    visits = 0;
    {
        OverlappedVisits overlapped;
        EXPECT_THROW(overlapped.select(
                         [&](const SqlRowVisitor &v) {
                             selectAll(v);
                             return executor->runSelectEach(QStringLiteral("SELECT * FROM nowhere"), {}, v);
                         },
                         [&](const SqlCursor &) { ++visits; }),
                     SQLite::Exception);
    }
    EXPECT_LE(visits, kRows);
    // The connection reads on afterwards.
    EXPECT_EQ(selectAll([](const SqlCursor &) {}), kRows);
}

} // namespace
} // namespace korvel
