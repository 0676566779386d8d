/*
 * Tests OperationLogWriter, the process-wide singleton that turns statement reports into buffered
 * operation-log entries and writes them to the database. Flushes happen on a 7-second debounce,
 * are capped at 30 seconds after the first buffered entry, are posted at 500 entries, and are
 * deferred during a transaction. Pruning soft-deletes the surplus and old entries.
 * FakeOperationLogTiming replaces the clocks and the timer, so the tests move time by hand and run
 * posted work themselves. WriterTest installs it and disposes the singleton before and after each
 * test, so no buffered entry or armed timer leaks between tests. TearDown also turns logging back
 * on, because that switch is static.
 */
#include "database/dao/base_dao.h"
#include "database/dao/operation_log_dao.h"
#include "database/operation_log_writer.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "core/database/database_fixture.h"
#include "operation_log_fakes.h"

using namespace korvel;

namespace {

class WriterTest : public korvel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        timing = std::make_shared<korvel::test::FakeOperationLogTiming>();
        // The fake timing must be set before any record, so every timer the writer arms is the
        // fake one.
        writer().setTiming(timing);
        writer().dispose();
    }
    void TearDown() override
    {
        writer().dispose();
        AppDatabase::setOperationLogAllowed(true);
        DatabaseTest::TearDown();
    }
    static OperationLogWriter &writer() { return OperationLogWriter::instance(); }

    static CheckGroupsEntityCompanion group(const QString &uuid)
    {
        auto c = CheckGroupsEntityCompanion::insert();
        c.uuid = uuid;
        c.importedFrom = ImportFormType::none;
        return c;
    }
    static StatementReport groupInsert()
    {
        return {QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES (?)"), OperationLogType::insert,
                SqlArgs{QString("x")}, 1, OperationLogIdentity::unknown(), true, std::nullopt, 1};
    }
    std::vector<OperationLogModel> entries()
    {
        std::vector<OperationLogModel> out;
        // The writer gives entries strictly rising changed_at values, so this order is the order
        // they were recorded.
        for (const SqlRow &row : db->select("SELECT * FROM \"OperationLogs\" ORDER BY \"changed_at\""))
            out.push_back(OperationLogModel::fromRow(row));
        return out;
    }

    std::shared_ptr<korvel::test::FakeOperationLogTiming> timing;
};

} // namespace

// --- what becomes an entry --------------------------------------------------------------------------

struct ClassifyCase {
    const char *statement;
    SqlArgs args;
    OperationLogType expected;
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, UpdatesThatSetIsDeletedToOneAreSoftDeletes)
{
    const ClassifyCase &c = GetParam();
    EXPECT_EQ(OperationLogWriter::classify(OperationLogType::update, c.statement, c.args), c.expected) << c.statement;
}

// An update becomes softDelete only when is_deleted is set to 1 or TRUE, in any case. A
// placeholder uses its argument in order: in "name = ?, is_deleted = ?" with ("n", 1) the second ?
// is 1. With "a = ?, is_deleted = ?" and only {1}, the second ? has no argument, so the statement
// stays an update.
INSTANTIATE_TEST_SUITE_P(
    Statements, ClassifyTest,
    ::testing::Values(
        ClassifyCase{R"(UPDATE "CheckGroups" SET "is_deleted" = ?, "changed_at" = ? WHERE "uuid" = ?)", {qint64(1), qint64(5), QString("g")}, OperationLogType::softDelete},
        ClassifyCase{R"(UPDATE "CheckGroups" SET "is_deleted" = ?, "changed_at" = ? WHERE "uuid" = ?)", {qint64(0), qint64(5), QString("g")}, OperationLogType::update},
        ClassifyCase{R"(UPDATE "CheckGroups" SET "name" = ?, "is_deleted" = ? WHERE "uuid" = ?)", {QString("n"), qint64(1), QString("g")}, OperationLogType::softDelete},
        ClassifyCase{R"(UPDATE CheckGroups SET is_deleted=1 WHERE uuid = ?)", {QString("g")}, OperationLogType::softDelete},
        ClassifyCase{R"(update checkgroups set IS_DELETED = TRUE)", {}, OperationLogType::softDelete},
        ClassifyCase{R"(UPDATE "CheckGroups" SET "is_deleted" = false)", {}, OperationLogType::update},
        ClassifyCase{R"(UPDATE "CheckGroups" SET "is_deleted" = ?)", {}, OperationLogType::update},
        ClassifyCase{R"(UPDATE "CheckGroups" SET "a" = ?, "is_deleted" = ?)", {qint64(1)}, OperationLogType::update},
        ClassifyCase{R"(UPDATE "CheckGroups" SET "name" = ?)", {qint64(1)}, OperationLogType::update}));

