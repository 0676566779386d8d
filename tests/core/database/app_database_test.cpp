/*
 * Checks AppDatabase against real SQLite files, starting with each table's creation statement,
 * matched whole and in creation order. It also checks that the file and schema appear only at the
 * first statement, and that files with another user_version (2, 7 or -1 here) are refused and left
 * byte-identical. Helpers write database files straight through SQLiteCpp, bypassing AppDatabase,
 * to set up files that exist beforehand. The statement tests cover transactions with nested
 * rollback, all-or-nothing batches, typed round trips, UTF-8 text binding and the in-place row
 * cursor. The last tests run without the fixture and cover the process-wide mount and how
 * dbFolderPath chooses between the mounted folder and the workspace hook.
 */
#include "database/app_database.h"
#include "database/sql/database_errors.h"
#include "database_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <SQLiteCpp/Database.h>

using namespace korvel;
using korvel::test::DatabaseTest;

namespace {

// SHA-256 of the whole file, or an empty array when the file cannot be opened; comparing two
// hashes shows whether a refused file was written to.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Writes a database file straight through SQLiteCpp, outside AppDatabase, under the file name
// AppDatabase expects, and stamps user_version with the given value. withTables adds only the
// first schema entity's table, CheckDetails.
void makeFileWithVersion(const QString &folder, int version, bool withTables)
{
    QDir().mkpath(folder);
    SQLite::Database raw(QDir(folder).filePath(AppDatabase::databaseFileName).toStdString(),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    if (withTables)
        raw.exec(AppDatabase::allSchemaEntities().at(0).createStatement.toStdString());
    raw.exec("PRAGMA user_version = " + std::to_string(version));
}

} // namespace

// --- the exact creation statements, in schema order ----------------------------------------------

struct DdlCase {
    // Expected table name and its exact creation statement; the index paired with it picks the
    // entity from allSchemaEntities().
    const char *table;
    const char *ddl;
};

class SchemaDdlTest : public ::testing::TestWithParam<std::pair<int, DdlCase>> {};

TEST_P(SchemaDdlTest, CreateStatementIsExact)
{
    // The index must match the entity's position, so reordering allSchemaEntities fails these
    // cases as surely as changing a statement does.
    const auto &[index, expected] = GetParam();
    const SchemaEntity &entity = AppDatabase::allSchemaEntities().at(std::size_t(index));
    EXPECT_EQ(entity.name, QString::fromLatin1(expected.table));
    EXPECT_EQ(entity.createStatement, QString::fromUtf8(expected.ddl));
}

// Eight cases, one per table, in the order the opening test below reads from sqlite_master.
// Statements are compared as whole strings, so even a changed space or quote fails.
INSTANTIATE_TEST_SUITE_P(
    AllTables, SchemaDdlTest,
    ::testing::Values(
        std::pair{0, DdlCase{"CheckDetails",
            R"(CREATE TABLE IF NOT EXISTS "CheckDetails" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "uuid" TEXT NOT NULL DEFAULT '', "check_group_id" TEXT NOT NULL DEFAULT '', "price" REAL NOT NULL DEFAULT 0.0, "date" INTEGER NOT NULL DEFAULT 0, "offset_date" INTEGER NOT NULL DEFAULT 0, "is_active" INTEGER NOT NULL DEFAULT 0 CHECK ("is_active" IN (0, 1)), "created_at" INTEGER NOT NULL DEFAULT 0, "description" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("uuid"));)"}},
        std::pair{1, DdlCase{"Media",
            R"(CREATE TABLE IF NOT EXISTS "Media" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "uuid" TEXT NOT NULL DEFAULT '', "url" TEXT NOT NULL DEFAULT '', "file_path" TEXT NULL, "hollbex_media_key" TEXT NULL, "mime_type" TEXT NULL, "size_bytes" INTEGER NULL, "created_at" INTEGER NULL, PRIMARY KEY ("uuid"));)"}},
        std::pair{2, DdlCase{"CheckGroups",
            R"(CREATE TABLE IF NOT EXISTS "CheckGroups" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "uuid" TEXT NOT NULL DEFAULT '', "name" TEXT NOT NULL DEFAULT '', "payee" TEXT NOT NULL DEFAULT '', "color_id" TEXT NOT NULL DEFAULT 'none', "color_label" TEXT NULL DEFAULT '', "offset_date" INTEGER NULL DEFAULT 0, "is_advanced" INTEGER NOT NULL DEFAULT 0 CHECK ("is_advanced" IN (0, 1)), "interest_percent" REAL NULL DEFAULT 0.0, "media_id" TEXT NULL REFERENCES Media (uuid) ON UPDATE CASCADE ON DELETE SET NULL, "image_url" TEXT NOT NULL DEFAULT '', "description" TEXT NOT NULL DEFAULT '', "imported_from" TEXT NOT NULL DEFAULT '', "order" REAL NOT NULL DEFAULT 0.0, "created_at" INTEGER NOT NULL DEFAULT 0, "created_by" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("uuid"));)"}},
        std::pair{3, DdlCase{"InvoiceDetails",
            R"(CREATE TABLE IF NOT EXISTS "InvoiceDetails" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "uuid" TEXT NOT NULL DEFAULT '', "invoice_group_id" TEXT NOT NULL DEFAULT '', "price" REAL NOT NULL DEFAULT 0.0, "date" INTEGER NOT NULL DEFAULT 0, "settlement_duration" INTEGER NOT NULL DEFAULT 0, "settlement_type" TEXT NOT NULL DEFAULT 'daily', "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), "created_at" INTEGER NOT NULL DEFAULT 0, "description" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("uuid"));)"}},
        std::pair{4, DdlCase{"InvoiceGroups",
            R"(CREATE TABLE IF NOT EXISTS "InvoiceGroups" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "uuid" TEXT NOT NULL DEFAULT '', "name" TEXT NOT NULL DEFAULT '', "payee" TEXT NOT NULL DEFAULT '', "discard_weight" INTEGER NOT NULL DEFAULT 0 CHECK ("discard_weight" IN (0, 1)), "color_id" TEXT NOT NULL DEFAULT 'none', "color_label" TEXT NULL DEFAULT '', "media_id" TEXT NULL REFERENCES Media (uuid) ON UPDATE CASCADE ON DELETE SET NULL, "image_url" TEXT NOT NULL DEFAULT '', "description" TEXT NOT NULL DEFAULT '', "imported_from" TEXT NOT NULL DEFAULT '', "order" REAL NOT NULL DEFAULT 0.0, "created_at" INTEGER NOT NULL DEFAULT 0, "created_by" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("uuid"));)"}},
        std::pair{5, DdlCase{"PrintConfig",
            R"(CREATE TABLE IF NOT EXISTS "PrintConfig" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "config" TEXT NOT NULL DEFAULT '', "uuid" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("uuid"));)"}},
        std::pair{6, DdlCase{"Notifications",
            R"(CREATE TABLE IF NOT EXISTS "Notifications" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "uuid" TEXT NOT NULL DEFAULT '', "title" TEXT NOT NULL DEFAULT '', "body" TEXT NOT NULL DEFAULT '', "scheduled_at" INTEGER NOT NULL DEFAULT 0, "notif_id" INTEGER NOT NULL DEFAULT 0, "related_item_id" TEXT NULL, "related_item_type" TEXT NULL, "created_at" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY ("uuid"));)"}},
        std::pair{7, DdlCase{"OperationLogs",
            R"(CREATE TABLE IF NOT EXISTS "OperationLogs" ("changed_at" INTEGER NULL DEFAULT 0, "is_deleted" INTEGER NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "sync_ver" INTEGER NULL DEFAULT 0, "uuid" TEXT NOT NULL, "operation" TEXT NOT NULL DEFAULT '', "table_affected" TEXT NOT NULL DEFAULT '', "statement" TEXT NOT NULL DEFAULT '', "args" TEXT NULL, "is_success" INTEGER NOT NULL DEFAULT 1 CHECK ("is_success" IN (0, 1)), "error" TEXT NULL, "duration_ms" INTEGER NOT NULL DEFAULT 0, "rows_affected" INTEGER NULL, "created_at" INTEGER NOT NULL DEFAULT 0, "user_id" TEXT NOT NULL DEFAULT '', "user_name" TEXT NOT NULL DEFAULT '', "user_mobile" TEXT NULL, "user_role" TEXT NULL, "identity_source" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("uuid"));)"}}));

