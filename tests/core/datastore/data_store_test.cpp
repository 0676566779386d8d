// The table-sync engine against the fake backend: the request it builds, how it applies the
// answer, its cursors and checksums, and its failures.
#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "database/database_change_notifier.h"
#include "database/operation_log_writer.h"
#include "datastore/datastore_exception.h"
#include "support/fake_datastore.h"
#include "support/sync_test_device.h"
#include "support/temp_home.h"
#include "preferences/korvel_preference.h"

namespace korvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Drives the table-sync engine end to end: each test gets a temporary home, a started backend
// whose server accepts team-1 with token-1, and a device pointed at the backend's address. Tests
// seed or edit rows on the server, run device->sync(), and then check three things: the request
// body the backend recorded, the rows written to the local database, and the cursors read back
// through the cursor manager. Checksum tests compare the table hash with checksumOfRows over the
// same rows rebuilt by hand. All the ways an answer can fail go through one parameterised test
// that checks nothing was applied. kSyncTables is the table list, in the order the request names
// them.
const QStringList kSyncTables{"CheckDetails", "CheckGroups",   "InvoiceDetails", "InvoiceGroups",
                              "Media",        "Notifications", "OperationLogs",  "PrintConfig"};

// Fixture shared by most tests. Members are built in declaration order, so the temporary home
// exists before the backend and server. SetUp creates the device only after the backend is
// listening and the team is allowed.
class DataStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal ASSERT in SetUp skips the test body, so no test runs against a fixture whose
        // preferences or backend failed to start.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        ASSERT_TRUE(backend.start());
        // The device below is built with this same team and token pair; the badToken failure case
        // replaces the token on the server to force a rejection.
        server.allowTeam("team-1", "token-1");
        device = std::make_unique<SyncTestDevice>(backend.baseUrl(), "team-1", "token-1");
    }

    // Reads the stored cursor through the device's adapter. A table that was never saved reads as
    // zero dates, and the Strangers check shows that the read itself adds a sync_cursor row.
    SyncCursorRecord cursor(const QString &table) { return DataStoreCursorManager::getSyncCursorForTable(*device->adapter, table); }
    // Takes the body of the latest request to the sync path; back() needs at least one recorded
    // request, so callers sync first.
    Json lastRequest() { return backend.requestsTo(FakeDatastore::syncPath).back().json(); }

    TempHome home;
    FakeBackend backend;
    FakeDatastore server{backend};
    std::unique_ptr<SyncTestDevice> device;
};

TEST(DataStoreChecksum, FollowsTheRuleOverLiveSyncedRowsOnly)
{
    // One row gives this fixed hash, and the table-level test below must reach the same value from
    // rows stored differently.
    EXPECT_EQ(DataStore::checksumOfRows(Json::parse(R"([{"uuid":"abc","changed_at":5,"sync_ver":2}])")),
              "04494476756a8416dfdb665bdc9a2e6d");
    // No rows give an empty string, not a hash of empty input.
    EXPECT_EQ(DataStore::checksumOfRows(Json::array()), "");
}

TEST_F(DataStoreTest, ChecksumOfATableLowerCasesTheUuidAndSkipsDeletedAndUnsyncedRows)
{
    auto &db = *device->db;
    // An empty table gives the same empty string as an empty row array.
    EXPECT_EQ(DataStore::computeChecksum(*device->adapter, "CheckGroups"), "");
    db.insert("INSERT INTO CheckGroups (uuid, name, changed_at, sync_ver, is_deleted) VALUES ('ABC', 'a', 5, 2, 0)");
    db.insert("INSERT INTO CheckGroups (uuid, name, changed_at, sync_ver, is_deleted) VALUES ('zz-deleted', 'b', 9, 3, 1)");
    db.insert("INSERT INTO CheckGroups (uuid, name, changed_at, sync_ver, is_deleted) VALUES ('zz-new', 'c', 9, 0, 0)");
    // Only the row ('ABC', 5, 2) may count, and it must hash like uuid 'abc'. The row with
    // is_deleted 1 and the row with sync_ver 0 must leave the sum unchanged.
    EXPECT_EQ(DataStore::computeChecksum(*device->adapter, "CheckGroups"), "04494476756a8416dfdb665bdc9a2e6d");
}