TEST(OperationLogRules, TableOfStatementAndTextCuts)
{
    // The table name is taken after INTO, UPDATE [OR ...], FROM or TABLE IF NOT EXISTS. Its
    // quotes, backticks or brackets are stripped and its case is kept, and a statement with none
    // of these gives "".
    const std::vector<std::pair<const char *, const char *>> tables{
        {R"(INSERT INTO "CheckGroups" ("uuid") VALUES (?))", "CheckGroups"},
        {R"(insert or replace into `InvoiceGroups` values (1))", "InvoiceGroups"},
        {R"(UPDATE OR IGNORE [checkgroups] SET a = 1)", "checkgroups"},
        {R"(DELETE FROM "CheckDetails" WHERE 1)", "CheckDetails"},
        {R"(SELECT * FROM   "Media")", "Media"},
        {R"(CREATE TABLE IF NOT EXISTS "OperationLogs" (x))", "OperationLogs"},
        {R"(PRAGMA user_version)", ""}};
    for (const auto &[statement, table] : tables)
        EXPECT_EQ(OperationLogWriter::tableOf(statement), QString::fromLatin1(table)) << statement;

    // Blobs are shown by size only, and NULL as "null".
    EXPECT_EQ(OperationLogWriter::renderArgs({qint64(1), QString("a"), QByteArray(3, 'x'), std::monostate{}, 2.5}),
              "[1, a, <blob 3 bytes>, null, 2.5]");
    EXPECT_EQ(OperationLogWriter::truncate(QString(8000, 'x')).size(), 8000);
    const QString cut = OperationLogWriter::truncate(QString(8001, 'x'));
    // 8001 characters exceed the 8000 limit, so the text becomes 7997 characters plus "...",
    // exactly 8000.
    EXPECT_EQ(cut, QString(7997, 'x') + "...");
    // The log table is recognised whatever the case of its name.
    EXPECT_TRUE(OperationLogWriter::isLogTableStatement(R"(insert into "operationLogs" values (1))"));
}

TEST_F(WriterTest, OnlySingleWritesOfGroupTablesBecomeEntries)
{
    BaseDao<CheckGroupsEntityTable> groups;
    groups.insertOne(group("g1"));                                     // insert
    groups.updateOne(group("g1"));                                     // update
    groups.deleteById("g1");                                           // softDelete
    groups.insertMany({group("g2"), group("g3")});                     // batch: none
    groups.getAll();                                                   // select: none
    writer().runUnlogged([&] { groups.insertOne(group("g4")); });      // unlogged: none
    BaseDao<CheckDetailsEntityTable> cheques;                          // other table: none
    auto c = CheckDetailsEntityCompanion::insert();
    c.uuid = QStringLiteral("c");
    cheques.insertOne(c);
    BaseDao<InvoiceGroupsEntityTable> invoices;
    auto inv = InvoiceGroupsEntityCompanion::insert();
    inv.uuid = QStringLiteral("i");
    invoices.insertOne(inv);                                           // insert
    EXPECT_THROW(groups.insertOne(group("g2")), std::exception);       // failing insert: entry with the error

    // Five entries: the insert, update and soft delete of g1, the invoice insert, and the failed
    // insert of g2. Batches, reads, unlogged work and the CheckDetails insert add none.
    EXPECT_EQ(writer().bufferedCount(), 5u);
    writer().flush();
    const auto logged = entries();
    ASSERT_EQ(logged.size(), 5u);
    const QStringList ops{logged[0].operation, logged[1].operation, logged[2].operation, logged[3].operation,
                          logged[4].operation};
    EXPECT_EQ(ops, (QStringList{"insert", "update", "softDelete", "insert", "insert"}));
    EXPECT_EQ(logged[0].tableAffected, "CheckGroups");
    EXPECT_EQ(logged[3].tableAffected, "InvoiceGroups");
    EXPECT_EQ(logged[0].rowsAffected, 1);
    EXPECT_EQ(logged[2].rowsAffected, 1);
    EXPECT_TRUE(logged[0].args->startsWith("["));
    EXPECT_TRUE(logged[0].isSuccess);
    EXPECT_FALSE(logged[4].isSuccess);
    EXPECT_TRUE(logged[4].error->contains("UNIQUE"));
    EXPECT_FALSE(logged[4].rowsAffected.has_value());
    // These entries carry the device identity and its fixed guest name.
    EXPECT_EQ(logged[0].identitySource, "device");
    EXPECT_EQ(logged[0].userName, "کاربر مهمان");
    for (std::size_t i = 1; i < logged.size(); ++i)
        EXPECT_GT(*logged[i].changedAt, *logged[i - 1].changedAt); // strictly rising within the same millisecond
}