// --- opening ---------------------------------------------------------------------------------------

TEST_F(DatabaseTest, MountingTouchesNoFileUntilTheFirstStatement)
{
    // Before the first statement the workspace folder does not exist and the connection is closed:
    // mounting alone opens nothing.
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_FALSE(db->connection().isOpen());

    // The first statement opens the connection, creates the file and applies the schema.
    db->select(QStringLiteral("SELECT 1"));

    EXPECT_TRUE(QFile::exists(filePath()));
    SQLite::Database raw(filePath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version").getInt(), 1);
    // Rowid order in sqlite_master follows creation order, so this shows the tables were created
    // in the order allSchemaEntities lists them.
    SQLite::Statement tables(raw, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    QStringList names;
    while (tables.executeStep())
        names << QString::fromStdString(tables.getColumn(0).getString());
    EXPECT_EQ(names, (QStringList{"CheckDetails", "Media", "CheckGroups", "InvoiceDetails", "InvoiceGroups",
                                  "PrintConfig", "Notifications", "OperationLogs"}));
    // foreign_keys is a per-connection setting in SQLite, so this reads the new read-only
    // connection's state, not AppDatabase's.
    EXPECT_EQ(raw.execAndGet("PRAGMA foreign_keys").getInt(), 0);
}

TEST_F(DatabaseTest, VersionOneFileIsTakenAsItIsEvenWithoutAllTables)
{
    makeFileWithVersion(folder, 1, true); // only CheckDetails
    // A version-1 file is accepted without adding the tables it lacks: CheckDetails counts zero
    // rows, while reading CheckGroups throws.
    EXPECT_EQ(count("CheckDetails"), 0);
    EXPECT_THROW(db->select(QStringLiteral("SELECT * FROM \"CheckGroups\"")), std::exception);
}

TEST_F(DatabaseTest, SyncLookupsUseTheirIndexesInNewFilesAndInFilesMadeBeforeThem)
{
    // Collects the planner's detail text for the sync lookup on every table: rows changed after a
    // given time or not yet synced.
    const auto plansOf = [](AppDatabase &database) {
        QStringList plans;
        for (const SchemaEntity &entity : AppDatabase::allSchemaEntities())
            for (const SqlRow &row : database.select(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM \"%1\" WHERE changed_at > ? "
                                                                    "OR sync_ver <= 0")
                                                         .arg(entity.name),
                                                     {qint64(5)}))
                plans << row.text(u"detail");
        return plans.join(QLatin1Char('\n'));
    };
    // A file of this version made before the indexes existed: its tables and version only.
    {
        // Built through raw SQLiteCpp, so the file has every table and version 1 but none of the
        // indexes.
        QDir().mkpath(folder);
        SQLite::Database raw(filePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const SchemaEntity &entity : AppDatabase::allSchemaEntities())
            raw.exec(entity.createStatement.toStdString());
        raw.exec("PRAGMA user_version = 1");
    }
    // A second database in a new subfolder, created from nothing, for comparison.
    const auto fresh = AppDatabase::forWorkspaceFolder(folder + QStringLiteral("/fresh"));
    // Both databases must show both indexes on every table: the file made above, opened through
    // the fixture's db, and the fresh one. So opening a version-1 file adds the indexes it lacks,
    // unlike the missing tables in the previous test.
    for (AppDatabase *database : {db.get(), fresh.get()}) {
        const QString plans = plansOf(*database);
        for (const SchemaEntity &entity : AppDatabase::allSchemaEntities()) {
            // Each table has an index named after it with the suffix _changed_at, and one with the
            // suffix _unsynced, which serves the sync_ver condition.
            EXPECT_TRUE(plans.contains(QStringLiteral("USING INDEX %1_changed_at (changed_at>?)").arg(entity.name))) << plans.toStdString();
            EXPECT_TRUE(plans.contains(QStringLiteral("USING INDEX %1_unsynced (sync_ver<?)").arg(entity.name))) << plans.toStdString();
        }
    }
    fresh->close();
}

TEST_F(DatabaseTest, TextArgumentsAreStoredAsTheirUtf8InReadsWritesAndBatches)
{
    // Persian text plus an emoji outside the Basic Multilingual Plane, which QString holds as a
    // surrogate pair.
    const QString persian = QStringLiteral("چک ۱۴۰۳ — 😀");
    const QString broken = QString(QChar(0xD800)) + QStringLiteral("x"); // a lone surrogate
    db->insert(QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\", \"name\") VALUES (?, ?)"), {QStringLiteral("a"), persian});
    // batch takes a statement and a list of argument rows, and binds each row in turn.
    db->batch({{QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\", \"name\") VALUES (?, ?)"),
                {{QStringLiteral("b"), broken}, {QStringLiteral("c"), QString()}}}});
    const auto name = [&](const char *uuid) {
        // CAST(name AS BLOB) exposes the stored bytes, so the text's encoding can be compared
        // directly.
        return db->select(QStringLiteral("SELECT name, CAST(name AS BLOB) AS bytes FROM \"CheckGroups\" WHERE uuid = ?"),
                          {QString::fromLatin1(uuid)})
            .at(0);
    };
    EXPECT_EQ(name("a").text(u"name"), persian);
    EXPECT_EQ(std::get<QByteArray>(name("a")[u"bytes"]), persian.toUtf8());
    EXPECT_EQ(std::get<QByteArray>(name("b")[u"bytes"]), broken.toUtf8()); // replaced, never stored as a bare surrogate
    // name is NOT NULL in the CheckGroups statement, so the null QString must have been bound as
    // empty text; a NULL would have failed the whole batch.
    EXPECT_EQ(name("c").text(u"name"), QString());
    // A bound text argument in a WHERE clause matches the stored bytes, so looking a row up by
    // name finds it.
    EXPECT_EQ(db->select(QStringLiteral("SELECT uuid FROM \"CheckGroups\" WHERE name = ?"), {persian}).size(), 1u);
}