TEST_F(DataStoreTest, ChecksumOfTextThatNeedsEscapingOrConversionFollowsTheRule)
{
    auto &db = *device->db;
    // A quote and a backslash, non-ASCII letters, a raw tab and plain text, so the hashed text
    // needs both JSON escaping and UTF-8 conversion.
    const QStringList uuids{"Quote\"Back\\slash", "Ünïcödé-ĞRÜP", "tab\there", "plain-id"};
    // Row 0 stores changed_at as the real 5.9 and the others the integers 101 to 103. sync_ver
    // runs from 1 to 4, so every row is live and synced.
    for (int i = 0; i < uuids.size(); ++i)
        db.insert("INSERT INTO CheckGroups (uuid, name, changed_at, sync_ver, is_deleted) VALUES (?, 'n', ?, ?, 0)",
                  {uuids[i], i == 0 ? SqlValue(5.9) : SqlValue(qint64(100 + i)), qint64(i + 1)});
    // The rule over the same rows built by hand: by uuid, reals cut to their integer part.
    Json rows = Json::array();
    // Only the Quote row holds a real, so only its changed_at is replaced, with 5 for the stored
    // 5.9; the other rows take the stored integers.
    for (const SqlRow &row : db.select("SELECT uuid, changed_at, sync_ver FROM CheckGroups ORDER BY uuid"))
        rows.push_back(Json{{"uuid", row.text(u"uuid").toStdString()},
                            {"changed_at", row.text(u"uuid").startsWith("Quote") ? qint64(5) : row.integer(u"changed_at")},
                            {"sync_ver", row.integer(u"sync_ver")}});
    EXPECT_EQ(DataStore::computeChecksum(*device->adapter, "CheckGroups"), DataStore::checksumOfRows(rows));
}

// A large table is hashed in pieces, on a worker thread from the second piece on: the sum must
// be the rule's whether its text is all ASCII or a character past the first pieces is not.
TEST_F(DataStoreTest, ChecksumOfALargeTableFollowsTheRuleInEveryPieceAndAfterALateNonAsciiUuid)
{
    auto &db = *device->db;
    // Two rounds. The last uuid starts with 'zz-', which sorts after every 'Group-' uuid, so in
    // the second round the non-ASCII character falls at the very end of the hashed text.
    for (const QString &last : {QStringLiteral("zz-LAST"), QStringLiteral("zz-ÜBER")}) {
        // The table is emptied each round, so each hash covers exactly the 6001 rows inserted in
        // that round.
        db.remove("DELETE FROM CheckGroups");
        db.transaction([&] {
            // arg(i, 5, 10, '0') gives Group-00000 to Group-05999, so text order matches numeric
            // order. The 13-digit changed_at values lengthen each row's text.
            for (int i = 0; i < 6000; ++i)
                db.insert("INSERT INTO CheckGroups (uuid, name, changed_at, sync_ver, is_deleted) VALUES (?, 'n', ?, ?, 0)",
                          {QStringLiteral("Group-%1").arg(i, 5, 10, QLatin1Char('0')), qint64(1'700'000'000'000 + i), qint64(i + 1)});
            db.insert("INSERT INTO CheckGroups (uuid, name, changed_at, sync_ver, is_deleted) VALUES (?, 'n', 7, 7, 0)", {last});
        });
        Json rows = Json::array();
        for (const SqlRow &row : db.select("SELECT uuid, changed_at, sync_ver FROM CheckGroups ORDER BY uuid"))
            rows.push_back(Json{{"uuid", row.text(u"uuid").toStdString()}, {"changed_at", row.integer(u"changed_at")},
                                {"sync_ver", row.integer(u"sync_ver")}});
        // Checks the setup: more than 3 × 131,072 = 393,216 bytes of row text, so the hash cannot
        // fit in one piece.
        ASSERT_GT(rows.dump().size(), std::size_t(3 * 128 * 1024)); // several pieces
        // The streamed last uuid tells which round failed.
        EXPECT_EQ(DataStore::computeChecksum(*device->adapter, "CheckGroups"), DataStore::checksumOfRows(rows))
            << last.toStdString();
    }
}

