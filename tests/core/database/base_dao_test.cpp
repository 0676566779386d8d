// Stamped writes, soft deletes and live reads of the generic data-access object.
#include "database/dao/base_dao.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/operation_log_entity_table.h"
#include "preferences/korveltems.h"
#include "database_fixture.h"

using namespace korvel;

namespace {

// Fixture that routes ChangeStamp's floor store and clock into its own fields, so each test can
// set the per-table floor text and the current time and then predict every changed_at exactly.
class BaseDaoTest : public korvel::test::DatabaseTest {
protected:
    // The store starts as the empty JSON array "[]", so no table has a floor yet and the first
    // write to a table creates its entry with "0".
    void SetUp() override
    {
        DatabaseTest::SetUp();
        syncClientDate = QStringLiteral("[]");
        // The getter and setter capture this; TearDown must unhook them, or a later user of
        // ChangeStamp would call into a destroyed fixture.
        ChangeStamp::setStore([this] { return syncClientDate; }, [this](const QString &v) { syncClientDate = v; });
        // The stamp a write gets is the larger of the table's floor and this clock, plus one: with
        // floor 0 and now 1'700'000'000'000 a row is stamped 1'700'000'000'001.
        ChangeStamp::setClock([this] { return now; });
    }
    void TearDown() override
    {
        // Hooks are cleared before the base TearDown so nothing stamped during database teardown
        // reaches this fixture's fields.
        ChangeStamp::setStore({}, {});
        ChangeStamp::setClock({});
        DatabaseTest::TearDown();
    }

    // Insert companion with only uuid, name and importedFrom given; every other column is left
    // absent, so each test sees the table defaults unless it sets a field.
    static CheckGroupsEntityCompanion group(const QString &uuid, const QString &name = QStringLiteral("n"))
    {
        auto c = CheckGroupsEntityCompanion::insert();
        c.uuid = uuid;
        c.name = name;
        c.importedFrom = ImportFormType::none;
        return c;
    }

    // Reads the row with plain SQL, past the DAO's filters, so deleted rows and raw column values
    // such as is_deleted and changed_at are visible; at(0) throws when no row has the uuid.
    SqlRow raw(const QString &table, const QString &uuid)
    {
        return db->select(QStringLiteral("SELECT * FROM \"%1\" WHERE \"uuid\" = ?").arg(table), {uuid}).at(0);
    }

    // JSON array of one-key objects, each mapping a lower-case table name to its floor as decimal
    // text.
    QString syncClientDate;
    qint64 now = 1'700'000'000'000;
};

} // namespace

TEST_F(BaseDaoTest, WritesAreStampedAboveTheFloorAndFloorsAreCreatedPerTable)
{
    BaseDao<CheckGroupsEntityTable> groups;
    // insertOne returns the uuid of the row it stored.
    EXPECT_EQ(groups.insertOne(group("g1")), "g1");
    EXPECT_EQ(raw("CheckGroups", "g1")[u"changed_at"], SqlValue(now + 1));
    // The floor entry records "0", not the stamp just used.
    EXPECT_EQ(syncClientDate, R"([{"checkgroups":"0"}])");

    BaseDao<CheckDetailsEntityTable> cheques;
    auto c = CheckDetailsEntityCompanion::insert();
    c.uuid = QStringLiteral("c1");
    cheques.insertOne(c);
    // A second table appends its own entry after the first instead of replacing it.
    EXPECT_EQ(syncClientDate, R"([{"checkgroups":"0"},{"checkdetails":"0"}])");

    // A floor above the clock wins; a floor that is not an integer stops the write before SQL.
    syncClientDate = R"([{"checkgroups":"1800000000000"}])";
    groups.insertOne(group("g2"));
    // The floor 1'800'000'000'000 is above the clock, so the stamp is floor + 1.
    EXPECT_EQ(raw("CheckGroups", "g2")[u"changed_at"], SqlValue(qint64(1'800'000'000'001)));
    syncClientDate = R"([{"checkgroups":"soon"}])";
    // "soon" cannot be read as an integer; the write throws DataFormatError, and the count below
    // shows no row reached the table.
    EXPECT_THROW(groups.insertOne(group("g3")), DataFormatError);
    EXPECT_EQ(count("CheckGroups", "\"uuid\" = 'g3'"), 0);
}

TEST_F(BaseDaoTest, InsertManyIsAllOrNothingAndRowsShareTheMillisecond)
{
    BaseDao<CheckGroupsEntityTable> groups;
    groups.insertMany({group("a"), group("b")});
    // Both rows share one stamp, taken once for the batch.
    EXPECT_EQ(raw("CheckGroups", "a")[u"changed_at"], raw("CheckGroups", "b")[u"changed_at"]);

    // The third row repeats the uuid "a" already stored; the whole batch fails, so c and d, though
    // ahead of it, are not kept either and the count stays 2.
    EXPECT_THROW(groups.insertMany({group("c"), group("d"), group("a"), group("e"), group("f")}), std::exception);
    EXPECT_EQ(count("CheckGroups"), 2);
}