class NewerSchemaTest : public DatabaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(NewerSchemaTest, IsRefusedAndLeftUntouched)
{
    // Writes a file with the parameter's version and the CheckDetails table before AppDatabase
    // touches it.
    makeFileWithVersion(folder, GetParam(), true);
    const QByteArray before = fileHash(filePath());

    try {
        // The first statement must throw DatabaseStateError, and its message must name the version
        // found.
        db->select(QStringLiteral("SELECT * FROM \"CheckDetails\""));
        FAIL() << "a file of another schema version was opened";
    } catch (const DatabaseStateError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("schema version %1").arg(GetParam())))
            << e.what();
    }
    // Every later statement fails the same way, and nothing was written.
    EXPECT_THROW(db->insert(QStringLiteral("INSERT INTO \"CheckDetails\" (\"uuid\") VALUES ('a')")),
                 DatabaseStateError);
    // After closing, the file's hash and version are unchanged, so the refused file was never
    // written.
    db->close();
    EXPECT_EQ(fileHash(filePath()), before);
    SQLite::Database raw(filePath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version").getInt(), GetParam());
}

// A higher version, a much higher one and a negative one; none of them equals 1, the version the
// earlier tests accept.
INSTANTIATE_TEST_SUITE_P(Versions, NewerSchemaTest, ::testing::Values(2, 7, -1));