TEST_F(DataStoreTest, ReceivedRowsAreWrittenWithTheirOwnColumnsAndValueKinds)
{
    // Three rows with different key sets and key orders: a full row, a short row that starts with
    // name, and a row holding a nested object and a real.
    server.seedRows("team-1", "CheckGroups",
                    {Json{{"uuid", "full"}, {"changed_at", 10}, {"is_deleted", 0}, {"name", "Full"}, {"payee", "P"}, {"is_advanced", true}},
                     Json{{"name", "Short"}, {"uuid", "short"}, {"changed_at", 11}},
                     Json{{"uuid", "nested"}, {"changed_at", 12}, {"description", Json{{"k", Json::array({1, "é"})}}}, {"interest_percent", 2.5}}});
    const SyncResult result = device->sync();
    ASSERT_TRUE(result.success) << result.errors.join("\n").toStdString();
    // All three rows count as received even though their keys differ.
    EXPECT_EQ(result.totalReceived(), 3);
    const auto row = [&](const char *uuid) {
        return device->db->select("SELECT * FROM CheckGroups WHERE uuid = ?", {QString(uuid)}).at(0);
    };
    EXPECT_EQ(row("full").text(u"payee"), "P");
    // JSON true is stored as the integer 1.
    EXPECT_EQ(row("full")[u"is_advanced"], SqlValue(qint64(1)));
    EXPECT_EQ(row("short").text(u"name"), "Short");
    EXPECT_EQ(row("short")[u"payee"], SqlValue(QString())); // a column the row does not carry keeps its default
    // A nested value is stored as compact JSON text, with the é kept as written rather than
    // escaped.
    EXPECT_EQ(row("nested").text(u"description"), R"({"k":[1,"é"]})");
    EXPECT_EQ(row("nested")[u"interest_percent"], SqlValue(2.5));
    // Index 1 is CheckGroups' position in kSyncTables; the checksum agrees after these mixed rows.
    EXPECT_TRUE(result.tables[1].checksumOk);
}

// An answer of several megabytes arrives in many pieces and is read in pieces on worker threads;
// every row must land as sent and the table's checksum agree.
TEST_F(DataStoreTest, ALargeFirstSyncWritesEveryRowAsSent)
{
    constexpr int rows = 24'000;
    std::vector<Json> seeded;
    seeded.reserve(rows);
    // Names contain '},{' and escaped quotes. Every row with i % 3 == 0 gets a Cyrillic payee. i /
    // 8.0 is an exact binary fraction (for example 7777 / 8 = 972.125), so the equality checks
    // below are exact.
    for (int i = 0; i < rows; ++i)
        seeded.push_back(Json{{"uuid", QStringLiteral("g-%1").arg(i, 6, 10, QLatin1Char('0')).toStdString()},
                              {"changed_at", 1'700'000'000'000LL + i},
                              {"is_deleted", 0},
                              {"name", QStringLiteral("Group %1 },{ \"quoted\"").arg(i).toStdString()},
                              {"payee", i % 3 ? "Payee" : "Другой"},
                              {"description", std::string(120, char('a' + i % 26))},
                              {"interest_percent", i / 8.0}});
    server.seedRows("team-1", "CheckGroups", seeded);
    const SyncResult result = device->sync();
    ASSERT_TRUE(result.success) << result.errors.join("\n").toStdString();
    ASSERT_EQ(result.totalReceived(), rows);
    EXPECT_TRUE(result.tables[1].checksumOk);
    EXPECT_EQ(device->count("CheckGroups"), rows);
    // Spot-checks both ends, the exact middle and one arbitrary row, rather than all 24,000.
    for (const int i : {0, 1, 7777, rows / 2, rows - 1}) {
        const SqlRow row = device->db->select("SELECT * FROM CheckGroups WHERE uuid = ?",
                                              {QStringLiteral("g-%1").arg(i, 6, 10, QLatin1Char('0'))}).at(0);
        EXPECT_EQ(row.text(u"name"), QStringLiteral("Group %1 },{ \"quoted\"").arg(i));
        EXPECT_EQ(row.text(u"payee"), i % 3 ? QStringLiteral("Payee") : QStringLiteral("Другой"));
        EXPECT_EQ(row.text(u"description"), QString(120, QChar(char16_t('a' + i % 26))));
        EXPECT_EQ(row[u"interest_percent"], SqlValue(i / 8.0));
        // Values near 1.7e12 exceed 32 bits, so this catches narrowing of changed_at.
        EXPECT_EQ(row[u"changed_at"], SqlValue(qint64(1'700'000'000'000LL + i)));
    }
}

TEST_F(DataStoreTest, AColumnAddedBetweenRunsIsInTheNextRequestsSchema)
{
    // The first run gives a request whose CheckGroups schema has no extra column.
    device->sync();
    EXPECT_FALSE(lastRequest()["tables"][1]["schema"].contains("extra"));
    // Both changes happen between runs. The next request must pick up the new column and the new
    // table, which has the four sync columns.
    device->db->customStatement("ALTER TABLE CheckGroups ADD COLUMN extra TEXT");
    device->db->customStatement("CREATE TABLE Later (uuid TEXT, changed_at INTEGER, sync_ver INTEGER, is_deleted INTEGER)");
    device->sync();
    EXPECT_EQ(lastRequest()["tables"][1]["schema"]["extra"], "TEXT");
    // Later joins as one more table: the 8 entries of kSyncTables plus 1.
    EXPECT_EQ(lastRequest()["tables"].size(), std::size_t(kSyncTables.size() + 1));
    // The run also gave Later its own cursor row.
    EXPECT_EQ(device->count("sync_cursor", "table_name = 'Later'"), 1);
}