TEST_F(BaseDaoTest, InsertManyStoresRowsOfDifferentSlotsAndNamesARefusedRow)
{
    // Rows giving different slots, interleaved, each keep their own columns; the floor read once
    // for the batch still lifts every stamp.
    syncClientDate = R"([{"checkgroups":"1800000000000"}])";
    BaseDao<CheckGroupsEntityTable> groups;
    // Companion for the same group with mediaId set to "m-" plus the uuid, so rows alternate
    // between giving and omitting that column.
    auto withMedia = [&](const QString &uuid) {
        auto g = group(uuid);
        g.mediaId = std::optional<QString>(QStringLiteral("m-") + uuid);
        return g;
    };
    // Rows with and without media_id alternate; each must still store its own value and NULL where
    // the column was omitted.
    groups.insertMany({group("a"), withMedia("b"), group("c"), withMedia("d")});
    for (const auto &[uuid, media] : std::vector<std::pair<QString, SqlValue>>{
             {"a", SqlValue()}, {"b", SqlValue(QString("m-b"))}, {"c", SqlValue()}, {"d", SqlValue(QString("m-d"))}}) {
        const SqlRow row = raw("CheckGroups", uuid);
        EXPECT_EQ(row[u"media_id"], media) << uuid.toStdString();
        // Every row gets floor + 1 from the floor set above, even though the batch mixes column
        // sets.
        EXPECT_EQ(row[u"changed_at"], SqlValue(qint64(1'800'000'000'001))) << uuid.toStdString();
    }

    // A refused row is named by its own text, and the batch stores nothing.
    BaseDao<OperationLogEntityTable> log;
    // Log entry whose statement text is statementLength copies of 's'; the table refuses more than
    // 8000 characters.
    auto entry = [](const QString &uuid, int statementLength) {
        OperationLogEntityCompanion e;
        e.uuid = uuid;
        e.statement = QString(statementLength, QLatin1Char('s'));
        return e;
    };
    try {
        // The first entry is valid and the second is 8001 characters, one over the limit.
        log.insertMany({entry("fits", 10), entry("too-long", 8001)});
        ADD_FAILURE() << "stored";
    } catch (const InvalidDataException &e) {
        const QString message = QString::fromUtf8(e.what());
        // The message names the companion type, shows the refused row's uuid and ends with the
        // failing column's rule.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Sorry, OperationLogEntityCompanion("))) << e.what();
        EXPECT_TRUE(message.contains(QStringLiteral("uuid: Value(too-long)"))) << e.what();
        EXPECT_TRUE(message.endsWith(QStringLiteral("• statement: Must at most be 8000 characters long.\n"))) << e.what();
    }
    // The valid first row is not stored either: the batch is refused as a whole.
    EXPECT_FALSE(log.getByIdString(QStringLiteral("fits")));
}

TEST_F(BaseDaoTest, UpdateOneReplacesTheStoredRow)
{
    BaseDao<CheckGroupsEntityTable> groups;
    auto g = group("g");
    g.mediaId = std::optional<QString>(QStringLiteral("m1"));
    g.syncVer = std::optional<qint64>(3);
    g.createdBy = QStringLiteral("owner");
    groups.insertOne(g);

    // Edit companion repeats the uuid with a new name and leaves syncVer, createdBy and mediaId
    // absent.
    auto edit = group("g", "edited");
    EXPECT_TRUE(groups.updateOne(edit));
    const auto stored = groups.getByIdString("g");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "edited");
    // Absent columns that have a default are written back to that default, unlike an upsert.
    EXPECT_EQ(stored->syncVer, 0);       // absent with a default: reset
    EXPECT_EQ(stored->createdBy, "");    // likewise
    EXPECT_EQ(stored->mediaId, QString("m1")); // absent without a default: kept

    // A record writes every field, nulls included.
    const auto record = stored->copyWith([](CheckGroupsModel &r) { r.mediaId = std::nullopt; });
    EXPECT_TRUE(groups.updateOne(record));
    EXPECT_TRUE(isSqlNull(raw("CheckGroups", "g")[u"media_id"]));

    // No row has this uuid, so updateOne reports false and inserts nothing.
    EXPECT_FALSE(groups.updateOne(group("missing")));
    EXPECT_EQ(count("CheckGroups"), 1);
}

TEST_F(BaseDaoTest, UpsertInsertsOrUpdatesOnlyTheGivenColumns)
{
    BaseDao<CheckDetailsEntityTable> cheques;
    auto c = CheckDetailsEntityCompanion::insert();
    c.uuid = QStringLiteral("c");
    c.price = 10.0;
    c.description = QStringLiteral("kept");
    cheques.upsert(c);
    // Companion giving only uuid and price; description is absent and must survive the second
    // upsert.
    auto change = CheckDetailsEntityCompanion{};
    change.uuid = QStringLiteral("c");
    change.price = 20.0;
    // Moves the clock so the second write's stamp, now + 1, differs from the first's.
    now += 5;
    cheques.upsert(change);
    const auto row = cheques.getByIdInt("c");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->price, 20.0);
    EXPECT_EQ(row->description, "kept");
    EXPECT_EQ(row->changedAt, now + 1);
}