TEST_F(DatabaseTest, SchemaCreationFailureSticksToThisDatabase)
{
    // A folder path that is a file cannot hold the database.
    QDir().mkpath(QFileInfo(folder).path());
    // A plain file at the workspace folder path takes the place of the directory the database
    // needs.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Each statement throws; the second is not let through after the first failure.
    EXPECT_THROW(db->select(QStringLiteral("SELECT 1")), std::exception);
    EXPECT_THROW(db->select(QStringLiteral("SELECT 1")), std::exception);
}

TEST_F(DatabaseTest, ClosedDatabaseRefusesStatements)
{
    // The first select opens the connection so that close has something to close; afterwards
    // statements throw DatabaseStateError instead of reopening it.
    db->select(QStringLiteral("SELECT 1"));
    db->close();
    EXPECT_THROW(db->select(QStringLiteral("SELECT 1")), DatabaseStateError);
}

// --- statements ------------------------------------------------------------------------------------

TEST_F(DatabaseTest, TransactionCommitsOrRollsBackAsAWhole)
{
    const QString ins = QStringLiteral("INSERT INTO \"CheckDetails\" (\"uuid\") VALUES (?)");
    db->transaction([&] { db->insert(ins, {QString("a")}); });
    // An exception inside a unit rolls back the whole unit, including "b", inserted before the
    // conflict, and passes the exception on.
    EXPECT_THROW(db->transaction([&] {
        db->insert(ins, {QString("b")});
        db->insert(ins, {QString("a")}); // primary key conflict
    }),
                 std::exception);
    EXPECT_EQ(count("CheckDetails"), 1);
    // The failed unit leaves no open transaction behind.
    EXPECT_FALSE(db->inTransaction());

    // A failing nested unit rolls back only itself when the outer one handles the error.
    db->transaction([&] {
        db->insert(ins, {QString("c")});
        try {
            // The inner unit's throw undoes only "d"; the outer unit catches the error and still
            // commits "c".
            db->transaction([&] {
                db->insert(ins, {QString("d")});
                throw std::runtime_error("inner failure");
            });
        } catch (const std::runtime_error &) {
        }
    });
    EXPECT_EQ(count("CheckDetails", "\"uuid\" IN ('c', 'd')"), 1);
}