TEST_F(DataStoreTest, DiscoversTheSyncableTablesInNameOrder)
{
    auto &db = *device->db;
    // Partial lacks is_deleted and must be skipped. Upper has all four columns in capitals and
    // must be found, so the column match ignores case.
    db.customStatement("CREATE TABLE Partial (uuid TEXT, changed_at INTEGER, sync_ver INTEGER)");
    db.customStatement("CREATE TABLE Upper (UUID TEXT, CHANGED_AT INTEGER, SYNC_VER INTEGER, IS_DELETED INTEGER)");
    DataStoreCursorManager::initSyncCursorTable(*device->adapter);
    QStringList expected = kSyncTables;
    // 'Upper' sorts right after 'PrintConfig', because 'U' comes after 'P'.
    expected.insert(expected.indexOf("PrintConfig") + 1, "Upper");
    EXPECT_EQ(SqliteManager::getSyncableTables(*device->adapter), expected);
    // The same version 1 appears as databaseVersion in the request test.
    EXPECT_EQ(SqliteManager::getDatabaseVersion(*device->adapter), 1);
}

TEST_F(DataStoreTest, CursorsDefaultToZeroAndRefuseBadNamesAndNegativeDates)
{
    auto &adapter = *device->adapter;
    EXPECT_EQ(cursor("CheckGroups").toString(), "SyncCursorRecord(table: CheckGroups, clientDate: 0, serverDate: 0)");
    // The argument order is client date then server date: 20 reads back as serverDate here, and 10
    // as clientDate below.
    DataStoreCursorManager::saveSyncCursorForTable(adapter, "CheckGroups", 10, 20);
    EXPECT_EQ(cursor("CheckGroups").serverDate, 20);

    // Returns the thrown message, or an empty string if f returns normally, so a missing throw
    // fails the comparison.
    const auto failure = [&](const std::function<void()> &f) -> QString {
        try {
            f();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // The server date −1 is refused. The client date stays 10 rather than becoming 5, so a refused
    // save writes neither date.
    EXPECT_EQ(failure([&] { DataStoreCursorManager::saveSyncCursorForTable(adapter, "CheckGroups", 5, -1); }),
              "Exception: Sync dates cannot be negative");
    EXPECT_EQ(cursor("CheckGroups").clientDate, 10);
    // A space, a semicolon and 256 characters are refused, while 255 characters pass, which puts
    // the length limit at 255.
    for (const QString &bad : {QString("Check Groups"), QString("x;DROP"), QString(256, 'a')})
        EXPECT_EQ(failure([&] { cursor(bad); }), "Exception: Invalid table name: " + bad);
    EXPECT_TRUE(DataStoreCursorManager::isValidTableName(QString(255, 'a')));
}

TEST_F(DataStoreTest, AdapterQuotesIdentifiersAndABatchIsAllOrNothingWithoutLogOrChangeNotice)
{
    // Each identifier is wrapped in double quotes with inner quotes doubled. Values become one
    // placeholder each, in column order.
    EXPECT_EQ(DatastoreDb::insertSql("My\"T", {{"a", qint64(1)}, {"b\"c", QString("x")}}, DatastoreConflict::replace),
              R"(INSERT OR REPLACE INTO "My""T" ("a", "b""c") VALUES (?, ?))");

    // Records change notices and the log buffer size before any batch, to show that batch writes
    // add neither.
    QSignalSpy notices(DatabaseChangeNotifier::instance(), &DatabaseChangeNotifier::tablesChanged);
    const std::size_t buffered = OperationLogWriter::instance().bufferedCount();
    auto batch = device->adapter->batch();
    batch->insert("CheckGroups", {{"uuid", QString("g1")}, {"name", QString("one")}, {"changed_at", qint64(1)}}, DatastoreConflict::plain);
    // Reuses uuid g1 with plain conflict handling, so commit throws; the count of 0 shows the
    // first insert was undone too.
    batch->insert("CheckGroups", {{"uuid", QString("g1")}, {"name", QString("dup")}}, DatastoreConflict::plain);
    EXPECT_THROW(batch->commit(), std::exception);
    EXPECT_EQ(device->count("CheckGroups"), 0);

    auto ok = device->adapter->batch();
    ok->insert("CheckGroups", {{"uuid", QString("g1")}, {"name", QString("one")}, {"changed_at", qint64(1)}}, DatastoreConflict::plain);
    ok->commit();
    EXPECT_EQ(device->count("CheckGroups"), 1);
    // A successful commit still adds no operation-log entries and raises no change notice.
    EXPECT_EQ(OperationLogWriter::instance().bufferedCount(), buffered);
    EXPECT_EQ(notices.count(), 0);
}

TEST_F(DataStoreTest, SoftDeletesAloneArePendingChanges)
{
    device->addChequeGroup("g1", "one");
    device->sync();
    // After a sync nothing is pending.
    EXPECT_EQ(device->datastore->pendingChangeCount(), 0);
    // A soft delete through the DAO, with no other column changed, must count as one pending
    // change.
    BaseDao<CheckGroupsEntityTable>(device->db).deleteById("g1");
    EXPECT_EQ(device->datastore->pendingChangeCount(), 1);
}

TEST_F(DataStoreTest, TheRequestCarriesEveryTableWithItsCursorsSchemaAndChangedRows)
{
    device->addChequeGroup("g1", "one");
    const SyncResult result = device->sync();
    ASSERT_TRUE(result.success) << result.errors.join("\n").toStdString();

    const auto request = backend.requestsTo(FakeDatastore::syncPath).back();
    // The api-key header carries the device's configured key.
    EXPECT_EQ(request.headers.value("api-key"), "test-api-key");
    EXPECT_TRUE(request.headers.value("content-type").startsWith("application/json"));
    const Json body = request.json();
    std::vector<std::string> keys;
    // Json is ordered_json, which keeps keys in insertion order, so this checks the exact field
    // order the engine wrote.
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"licenseId", "appKey", "client_date", "tables", "apiToken", "databaseVersion"}));
    EXPECT_EQ(body["licenseId"], "team-1");
    EXPECT_EQ(body["appKey"], "korvel");
    EXPECT_EQ(body["databaseVersion"], 1);
    QStringList names;
    for (const Json &t : body["tables"]) {
        names << QString::fromStdString(t["name"].get<std::string>());
        // On a first run every table sends a client date of 0 and a schema with uuid.
        EXPECT_EQ(t["sync_client_date"], 0);
        EXPECT_TRUE(t["schema"].contains("uuid"));
    }
    EXPECT_EQ(names, kSyncTables);
    // tables[1] is CheckGroups and carries the one new row; tables[0] (CheckDetails) carries none.
    const Json groups = body["tables"][1];
    ASSERT_EQ(groups["records"].size(), 1u);
    EXPECT_EQ(groups["records"][0]["uuid"], "g1");
    EXPECT_EQ(groups["schema"]["uuid"], "TEXT");
    EXPECT_EQ(body["tables"][0]["records"].size(), 0u);

    // The acknowledgement gives the row the server's version and the cursors move on.
    EXPECT_EQ(device->chequeGroup("g1")->syncVer.value_or(-1), server.row("team-1", "CheckGroups", "g1")->value("sync_ver", qint64(0)));
    // The −1 and 0 fallbacks on the line above make a missing sync_ver on either side fail; one
    // row counts as sent.
    EXPECT_EQ(result.totalSent(), 1);
    // The CheckGroups server cursor takes the team's version on the server. The client cursor is
    // at least the client_date the request carried.
    EXPECT_EQ(cursor("CheckGroups").serverDate, server.version("team-1"));
    EXPECT_GE(cursor("CheckGroups").clientDate, body["client_date"].get<qint64>());
    // The log line shows the cursors as they stood before the run, and the number of rows to send.
    EXPECT_TRUE(device->log.contains("  [CheckGroups] cursor=(client:0, server:0) | records to send: 1"));

    // A second run sends nothing again.
    device->sync();
    // The row acknowledged by the first run is not sent again.
    EXPECT_EQ(lastRequest()["tables"][1]["records"].size(), 0u);
}