TEST_F(WriterTest, NothingIsRecordedFlushedOrPrunedWhileLoggingIsOff)
{
    // The first record is buffered; the one made while logging is off is dropped.
    writer().record(groupInsert());
    AppDatabase::setOperationLogAllowed(false);
    writer().record(groupInsert());
    EXPECT_EQ(writer().bufferedCount(), 1u);
    writer().flush();
    // A flush while logging is off keeps the buffer instead of emptying it.
    EXPECT_EQ(writer().bufferedCount(), 1u);
    AppDatabase::setOperationLogAllowed(true);
    writer().flush();
    EXPECT_EQ(count("OperationLogs"), 1);
}

// --- when the buffer is written -----------------------------------------------------------------------

TEST_F(WriterTest, DebounceAfterTheLastEntry)
{
    // Each record re-arms the debounce, so the ten entries only start the 7-second wait from the
    // tenth; they span 9 s, well under the 30-second cap.
    for (int i = 0; i < 10; ++i) {
        writer().record(groupInsert());
        timing->advanceMs(1000);
    }
    EXPECT_EQ(count("OperationLogs"), 0);
    timing->advanceMs(5999); // 6.999 s after the tenth
    EXPECT_EQ(count("OperationLogs"), 0);
    timing->advanceMs(1);
    EXPECT_EQ(count("OperationLogs"), 10);
}

TEST_F(WriterTest, NeverLaterThanThirtySecondsAfterTheFirst)
{
    // Each arm uses the smaller of 7 s and the time left until 30 s after the first entry: the arm
    // at 20 s fires at 27 s, but re-arming at 25 s leaves only 5 s.
    for (int i = 0; i < 6; ++i) { // entries at 0, 5, ..., 25 s
        writer().record(groupInsert());
        timing->advanceMs(5000);
    }
    // at 30 s: the timer armed at 25 s had only 5 s left
    EXPECT_EQ(count("OperationLogs"), 6);
    EXPECT_EQ(writer().bufferedCount(), 0u);
}

TEST_F(WriterTest, FiveHundredEntriesAreWrittenAtOnce)
{
    for (int i = 0; i < 499; ++i)
        writer().record(groupInsert());
    // Below 500 entries nothing is posted; only the timer is waiting.
    EXPECT_TRUE(timing->posted.empty());
    writer().record(groupInsert());
    // The 500th entry posts a flush instead of writing in place, so nothing happens until the
    // posted work runs.
    ASSERT_EQ(timing->posted.size(), 1u);
    timing->runPosted();
    EXPECT_EQ(count("OperationLogs"), 500);
}