TEST_F(DatabaseTest, BatchIsAllOrNothing)
{
    const QString ins = QStringLiteral("INSERT INTO \"CheckDetails\" (\"uuid\", \"price\") VALUES (?, ?)");
    db->batch({{ins, {{QString("a"), 1.0}, {QString("b"), 2.0}}}});
    EXPECT_EQ(count("CheckDetails"), 2);
    // "c" goes in before the conflicting "a" and is rolled back with it, so the count stays at 2.
    EXPECT_THROW(db->batch({{ins, {{QString("c"), 1.0}, {QString("a"), 2.0}}}}), std::exception);
    EXPECT_EQ(count("CheckDetails"), 2);
}

TEST_F(DatabaseTest, ValuesRoundTripByType)
{
    // Binds an apostrophe in text, std::monostate as NULL, and 9007199254740993. That number is
    // 2^53 + 1 and has no exact double, so reading it back equal shows it is stored and read as an
    // integer.
    db->insert(QStringLiteral("INSERT INTO \"Media\" (\"uuid\", \"url\", \"file_path\", \"size_bytes\") VALUES (?, ?, ?, ?)"),
               {QString("m"), QString("ﻡ's"), std::monostate{}, qint64(9007199254740993)});
    const SqlRow row = db->select(QStringLiteral("SELECT * FROM \"Media\"")).at(0);
    EXPECT_EQ(row[u"url"], SqlValue(QString("ﻡ's")));
    EXPECT_TRUE(isSqlNull(row[u"file_path"]));
    EXPECT_EQ(row[u"size_bytes"], SqlValue(qint64(9007199254740993)));
}