TEST_F(DataStoreTest, ATeamAndTokenThatNeedEscapingReachTheServerIntact)
{
    // The team and token hold quotes, a backslash, é, a tab and U+0001. All must be escaped in the
    // body and decode back unchanged.
    const QString team = QStringLiteral("te\"am\\é\t1"), token = QStringLiteral("tok\"en\u0001");
    server.allowTeam(team, token);
    SyncTestDevice other(backend.baseUrl(), team, token);
    const SyncResult result = other.sync();
    ASSERT_TRUE(result.success) << result.errors.join("\n").toStdString();
    const Json body = lastRequest();
    EXPECT_EQ(body["licenseId"], team.toStdString());
    EXPECT_EQ(body["apiToken"], token.toStdString());
}

TEST_F(DataStoreTest, NothingIsSentWithoutATeamOrToken)
{
    // A team of blanks counts as no team: one error, and no request reaches the server.
    device->team = "  ";
    const SyncResult result = device->sync();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errors.size(), 1);
    EXPECT_EQ(server.syncRequests(), 0);
}

// One failure scenario. arrange changes the backend or server before the run, error is the
// expected start of the first error text, and durationMs is the duration the result must report.
struct FailureCase {
    const char *name;
    std::function<void(FakeBackend &, FakeDatastore &)> arrange;
    QString error;
    qint64 durationMs;
};

