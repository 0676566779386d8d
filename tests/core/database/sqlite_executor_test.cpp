// The executor keeps its reads prepared between runs: a kept statement must answer each run with
// that run's arguments only, follow schema changes, survive being asked for again from inside its
// own visitor, hold no lock between runs, and never keep the connection from closing.
#include "database/sql/sqlite_executor.h"

#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace korvel {
namespace {

class SqliteExecutorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("t.db")).toStdString();
        db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
        db->exec("INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')");
        executor = std::make_unique<SqliteExecutor>(*db);
    }
    void TearDown() override
    {
        executor.reset();
        db.reset();
    }

    QStringList names(const QString &sql, const SqlArgs &args = {})
    {
        QStringList out;
        for (const SqlRow &row : executor->runSelect(sql, args))
            out << row.text(u"name");
        return out;
    }

    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<SqliteExecutor> executor;
};

TEST_F(SqliteExecutorTest, AKeptReadAnswersEachRunWithItsOwnArguments)
{
    const QString byId = QStringLiteral("SELECT name FROM t WHERE id = ?");
    const QString byName = QStringLiteral("SELECT name FROM t WHERE name = ?");
    EXPECT_EQ(names(byId, {qint64(1)}), QStringList{"one"});
    EXPECT_EQ(names(byId, {qint64(3)}), QStringList{"three"});
    EXPECT_EQ(names(byName, {QStringLiteral("two")}), QStringList{"two"});
    EXPECT_EQ(executor->preparedReadCount(), 2u);
    // A run with no argument for the placeholder binds NULL, not the text of the run before.
    EXPECT_TRUE(names(byName).isEmpty());
    EXPECT_TRUE(names(byId, {QStringLiteral("1x")}).isEmpty());
    EXPECT_EQ(names(byId, {qint64(2)}), QStringList{"two"});
}

TEST_F(SqliteExecutorTest, AKeptReadFollowsSchemaChanges)
{
    const QString all = QStringLiteral("SELECT * FROM t ORDER BY id");
    ASSERT_EQ(executor->runSelect(all, {}).front().size(), 2);
    db->exec("ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'n'");
    const SqlRows rows = executor->runSelect(all, {});
    ASSERT_EQ(rows.front().size(), 3);
    EXPECT_EQ(rows.front().text(u"note"), QStringLiteral("n"));
    db->exec("DROP TABLE t");
    EXPECT_THROW(executor->runSelect(all, {}), SQLite::Exception);
    db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
    EXPECT_TRUE(executor->runSelect(all, {}).empty());
}

TEST_F(SqliteExecutorTest, TheSameReadFromInsideItsOwnVisitorRunsOnAStatementOfItsOwn)
{
    const QString byId = QStringLiteral("SELECT id, name FROM t WHERE id >= ? ORDER BY id");
    QStringList seen;
    executor->runSelectEach(byId, {qint64(2)}, [&](const SqlCursor &outer) {
        const qint64 id = outer.integer(0);
        // Runs to its end while the outer run is still on its row.
        for (const SqlRow &row : executor->runSelect(byId, {id + 1}))
            seen << QString::number(id) + QLatin1Char(':') + row.text(u"name");
        seen << QString::number(id) + QLatin1Char('=') + outer.text(1);
    });
    EXPECT_EQ(seen, (QStringList{"2:three", "2=two", "3=three"}));
    // Afterwards the kept statement serves again, from the start.
    EXPECT_EQ(names(byId, {qint64(1)}), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(executor->preparedReadCount(), 1u);
}

TEST_F(SqliteExecutorTest, TransactionsRunAgainAndAgainAndAMisplacedOneFailsWithoutHarm)
{
    for (int i = 0; i < 3; ++i) {
        executor->beginTransaction();
        executor->runInsert(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {QStringLiteral("kept %1").arg(i)});
        executor->commitTransaction();
        executor->beginTransaction();
        executor->runInsert(QStringLiteral("INSERT INTO t (name) VALUES ('dropped')"), {});
        executor->rollbackTransaction();
    }
    EXPECT_EQ(names(QStringLiteral("SELECT name FROM t WHERE name LIKE 'kept%' ORDER BY id")),
              (QStringList{"kept 0", "kept 1", "kept 2"}));
    EXPECT_TRUE(names(QStringLiteral("SELECT name FROM t WHERE name = 'dropped'")).isEmpty());

    EXPECT_THROW(executor->commitTransaction(), SQLite::Exception); // none open
    executor->beginTransaction();
    EXPECT_THROW(executor->beginTransaction(), SQLite::Exception); // one already open
    executor->rollbackTransaction();
    EXPECT_TRUE(db->getHandle() && sqlite3_get_autocommit(db->getHandle()));
}

TEST_F(SqliteExecutorTest, KeptReadsHoldNoLockAndOnlyTheMostRecentAreKept)
{
    for (int i = 0; i < int(SqliteExecutor::preparedReadsKept) + 10; ++i)
        EXPECT_EQ(names(QStringLiteral("SELECT name FROM t WHERE id = 1 AND %1 = %1").arg(i)).size(), 1);
    EXPECT_EQ(executor->preparedReadCount(), SqliteExecutor::preparedReadsKept);

    // A read stopped early by an error in its visitor is reset too: another connection can
    // take the file for writing right after.
    EXPECT_THROW(executor->runSelectEach(QStringLiteral("SELECT name FROM t"), {},
                                         [](const SqlCursor &) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    SQLite::Database other(path, SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    other.exec("DELETE FROM t WHERE id = 1");
    other.exec("COMMIT");
    EXPECT_EQ(names(QStringLiteral("SELECT name FROM t ORDER BY id")), (QStringList{"two", "three"}));

    // Closing finalizes them: the connection closes cleanly and the file can be opened again.
    executor.reset();
    sqlite3 *handle = db->getHandle();
    EXPECT_EQ(sqlite3_next_stmt(handle, nullptr), nullptr);
}

} // namespace
} // namespace korvel