TEST_F(WriterTest, FailedFlushLosesOnlyItsBatch)
{
    writer().record(groupInsert());
    writer().record(groupInsert());
    AppDatabase::unpublish();
    writer().flush(); // no mounted database
    // With no database mounted, the flush drops its batch instead of keeping it for later.
    EXPECT_EQ(writer().bufferedCount(), 0u);
    AppDatabase::publish(db, folder);
    writer().record(groupInsert());
    writer().flush();
    EXPECT_EQ(count("OperationLogs"), 1);
}

TEST_F(WriterTest, FlushWaitsForAnOpenTransaction)
{
    writer().record(groupInsert());
    // A flush inside a transaction does not write there; it is posted to run after the
    // transaction.
    EXPECT_THROW(db->transaction([&] {
        writer().flush();
        throw std::runtime_error("rolled back");
    }),
                 std::runtime_error);
    timing->runPosted();
    EXPECT_EQ(count("OperationLogs"), 1); // not undone by the rollback
}

// --- pruning ----------------------------------------------------------------------------------------------

namespace {
// Inserts n log rows in one batch, one argument set per row, named prefix plus index.
void addEntries(AppDatabase &db, int n, const std::function<qint64(int)> &createdAt, qint64 isDeleted = 0, qint64 syncVer = 0,
                const QString &prefix = QStringLiteral("e"))
{
    BatchStatement st{QStringLiteral("INSERT INTO \"OperationLogs\" (\"uuid\", \"created_at\", \"is_deleted\", \"sync_ver\", "
                                     "\"operation\") VALUES (?, ?, ?, ?, 'insert')"),
                      {}};
    for (int i = 0; i < n; ++i)
        st.argSets.push_back({prefix + QString::number(i), createdAt(i), isDeleted, syncVer});
    db.batch({st});
}
} // namespace

TEST_F(WriterTest, PruningKeepsTheNewestTwentyThousand)
{
    const qint64 now = timing->wallMs;
    // created_at rises with i, so the five oldest are e0 to e4.
    addEntries(*db, 20005, [&](int i) { return now - 1000000 + i; });
    writer().removeOldLogs();
    EXPECT_EQ(count("OperationLogs", "\"is_deleted\" = 0"), 20000);
    // The surplus is soft-deleted, not removed: exactly the five rows at or before the
    // fifth-oldest time.
    EXPECT_EQ(count("OperationLogs", "\"is_deleted\" = 1 AND \"created_at\" <= " + QString::number(now - 1000000 + 4)), 5);
}

TEST_F(WriterTest, PruningTakesTiesAtTheBoundaryAndOldAndSyncedEntries)
{
    const qint64 now = timing->wallMs;
    // The two oldest rows share one time; every later row has its own.
    addEntries(*db, 20001, [&](int i) { return i < 2 ? now - 500000 : now - 400000 + i; });
    addEntries(*db, 3, [&](int) { return now - OperationLogWriter::keepDaysMs - 1; }, 0, 0, "old");
    addEntries(*db, 2, [&](int) { return now; }, 1, 4, "synced");
    addEntries(*db, 2, [&](int) { return now; }, 1, 0, "unsynced");
    writer().removeOldLogs();
    // The three rows older than keepDaysMs are soft-deleted by age, leaving 20001 recent rows, one
    // over 20000. The boundary time is shared by the two oldest, so both go, leaving 19999.
    EXPECT_EQ(count("OperationLogs", "\"is_deleted\" = 0"), 19999);
    EXPECT_EQ(count("OperationLogs", "\"uuid\" LIKE 'old%' AND \"is_deleted\" = 1"), 3);
    // Soft-deleted rows with a non-zero sync_ver are removed for good; those still at sync_ver 0
    // stay.
    EXPECT_EQ(count("OperationLogs", "\"uuid\" LIKE 'synced%'"), 0);
    EXPECT_EQ(count("OperationLogs", "\"uuid\" LIKE 'unsynced%'"), 2);
}

TEST_F(WriterTest, PruningWithoutADatabaseIsQuiet)
{
    AppDatabase::unpublish();
    EXPECT_NO_THROW(writer().removeOldLogs());
    // Republished so TearDown finds the database again.
    AppDatabase::publish(db, folder);
}