TEST_F(DatabaseTest, RowsReadInPlaceMatchTheRowsSelected)
{
    // Two rows covering integer, real, text with an escaped quote, blob, NULL and empty text. The
    // second row has a negative integer, 0.0, an empty blob X'' and a non-NULL fifth column.
    const QString sql = QStringLiteral("SELECT 7, 2.5, 'ﻡ''s', X'0001FF', NULL, '' UNION ALL SELECT -1, 0.0, 'b', X'', 3, 'x'");
    const SqlRows rows = db->select(sql);
    std::vector<std::vector<SqlValue>> seen;
    QList<QByteArray> utf8;
    // selectEach calls the callback once per row with a cursor over that row, and returns the
    // number of rows.
    const qint64 n = db->selectEach(sql, {}, [&](const SqlCursor &row) {
        std::vector<SqlValue> cells;
        for (int i = 0; i < row.columnCount(); ++i)
            cells.push_back(row.value(i));
        seen.push_back(cells);
        // utf8(2) reads column 2's text as UTF-8 bytes.
        utf8 << row.utf8(2).toByteArray();
        EXPECT_EQ(row.type(0), SqlCellType::integer);
        // The types hold in both rows, including 0.0 as real and the empty X'' as blob.
        EXPECT_EQ(row.type(1), SqlCellType::real);
        EXPECT_EQ(row.type(3), SqlCellType::blob);
    });
    ASSERT_EQ(n, 2);
    ASSERT_EQ(seen.size(), rows.size());
    // Each cell read in place must equal the cell that select returned for the same row and
    // column.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(int(seen[r].size()), rows[r].size());
        for (int i = 0; i < rows[r].size(); ++i)
            EXPECT_EQ(seen[r][std::size_t(i)], rows[r].at(i)) << r << ":" << i;
    }
    EXPECT_EQ(utf8, (QList<QByteArray>{QString("ﻡ's").toUtf8(), "b"}));
    // A statement on a table that does not exist throws from selectEach.
    EXPECT_THROW(db->selectEach(QStringLiteral("SELECT * FROM \"Nowhere\""), {}, [](const SqlCursor &) {}), std::exception);
}

// --- process-wide state ----------------------------------------------------------------------------

TEST(AppDatabaseMount, ReadingWithNothingMountedFails)
{
    // A plain TEST, without the fixture, so nothing is mounted at the start.
    ASSERT_FALSE(AppDatabase::isMounted());
    try {
        AppDatabase::appDB();
        FAIL();
    } catch (const DatabaseStateError &e) {
        EXPECT_STREQ(e.what(), "AppDatabase.appDB read before a workspace was mounted. "
                               "WorkspaceManager.bootstrap() must complete before any database access.");
    }
}

TEST(AppDatabaseMount, DbFolderPathFollowsMountThenManager)
{
    // Returns dbFolderPath's exception message, or an empty string when it does not throw.
    auto messageOf = [] {
        try {
            AppDatabase::dbFolderPath();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // With no workspace hook set, dbFolderPath fails with the manager message.
    AppDatabase::setCurrentWorkspaceFolderHook({});
    EXPECT_EQ(messageOf(), "WorkspaceManager used before WorkspaceManager.bootstrapApp().");

    // A hook that returns no folder means no workspace is mounted.
    AppDatabase::setCurrentWorkspaceFolderHook([] { return std::optional<QString>(); });
    EXPECT_EQ(messageOf(), "dbFolderPath() called before a workspace was mounted.");

    QTemporaryDir tmp;
    const QString current = tmp.filePath("workspaces/current");
    // A path from the hook is returned as it is, and its directory is created if it is missing.
    AppDatabase::setCurrentWorkspaceFolderHook([current] { return std::optional<QString>(current); });
    EXPECT_EQ(AppDatabase::dbFolderPath(), current);
    EXPECT_TRUE(QDir(current).exists());

    auto db = AppDatabase::forWorkspaceFolder(tmp.filePath("workspaces/mounted"));
    // A published database's folder takes precedence over the hook's path, and appDB returns the
    // published instance.
    AppDatabase::publish(db, tmp.filePath("workspaces/mounted"));
    EXPECT_EQ(AppDatabase::dbFolderPath(), tmp.filePath("workspaces/mounted"));
    EXPECT_EQ(AppDatabase::appDB(), db);
    // Unpublishing clears the mounted folder, and the hook is reset so that later tests start with
    // none.
    AppDatabase::unpublish();
    EXPECT_FALSE(AppDatabase::mountedFolder().has_value());
    AppDatabase::setCurrentWorkspaceFolderHook({});
}