TEST_F(BaseDaoTest, SoftDeleteTouchesOnlyTheFlagAndTheStamp)
{
    BaseDao<CheckGroupsEntityTable> groups;
    groups.insertOne(group("g", "first"));
    // Model read before the outside rename; deleting it must not write back its stale name or
    // sync_ver.
    const auto readEarlier = *groups.getByIdInt("g");
    // Someone renames the group after it was read.
    db->update("UPDATE \"CheckGroups\" SET \"name\" = 'renamed', \"sync_ver\" = 9 WHERE \"uuid\" = 'g'");

    now += 100;
    // Only is_deleted and changed_at change; the renamed name and sync_ver 9 written by plain SQL
    // survive.
    EXPECT_TRUE(groups.deleteOne(readEarlier));
    const SqlRow row = raw("CheckGroups", "g");
    EXPECT_EQ(row[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(row[u"changed_at"], SqlValue(now + 1));
    EXPECT_EQ(row[u"name"], SqlValue(QString("renamed")));
    EXPECT_EQ(row[u"sync_ver"], SqlValue(qint64(9)));
}

TEST_F(BaseDaoTest, DeleteByIdNeedsALiveRowAndStopsAtTheFirstFailure)
{
    BaseDao<CheckGroupsEntityTable> groups;
    groups.insertMany({group("a"), group("b"), group("c")});
    EXPECT_EQ(groups.deleteById("b"), "b");
    // b is already soft-deleted, so a second delete by id finds no live row and throws, as an
    // unknown id does.
    EXPECT_THROW(groups.deleteById("b"), DatabaseStateError);
    EXPECT_THROW(groups.deleteById("unknown"), DatabaseStateError);

    // Deletes in order and stops at b: a has been marked by then and stays marked, c is never
    // reached.
    EXPECT_THROW(groups.deleteManyById({"a", "b", "c"}), DatabaseStateError);
    EXPECT_EQ(count("CheckGroups", "\"is_deleted\" = 1"), 2); // a and b
    EXPECT_EQ(groups.getAll().size(), 1u);                   // c stays live

    // deleteMany takes models; the live c read by id is marked, leaving no live rows.
    groups.deleteMany({*groups.getByIdInt("c")});
    EXPECT_TRUE(groups.getAll().empty());
}

TEST_F(BaseDaoTest, ReadsAreLiveOnlyAndDeleteAllRemovesEverything)
{
    BaseDao<CheckGroupsEntityTable> groups;
    groups.insertMany({group("live"), group("deleted"), group("null")});
    // Rows flagged 1 or NULL both count as not live for the reads below.
    db->update("UPDATE \"CheckGroups\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'deleted'");
    db->update("UPDATE \"CheckGroups\" SET \"is_deleted\" = NULL WHERE \"uuid\" = 'null'");
    // A group inserted with the column default of imported_from ('') is still listed.
    db->insert("INSERT INTO \"CheckGroups\" (\"uuid\") VALUES ('default')");

    const auto all = groups.getAll();
    QStringList ids;
    for (const auto &g : all)
        ids << g.uuid;
    // Live rows come in insertion order, the raw-inserted default row last.
    EXPECT_EQ(ids, (QStringList{"live", "default"}));
    EXPECT_FALSE(groups.getByIdInt("deleted"));
    EXPECT_FALSE(groups.getByIdString("null"));

    // deleteAll removes rows from the table outright, deleted and NULL-flagged ones included, and
    // returns 4.
    EXPECT_EQ(groups.deleteAll(), 4);
    EXPECT_EQ(count("CheckGroups"), 0);
}

TEST_F(BaseDaoTest, RefusedWritesRunNoStatement)
{
    BaseDao<CheckGroupsEntityTable> groups;
    // A companion without a uuid has nothing to return; it is refused before any SQL runs, so the
    // table stays empty.
    EXPECT_THROW(groups.insertOne(CheckGroupsEntityCompanion{}), InvalidDataException); // no uuid to return
    EXPECT_EQ(count("CheckGroups"), 0);
}

TEST(BaseDaoMount, BuildingWithNothingMountedFails)
{
    // No fixture runs here, so no database is mounted and constructing the DAO throws.
    EXPECT_THROW(BaseDao<CheckGroupsEntityTable>(), DatabaseStateError);
}

using DatabaseTestWithPreferences = korvel::test::DatabaseTest;

// With no hook installed, the floor is read from and written to the preferences object.
TEST_F(DatabaseTestWithPreferences, StampFloorLivesInThePreference)
{
    BaseDao<CheckGroupsEntityTable> groups;
    auto g = CheckGroupsEntityCompanion::insert();
    g.uuid = QStringLiteral("g");
    g.importedFrom = ImportFormType::none;
    groups.insertOne(g);
    bool found = false;
    // The written entry is found by scanning each entry of SyncClientDate for a checkgroups key
    // whose value is "0".
    for (const auto &entry : Korveltems().SyncClientDate())
        found = found || entry.value(QStringLiteral("checkgroups")) == QLatin1String("0");
    EXPECT_TRUE(found);
}