// Reuses the DataStoreTest fixture, so each case starts from a fresh device and server.
class DataStoreFailureTest : public DataStoreTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DataStoreFailureTest, EndsTheRunWithTheUserFacingText)
{
    // A pending row gives the run something to send, so the checks below can show it stayed
    // unacknowledged.
    device->addChequeGroup("g1", "one");
    GetParam().arrange(backend, server);
    const SyncResult result = device->sync();
    EXPECT_FALSE(result.success);
    ASSERT_FALSE(result.errors.isEmpty());
    // A prefix match allows texts with a variable tail, as in the notJson case.
    EXPECT_TRUE(result.errors.first().startsWith(GetParam().error)) << result.errors.first().toStdString();
    EXPECT_EQ(result.durationMs, GetParam().durationMs);
    EXPECT_TRUE(result.tables.empty());
    EXPECT_EQ(cursor("CheckGroups").clientDate, 0); // nothing applied
    // sync_ver stays 0, so the local row was not marked as acknowledged.
    EXPECT_EQ(device->chequeGroup("g1")->syncVer.value_or(-1), 0);
}

// The last lambda uses each case's name as its test suffix. The serverTextsFirst case shows that a
// server-supplied text comes first, followed by the status detail in parentheses.
INSTANTIATE_TEST_SUITE_P(
    Answers, DataStoreFailureTest,
    ::testing::Values(
        FailureCase{"http503", [](FakeBackend &b, FakeDatastore &) { b.failWithHttpStatus(FakeDatastore::syncPath, 503); },
                    "The sync server is temporarily unavailable. Please try again later.", 0},
        FailureCase{"http401", [](FakeBackend &b, FakeDatastore &) { b.failWithHttpStatus(FakeDatastore::syncPath, 401); },
                    "Your session is no longer valid. Please sign in again.", 0},
        FailureCase{"http429", [](FakeBackend &b, FakeDatastore &) { b.failWithHttpStatus(FakeDatastore::syncPath, 429); },
                    "Too many sync attempts. Please wait a moment and try again.", 0},
        FailureCase{"http404", [](FakeBackend &b, FakeDatastore &) { b.failWithHttpStatus(FakeDatastore::syncPath, 404); },
                    "Sync failed (HTTP 404). Please try again.", 0},
        FailureCase{"badToken", [](FakeBackend &, FakeDatastore &s) { s.allowTeam("team-1", "other"); },
                    "Your session is invalid. Please sign in again.", 0},
        FailureCase{"busy", [](FakeBackend &, FakeDatastore &s) { s.rejectWithStatus(-365, "locked"); },
                    "Another device is already syncing. Please try again in a moment.", 0},
        FailureCase{"serverTextsFirst",
                    [](FakeBackend &, FakeDatastore &s) { s.rejectWithStatus(-500, "db down", "سرور در دسترس نیست"); },
                    "سرور در دسترس نیست (db down)", 0},
        FailureCase{"unknownStatus", [](FakeBackend &, FakeDatastore &s) { s.rejectWithStatus(-77, Json::object()); },
                    "Sync failed (code -77).", 0},
        FailureCase{"notJson", [](FakeBackend &, FakeDatastore &s) { s.answerWithBody("<html>oops</html>"); },
                    "Failed to parse sync response: ", 0},
        FailureCase{"missingKey",
                    [](FakeBackend &, FakeDatastore &s) {
                        // Status 0 but a table with no sync_server_date and no row arrays, which
                        // the response parser requires.
                        s.answerWithBody(R"({"status":0,"tables":[{"status":0,"name":"CheckGroups"}]})");
                    },
                    "Failed to parse sync response: missing required key", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataStoreTest, ConnectionFailuresAndTimeOutsHaveTheirOwnTexts)
{
    // Nothing listens on the device's address any more.
    SyncTestDevice offline("http://127.0.0.1:1", "team-1", "token-1");
    // Connecting fails at once, so this gives the unreachable text rather than the time-out text.
    offline.addChequeGroup("g1", "one");
    // The unreachable and time-out texts are each the only error of their run.
    EXPECT_EQ(offline.sync().errors, QStringList{"Couldn't reach the sync server. Please check your internet connection."});

    // The backend takes the request but never replies. Calling DataStore::sync directly allows a
    // final argument of 200, the limit whose expiry must give the time-out text. The manager is
    // parented to the backend, so Qt deletes it with the backend.
    backend.neverAnswer(FakeDatastore::syncPath);
    const SyncResult timedOut = *awaitTask(DataStore::sync(*device->adapter, "token-1",
                                                           DatastoreConfig{backend.baseUrl() + "/public/datastore/sync", "korvel", "k"},
                                                           "team-1", {}, {}, new QNetworkAccessManager(&backend), 200));
    EXPECT_EQ(timedOut.errors, QStringList{"The sync timed out. Please check your connection and try again."});
}

TEST_F(DataStoreTest, AFailedOrUnaskedTableIsNotAppliedAndTheOthersAre)
{
    device->addChequeGroup("g1", "one");
    // InvoiceGroups comes back with table status 3, and the answer also carries a table the
    // request never named.
    server.failTable("InvoiceGroups", 3);
    server.addUnaskedTable("Strangers");
    const SyncResult result = device->sync();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errors, QStringList{"Some data (InvoiceGroups) could not be synced. Please try again."});
    // 7 of the 8 requested tables are applied: InvoiceGroups is left out, and Strangers is not
    // counted.
    EXPECT_EQ(result.tables.size(), 7u);
    EXPECT_EQ(cursor("InvoiceGroups").serverDate, 0);
    EXPECT_GT(cursor("CheckGroups").serverDate, 0);
    EXPECT_EQ(cursor("Strangers").serverDate, 0);
    EXPECT_EQ(device->count("sync_cursor", "table_name = 'Strangers'"), 1); // only the read above made it
}

TEST_F(DataStoreTest, AStaleCursorResetsTheCursorsOfThatTableAndEveryLaterOne)
{
    device->addChequeGroup("g1", "one");
    // The first run sets every cursor, giving Media a nonzero client date to compare against
    // later.
    device->sync();
    const qint64 before = cursor("Media").clientDate;
    ASSERT_GT(before, 0);
    // The last four tables are left out of the next answer.
    for (const QString &t : {"Media", "Notifications", "OperationLogs", "PrintConfig"})
        server.dropTableFromAnswer(t);
    // CheckGroups comes back carrying a stale-cursor warning.
    server.warnTable("CheckGroups", "STALE_CURSOR_DETECTED");
    device->addChequeGroup("g2", "two");
    const SyncResult result = device->sync();
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(result.staleCursorReset);
    // CheckDetails comes before CheckGroups, so it is applied normally and its client date moves
    // on.
    EXPECT_GT(cursor("CheckDetails").clientDate, before);
    // From CheckGroups on, every table the answer still carries has both dates reset to 0.
    for (const QString &t : {"CheckGroups", "InvoiceDetails", "InvoiceGroups"})
        EXPECT_EQ(cursor(t).clientDate + cursor(t).serverDate, 0) << t.toStdString();
    // Media was missing from the answer, so its date stays where the first run left it.
    EXPECT_EQ(cursor("Media").clientDate, before);
    EXPECT_EQ(device->log.last(), "  ⚠️  STALE_CURSOR_DETECTED — cursors reset, full sync on next run");
}

TEST_F(DataStoreTest, AChecksumMismatchIsReportedAndTheTableResyncsInFull)
{
    device->addChequeGroup("g1", "one");
    // The server sends a wrong checksum for CheckGroups only.
    server.corruptChecksum("CheckGroups");
    const SyncResult result = device->sync();
    EXPECT_EQ(result.errors, QStringList{"Data verification failed for CheckGroups. It will re-sync next time."});
    EXPECT_FALSE(result.tables[1].checksumOk);
    // Only the mismatched table's server cursor goes back to 0; CheckDetails still advances.
    EXPECT_EQ(cursor("CheckGroups").serverDate, 0);
    EXPECT_GT(cursor("CheckDetails").clientDate, 0);
    // Switches the server back to normal answers.
    server.clearSwitches();
    device->sync();
    EXPECT_EQ(lastRequest()["tables"][1]["sync_server_date"], 0); // asks for everything again
}

TEST_F(DataStoreTest, ABadRowRollsItsTableBackKeepsItsCursorsAndStopsTheRun)
{
    device->addChequeGroup("g1", "one");
    device->sync();
    // Three edits at version 100: a valid rename of g1, a row g2 with a column the local table
    // does not have, and a row for the later InvoiceGroups table.
    server.editRow("team-1", "CheckGroups", "g1", "name", "renamed", 100);
    server.editRow("team-1", "CheckGroups", "g2", "no_such_column", 1, 100);
    server.editRow("team-1", "InvoiceGroups", "i1", "name", "x", 100);
    const SyncCursorRecord groups = cursor("CheckGroups");
    const SyncResult result = device->sync();
    // A failed write gives the generic text.
    EXPECT_EQ(result.errors, QStringList{"Sync failed. Please try again."});
    // g1 keeps its old name, so the valid rename in the same table was rolled back along with the
    // bad row.
    EXPECT_EQ(device->chequeGroup("g1")->name, "one");
    EXPECT_EQ(cursor("CheckGroups").serverDate, groups.serverDate);
    EXPECT_EQ(device->count("InvoiceGroups"), 0); // later tables were not applied
    // Only one table result is reported.
    EXPECT_EQ(result.tables.size(), 1u);
}

TEST_F(DataStoreTest, ReceivedRowsReplaceLocalOnesAndDeletionsRemoveThem)
{
    device->addChequeGroup("g1", "one");
    device->addChequeGroup("g2", "two");
    device->sync();
    server.editRow("team-1", "CheckGroups", "g1", "name", "renamed elsewhere", 200);
    // g2 is removed on the server, so the answer lists it as deleted.
    server.purgeRow("team-1", "CheckGroups", "g2");
    QList<SyncProgress> events;
    // Called directly so a progress callback can record each event.
    const SyncResult result = *awaitTask(DataStore::sync(
        *device->adapter, "token-1", device->datastore->config(), "team-1", {}, [&](const SyncProgress &p) { events << p; },
        new QNetworkAccessManager(&backend)));
    EXPECT_TRUE(result.success) << result.errors.join("\n").toStdString();
    EXPECT_EQ(device->chequeGroup("g1")->name, "renamed elsewhere");
    EXPECT_EQ(device->count("CheckGroups", "uuid = 'g2'"), 0);
    EXPECT_EQ(result.totalReceived(), 1);
    EXPECT_EQ(result.totalDeleted(), 1);
    // At least three events: sending, receiving, and updates ending with done equal to total.
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events[0].phase, SyncPhase::sendingRequest);
    EXPECT_EQ(events[1].phase, SyncPhase::receivingResponse);
    EXPECT_EQ(events.last().phase, SyncPhase::updatingTable);
    EXPECT_EQ(events.last().overallDone, events.last().overallTotal);
    // Received rows were written in the unlogged scope: the change stamps of the group are the server's.
    EXPECT_EQ(device->chequeGroup("g1")->changedAt.value_or(-1), 200);
}

TEST_F(DataStoreTest, AnEditMadeWhileTheRunIsUnderWayIsKeptAndSentNextTime)
{
    device->addChequeGroup("g1", "one");
    device->sync();
    // A server rename at version 5 competes with the local edit made during the run.
    server.editRow("team-1", "CheckGroups", "g1", "name", "from the other device", 5);
    // The hook runs while the server handles the request, after the device has built the request
    // and before it applies the answer.
    server.onSyncRequest = [&] {
        // The user renames the group while the request is with the server.
        auto g = device->chequeGroup("g1")->toCompanion();
        g.name = QString("edited during sync");
        BaseDao<CheckGroupsEntityTable>(device->db).updateOne(g);
    };
    const SyncResult result = device->sync();
    server.onSyncRequest = nullptr;
    EXPECT_TRUE(result.success) << result.errors.join("\n").toStdString();
    // The edit made during the run is not overwritten by the incoming row.
    EXPECT_EQ(device->chequeGroup("g1")->name, "edited during sync");
    device->sync();
    // The next run uploads the kept edit to the server.
    EXPECT_EQ(server.row("team-1", "CheckGroups", "g1")->value("name", ""), "edited during sync");
}

} // namespace
} // namespace korvel::test
