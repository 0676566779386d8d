// The table descriptor machinery as the eight tables use it: integrity check, write statements,
// JSON strictness, text forms and reading rows back.
#include "database/sql/database_errors.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/invoice_details_entity_table.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "database/tables/media_entity_table.h"
#include "database/tables/operation_log_entity_table.h"
#include "database/tables/print_config_entity_table.h"
#include "database_fixture.h"

using namespace korvel;
using korvel::test::DatabaseTest;

namespace {

// Runs the insert-mode integrity check before building the statement, so a refused row throws
// InvalidDataException and no SQL reaches the database. Only then is the insert built and run with
// its bound arguments.
template <typename Table>
void insertRow(AppDatabase &db, const typename Table::Companion &row)
{
    TableOps<Table>::validateIntegrity(row, true);
    const SqlStatement st = TableOps<Table>::insertStatement(row);
    db.insert(st.sql, st.args);
}

// Reads every column of one row, found by its bound uuid; the table name is put between double
// quotes in the text. The caller expects a match: only the first row returned is used.
SqlRow rawRow(AppDatabase &db, const QString &table, const QString &uuid)
{
    return db.select(QStringLiteral("SELECT * FROM \"%1\" WHERE \"uuid\" = ?").arg(table), {uuid}).at(0);
}

// Turns a refusal into its message text and an acceptance into the marker "<accepted>", so one
// string comparison covers both outcomes. Refusal messages start with "Sorry", so they cannot
// equal the marker. Exceptions other than InvalidDataException are not caught and fail the test.
QString refusal(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const InvalidDataException &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<accepted>");
}

} // namespace

// --- integrity check -------------------------------------------------------------------------------

TEST(IntegrityCheck, MissingRequiredUuidNamesTheWholePartialRow)
{
    // A default-built companion has every slot absent, as the expected message shows slot by slot,
    // rowid included.
    const auto row = OperationLogEntityCompanion{};
    // With true, columns the table requires must be present. The message prints the whole partial
    // row first, then one bullet per failing column. Here uuid is the only column listed.
    EXPECT_EQ(refusal([&] { TableOps<OperationLogEntityTable>::validateIntegrity(row, true); }),
              "Sorry, OperationLogEntityCompanion(changedAt: Value.absent(), isDeleted: Value.absent(), "
              "syncVer: Value.absent(), uuid: Value.absent(), operation: Value.absent(), tableAffected: "
              "Value.absent(), statement: Value.absent(), args: Value.absent(), isSuccess: Value.absent(), "
              "error: Value.absent(), durationMs: Value.absent(), rowsAffected: Value.absent(), createdAt: "
              "Value.absent(), userId: Value.absent(), userName: Value.absent(), userMobile: Value.absent(), "
              "userRole: Value.absent(), identitySource: Value.absent(), rowid: Value.absent()) cannot be used "
              "for that because: \n• uuid: This value was required, but isn't present\n");
    // An update of given slots does not require anything.
    EXPECT_EQ(refusal([&] { TableOps<OperationLogEntityTable>::validateIntegrity(row, false); }), "<accepted>");
}

// The lengths given to four Media text columns, and the keys expected in the refusal, listed in
// column order.
struct LengthCase {
    int urlLength;
    int pathLength;
    int keyLength;
    int mimeLength;
    QStringList failingKeys;
};

class LengthCheckTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthCheckTest, OnlyCheckedColumnsOverEightThousandFailInColumnOrder)
{
    const LengthCase &c = GetParam();
    // The insert form leaves changedAt absent, as the expected message start shows.
    MediaEntityCompanion row = MediaEntityCompanion::insert();
    row.uuid = QStringLiteral("m");
    row.url = QString(c.urlLength, QLatin1Char('u'));
    row.filePath = std::optional<QString>(QString(c.pathLength, QLatin1Char('p')));
    // Each of these characters takes two bytes in UTF-8, so a key of 8000 of them is 16000 bytes
    // long and still passes in the first case.
    row.hollbexMediaKey = std::optional<QString>(QString(c.keyLength, QChar(0x0645))); // UTF-16 units, not bytes
    // The mime type is never listed, even at 20000 characters, so this column has no length check.
    row.mimeType = std::optional<QString>(QString(c.mimeLength, QLatin1Char('m')));
    const QString message = refusal([&] { TableOps<MediaEntityTable>::validateIntegrity(row, true); });
    // An empty key list means the row must be accepted.
    if (c.failingKeys.isEmpty()) {
        EXPECT_EQ(message, "<accepted>");
        return;
    }
    // Builds one bullet per failing key, in the order the check reports the columns.
    QString lines;
    for (const QString &key : c.failingKeys)
        lines += QStringLiteral("• %1: Must at most be 8000 characters long.\n").arg(key);
    // The printed row carries the long values themselves, so only its start and end are compared.
    // On failure, 80 or 200 characters are shown.
    EXPECT_TRUE(message.startsWith("Sorry, MediaEntityCompanion(changedAt: Value.absent(),")) << message.left(80).toStdString();
    EXPECT_TRUE(message.endsWith(", rowid: Value.absent()) cannot be used for that because: \n" + lines))
        << message.right(200).toStdString();
}

// The first case puts three checked columns exactly at 8000 and is accepted, so the limit is
// inclusive. The third case shows a length of 8001 fails in two columns at once.
INSTANTIATE_TEST_SUITE_P(
    MediaColumns, LengthCheckTest,
    ::testing::Values(LengthCase{8000, 8000, 8000, 9000, {}},
                      LengthCase{8001, 10, 10, 10, {"url"}},
                      LengthCase{10, 8001, 8001, 10, {"filePath", "hollbexMediaKey"}},
                      LengthCase{8001, 8001, 8001, 20000, {"url", "filePath", "hollbexMediaKey"}}));

// A full record is checked as well; the message shows it by its own text form, with plain values
// rather than Value(...) wrappers.
TEST(IntegrityCheck, RecordIsShownByItsOwnTextForm)
{
    OperationLogModel r;
    r.uuid = QStringLiteral("u");
    // 8001 characters, one over the limit, so statement is the only column listed.
    r.statement = QString(8001, QLatin1Char('s'));
    const QString message = refusal([&] { TableOps<OperationLogEntityTable>::validateIntegrity(r, true); });
    EXPECT_TRUE(message.startsWith("Sorry, OperationLogModel(changedAt: 0, isDeleted: false, syncVer: 0, uuid: u, "));
    EXPECT_TRUE(message.endsWith(" cannot be used for that because: \n• statement: Must at most be 8000 characters long.\n"));
}

// --- write statements ------------------------------------------------------------------------------

TEST_F(DatabaseTest, InsertWithNothingGivenWritesARowOfDefaults)
{
    // With no slot given, there is no column list, only DEFAULT VALUES and no arguments.
    const SqlStatement st = TableOps<CheckDetailsEntityTable>::insertStatement(CheckDetailsEntityCompanion::insert());
    EXPECT_EQ(st.sql, "INSERT INTO \"CheckDetails\" DEFAULT VALUES");
    db->insert(st.sql, st.args);
    // The row is found under uuid "", so the uuid column's default is the empty string.
    const SqlRow row = rawRow(*db, "CheckDetails", "");
    // CheckDetails defaults is_active to 0, where InvoiceDetails defaults it to 1 (see below).
    EXPECT_EQ(row[u"is_active"], SqlValue(qint64(0)));
    EXPECT_EQ(row[u"price"], SqlValue(0.0));
}

// The update builder returns nothing when no slot is given, because there is nothing to SET; the
// where clause and its argument do not change that.
TEST(WriteStatements, UpdateOfNothingGivenRunsNoStatement)
{
    EXPECT_FALSE(TableOps<CheckGroupsEntityTable>::updateStatement(CheckGroupsEntityCompanion{}, "\"uuid\" = ?",
                                                                   {QString("a")}));
}

TEST(WriteStatements, EveryIdentifierIsQuotedAndEveryValueBound)
{
    CheckGroupsEntityCompanion c = CheckGroupsEntityCompanion::insert();
    c.uuid = QStringLiteral("g");
    c.order = 3.0;
    c.isAdvanced = true;
    c.colorId = ColorTagType::red;
    const SqlStatement ins = TableOps<CheckGroupsEntityTable>::insertStatement(c);
    // Only the given slots appear, in the table's column order and not in the order they were set;
    // "order" needs its quotes as a keyword.
    EXPECT_EQ(ins.sql, "INSERT INTO \"CheckGroups\" (\"uuid\", \"color_id\", \"is_advanced\", \"order\") VALUES (?, ?, ?, ?)");
    // Arguments follow the same order: the enum is bound by its name, the boolean as integer 1,
    // and the order as a real.
    EXPECT_EQ(ins.args, (SqlArgs{QString("g"), QString("red"), qint64(1), 3.0}));

    // The upsert is the insert plus a conflict clause on uuid. It sets every given column except
    // uuid from the excluded row.
    const SqlStatement up = TableOps<CheckGroupsEntityTable>::upsertStatement(c);
    EXPECT_EQ(up.sql, ins.sql + " ON CONFLICT(\"uuid\") DO UPDATE SET \"color_id\" = \"excluded\".\"color_id\", "
                                "\"is_advanced\" = \"excluded\".\"is_advanced\", \"order\" = \"excluded\".\"order\"");
}

TEST_F(DatabaseTest, InsertFormTakesColumnDefaultsAndReferenceIsNotEnforced)
{
    // Slots left absent are left out of the insert, so the table's own column defaults fill them.
    CheckGroupsEntityCompanion g = CheckGroupsEntityCompanion::insert();
    g.uuid = QStringLiteral("g");
    g.name = QStringLiteral("n");
    g.importedFrom = ImportFormType::excel;
    insertRow<CheckGroupsEntityTable>(*db, g);
    const SqlRow row = rawRow(*db, "CheckGroups", "g");
    // media_id reads NULL because that column has no default; imported_from holds the value given.
    const std::vector<std::pair<const char16_t *, SqlValue>> expected{
        {u"changed_at", qint64(0)},   {u"is_deleted", qint64(0)},  {u"sync_ver", qint64(0)},
        {u"payee", QString("")},      {u"color_id", QString("none")}, {u"color_label", QString("")},
        {u"offset_date", qint64(0)},  {u"is_advanced", qint64(0)}, {u"interest_percent", 0.0},
        {u"media_id", std::monostate{}}, {u"image_url", QString("")}, {u"description", QString("")},
        {u"imported_from", QString("excel")}, {u"order", 0.0}, {u"created_at", qint64(0)},
        {u"created_by", QString("")}};
    for (const auto &[name, value] : expected)
        EXPECT_EQ(row[name], value) << QString::fromUtf16(name).toStdString();

    // A group without an image stores '' in media_id, with no Media row to point at.
    g.uuid = QStringLiteral("g2");
    // An empty text is stored as given, and the insert succeeds with no Media row whose uuid is
    // ''.
    g.mediaId = std::optional<QString>(QString());
    EXPECT_NO_THROW(insertRow<CheckGroupsEntityTable>(*db, g));

    InvoiceDetailsEntityCompanion inv = InvoiceDetailsEntityCompanion::insert();
    inv.uuid = QStringLiteral("i");
    insertRow<InvoiceDetailsEntityTable>(*db, inv);
    // With only uuid given, InvoiceDetails falls back to is_active 1 and settlement_type 'daily'.
    EXPECT_EQ(rawRow(*db, "InvoiceDetails", "i")[u"is_active"], SqlValue(qint64(1)));
    EXPECT_EQ(rawRow(*db, "InvoiceDetails", "i")[u"settlement_type"], SqlValue(QString("daily")));
    // Plain SQL with no builder gives the same defaults, so they come from the table definitions.
    db->insert("INSERT INTO \"InvoiceDetails\" (\"uuid\") VALUES ('raw')");
    db->insert("INSERT INTO \"CheckDetails\" (\"uuid\") VALUES ('raw')");
    EXPECT_EQ(rawRow(*db, "InvoiceDetails", "raw")[u"is_active"], SqlValue(qint64(1)));
    EXPECT_EQ(rawRow(*db, "CheckDetails", "raw")[u"is_active"], SqlValue(qint64(0)));
}

TEST_F(DatabaseTest, ReplaceResetsAbsentColumnsWithDefaultsAndKeepsTheOthers)
{
    CheckGroupsModel stored;
    stored.uuid = QStringLiteral("g");
    stored.description = QStringLiteral("old text");
    stored.imageUrl = QStringLiteral("pic.png");
    stored.colorLabel = QStringLiteral("label");
    stored.order = 7;
    stored.syncVer = 4;
    stored.mediaId = QStringLiteral("m1");
    stored.importedFrom = ImportFormType::excel;
    // The full record goes in through its companion, so every column it holds is stored.
    insertRow<CheckGroupsEntityTable>(*db, stored.toCompanion());

    CheckGroupsEntityCompanion edit;
    edit.uuid = QStringLiteral("g");
    edit.name = QStringLiteral("renamed");
    edit.importedFrom = ImportFormType::excel;
    // The replace writes the given slots. Each absent column that has a default goes back to that
    // default; one update affects one row.
    const SqlStatement st = TableOps<CheckGroupsEntityTable>::replaceStatement(edit);
    EXPECT_EQ(db->update(st.sql, st.args), 1);

    // Reading back shows every defaulted column reset: description, image, label, order and
    // syncVer.
    const auto back = CheckGroupsModel::fromRow(rawRow(*db, "CheckGroups", "g"));
    EXPECT_EQ(back.name, "renamed");
    EXPECT_EQ(back.description, "");
    EXPECT_EQ(back.imageUrl, "");
    EXPECT_EQ(back.colorLabel, QString(""));
    EXPECT_EQ(back.order, 0.0);
    EXPECT_EQ(back.syncVer, 0);
    EXPECT_EQ(back.mediaId, QString("m1")); // no default: kept
}

// --- JSON form -------------------------------------------------------------------------------------

struct JsonCase {
    const char *name;
    const char *json;
    const char *error; // nullptr: reads
};

class CheckGroupJsonTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(CheckGroupJsonTest, ReadsOnlyWhatFitsTheFields)
{
    const JsonCase &c = GetParam();
    // A valid group; each case is merged over it. Under JSON merge patch, a null value removes the
    // key. So {"order":null} leaves order missing, which gives the "missing or null" error.
    const auto base = OrderedJson::parse(R"({"uuid":"g","name":"n","payee":"p","colorId":"red","isAdvanced":false,
        "imageUrl":"","description":"","importedFrom":"none","order":1,"createdAt":5,"createdBy":""})");
    OrderedJson j = base;
    j.merge_patch(OrderedJson::parse(c.json));
    // A null error field means the patched object must read without throwing.
    if (!c.error) {
        EXPECT_NO_THROW(CheckGroupsModel::fromJson(j)) << c.name;
        return;
    }
    // The thrown DataFormatError must mention the expected fragment; any other exception type
    // escapes and fails the test.
    try {
        CheckGroupsModel::fromJson(j);
        ADD_FAILURE() << c.name << " was accepted";
    } catch (const DataFormatError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.error))) << c.name << ": " << e.what();
    }
}

// An integer is accepted for a real field. But 1.7e12 is refused for an integer field even though
// its value is whole, because the JSON library reads any number with an exponent as floating
// point. An empty origin is refused here, while the database read of '' falls back to none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckGroupJsonTest,
    ::testing::Values(JsonCase{"integer where a real is", R"({"interestPercent":5})", nullptr},
                      JsonCase{"fraction where an integer is", R"({"createdAt":5.5})", "\"createdAt\""},
                      JsonCase{"exponent where an integer is", R"({"createdAt":1.7e12})", "\"createdAt\""},
                      JsonCase{"unknown colour", R"({"colorId":"violet"})", "No enum value with that name"},
                      JsonCase{"empty origin", R"({"importedFrom":""})", "No enum value with that name"},
                      JsonCase{"missing required", R"({"order":null})", "\"order\" is missing or null"},
                      JsonCase{"number for a boolean", R"({"isAdvanced":0})", "\"isAdvanced\""},
                      JsonCase{"number for a text", R"({"name":5})", "\"name\""},
                      JsonCase{"nullable keys null", R"({"colorLabel":null,"mediaId":null,"offsetDate":null})", nullptr}));

// toJson writes keys in column order, writes absent optionals as null, and reads back to an equal
// record.
TEST(JsonForm, KeysInColumnOrderWithNullsAndRoundTrip)
{
    InvoiceGroupsModel g;
    g.uuid = QStringLiteral("g");
    g.colorLabel = std::nullopt;
    g.order = 2.5;
    g.colorId = ColorTagType::blue;
    const OrderedJson j = g.toJson();
    EXPECT_EQ(j.dump(), R"({"changedAt":0,"isDeleted":false,"syncVer":0,"uuid":"g","name":"","payee":"",)"
                        R"("discardWeight":false,"colorId":"blue","colorLabel":null,"mediaId":null,"imageUrl":"",)"
                        R"("description":"","importedFrom":"none","order":2.5,"createdAt":0,"createdBy":""})");
    EXPECT_EQ(InvoiceGroupsModel::fromJson(j), g);

    // Optional keys that are missing altogether read as empty optionals, just as nulls do;
    // changedAt is among them.
    const auto missing = OrderedJson::parse(R"({"uuid":"g","name":"","payee":"","discardWeight":true,"colorId":"none",
        "imageUrl":"","description":"","importedFrom":"none","order":0,"createdAt":0,"createdBy":""})");
    const auto read = InvoiceGroupsModel::fromJson(missing);
    EXPECT_FALSE(read.mediaId.has_value());
    EXPECT_FALSE(read.colorLabel.has_value());
    EXPECT_FALSE(read.changedAt.has_value());

    const auto inv = OrderedJson::parse(R"({"uuid":"i","invoiceGroupId":"g","price":1500000,"date":1,
        "settlementDuration":2,"settlementType":"monthly","isActive":true,"createdAt":0,"description":""})");
    // A JSON integer is accepted for the real price column and read as 1500000.0.
    EXPECT_EQ(InvoiceDetailsModel::fromJson(inv).price, 1500000.0);
    // Each patch breaks one field of an otherwise valid object: an unknown settlement name, 1 for
    // a boolean, and a fraction for an integer date.
    for (const char *bad : {R"({"settlementType":"weekly"})", R"({"isActive":1})", R"({"date":1.5})"}) {
        OrderedJson b = inv;
        b.merge_patch(OrderedJson::parse(bad));
        EXPECT_THROW(InvoiceDetailsModel::fromJson(b), DataFormatError) << bad;
    }
}

// --- text forms, equality, hash, companions ------------------------------------------------------

TEST(TextForm, RecordAndPartialRow)
{
    CheckDetailsModel d;
    d.uuid = QStringLiteral("c1");
    d.checkGroupId = QStringLiteral("g");
    d.price = 1500000;
    d.date = 1700000000000;
    d.isActive = true;
    // The record prints an empty optional as null, while its companion shows that slot as
    // Value.absent().
    d.isDeleted = std::nullopt;
    // Reals print with a trailing .0; an empty description prints nothing after its colon.
    EXPECT_EQ(d.toString(), "CheckDetailsModel(changedAt: 0, isDeleted: null, syncVer: 0, uuid: c1, checkGroupId: g, "
                            "price: 1500000.0, date: 1700000000000, offsetDate: 0, isActive: true, createdAt: 0, "
                            "description: )");
    // Present slots print as Value(x) and absent ones as Value.absent(). The companion adds a
    // rowid slot that the record doesn't have, left absent here.
    EXPECT_EQ(d.toCompanion().toString(),
              "CheckDetailsEntityCompanion(changedAt: Value(0), isDeleted: Value.absent(), syncVer: Value(0), "
              "uuid: Value(c1), checkGroupId: Value(g), price: Value(1500000.0), date: Value(1700000000000), "
              "offsetDate: Value(0), isActive: Value(true), createdAt: Value(0), description: Value(), "
              "rowid: Value.absent())");

    CheckGroupsEntityCompanion g;
    g.colorId = ColorTagType::red;
    // A slot given as an empty optional is present and holds null; it prints as Value(null), not
    // as absent. Enums print as TypeName.value.
    g.colorLabel = std::optional<QString>();
    g.importedFrom = ImportFormType::excel;
    const QString text = g.toString();
    EXPECT_TRUE(text.contains("colorId: Value(ColorTagType.red), colorLabel: Value(null)"));
    EXPECT_TRUE(text.contains("importedFrom: Value(ImportFormType.excel)"));
}

TEST(Records, EqualityHashCopyWithAndToCompanion)
{
    CheckGroupsModel a;
    a.uuid = QStringLiteral("g");
    a.interestPercent = std::nullopt;
    // copyWith applies the lambda to a copy, so a keeps its own name.
    const CheckGroupsModel b = a.copyWith([](CheckGroupsModel &r) { r.name = QStringLiteral("x"); });
    EXPECT_NE(a, b);
    // Clearing the name again gives a record equal to a, so a's default name is empty.
    EXPECT_EQ(a, b.copyWith([](CheckGroupsModel &r) { r.name = QString(); }));
    // Equal records hash alike; the differing name here also changes the hash.
    EXPECT_EQ(a.hash(), CheckGroupsModel(a).hash());
    EXPECT_NE(a.hash(), b.hash());

    const CheckGroupsEntityCompanion c = a.toCompanion();
    EXPECT_FALSE(c.interestPercent.present()); // a null becomes absent
    // mediaId is empty by default and so becomes absent too.
    EXPECT_FALSE(c.mediaId.present());
    EXPECT_TRUE(c.uuid.present());
    // The companion's copyWith also leaves the original untouched.
    const auto c2 = c.copyWith([](CheckGroupsEntityCompanion &x) { x.uuid = Value<QString>::absent(); });
    EXPECT_FALSE(c2.uuid.present());
    EXPECT_TRUE(c.uuid.present());
}

// --- reading rows ----------------------------------------------------------------------------------

TEST_F(DatabaseTest, StoredEnumNameThatNamesNoValueReadsAsTheDefault)
{
    // The column default '' of imported_from names no ImportFormType value.
    db->insert("INSERT INTO \"InvoiceGroups\" (\"uuid\") VALUES ('g')");
    // 'weekly' names no SettlementPeriodEnum value, so this row reads with the default.
    db->insert("INSERT INTO \"InvoiceDetails\" (\"uuid\", \"settlement_type\") VALUES ('i', 'weekly')");
    // fromRow reads unknown enum names as the enum's default, here none and daily.
    const auto group = InvoiceGroupsModel::fromRow(rawRow(*db, "InvoiceGroups", "g"));
    EXPECT_EQ(group.importedFrom, ImportFormType::none);
    EXPECT_EQ(InvoiceDetailsModel::fromRow(rawRow(*db, "InvoiceDetails", "i")).settlementType,
              SettlementPeriodEnum::daily);
    // Outside data stays strict.
    EXPECT_THROW(TableOps<InvoiceGroupsEntityTable>::map(rawRow(*db, "InvoiceGroups", "g"), {}, EnumReadMode::Strict),
                 DataFormatError);
}

TEST_F(DatabaseTest, RowsReadUnderAPrefixAndBooleansFromAnyInteger)
{
    // is_deleted is stored as NULL on purpose, to be read back as an empty optional.
    db->insert("INSERT INTO \"Media\" (\"uuid\", \"url\", \"is_deleted\") VALUES ('m', 'u', NULL)");
    db->insert("INSERT INTO \"CheckGroups\" (\"uuid\", \"media_id\", \"imported_from\", \"is_advanced\") "
               "VALUES ('g', 'm', 'excel', 1)");
    // selectColumns lists each table's columns under the alias given. fromRow with the same alias
    // then takes that table's cells out of the joined row, so the two uuid columns do not clash.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM \"CheckGroups\" AS \"g\" LEFT OUTER JOIN \"Media\" AS \"media\" "
                                       "ON \"media\".\"uuid\" = \"g\".\"media_id\"")
                            .arg(TableOps<CheckGroupsEntityTable>::selectColumns("g"),
                                 TableOps<MediaEntityTable>::selectColumns("media"));
    const SqlRow row = db->select(sql).at(0);
    const auto group = CheckGroupsModel::fromRow(row, u"g");
    const auto media = MediaModel::fromRow(row, u"media");
    // The stored integer 1 reads as true.
    EXPECT_TRUE(group.isAdvanced);
    EXPECT_EQ(group.mediaId, QString("m"));
    EXPECT_EQ(media.url, "u");
    EXPECT_FALSE(media.isDeleted.has_value());
    // file_path was not inserted and has no value to read, so it stays empty.
    EXPECT_FALSE(media.filePath.has_value());
}

TEST_F(DatabaseTest, PrintConfigKeepsItsOwnColumnOrder)
{
    PrintConfig p;
    p.uuid = QStringLiteral("p");
    p.config = QString(9000, QLatin1Char('c')); // no length check on config
    insertRow<PrintConfigEntityTable>(*db, p.toCompanion());
    // The record survives the database round trip unchanged, long config included.
    EXPECT_EQ(PrintConfig::fromRow(rawRow(*db, "PrintConfig", "p")), p);
    // In this table's JSON, config comes before uuid, unlike the other tables, where uuid follows
    // syncVer.
    EXPECT_TRUE(QString::fromStdString(p.toJson().dump())
                    .startsWith(R"({"changedAt":0,"isDeleted":false,"syncVer":0,"config":"cccc)"));
    EXPECT_TRUE(QString::fromStdString(p.toJson().dump()).endsWith(R"(cc","uuid":"p"})"));
}

TEST(WriteStatements, BuildersRefuseWhatTheIntegrityCheckRefuses)
{
    // A default-built companion, so only uuid and url are given.
    MediaEntityCompanion m;
    m.uuid = QStringLiteral("m");
    m.url = QString(8001, QLatin1Char('u'));
    EXPECT_THROW(TableOps<MediaEntityTable>::insertStatement(m), InvalidDataException);
    EXPECT_THROW(TableOps<MediaEntityTable>::upsertStatement(m), InvalidDataException);
    EXPECT_THROW(TableOps<MediaEntityTable>::replaceStatement(m), InvalidDataException);
    // The update builder runs the length check too, even though it skips required columns.
    EXPECT_THROW(TableOps<MediaEntityTable>::updateStatement(m, "1", {}), InvalidDataException);
    // An update of given slots never asks for the required uuid of the log table.
    OperationLogEntityCompanion log;
    log.isDeleted = std::optional<bool>(true);
    // The SET arguments come first, then the where clause's own arguments; true is bound as 1.
    const auto st = TableOps<OperationLogEntityTable>::updateStatement(log, "\"created_at\" < ?", {qint64(5)});
    ASSERT_TRUE(st);
    EXPECT_EQ(st->sql, "UPDATE \"OperationLogs\" SET \"is_deleted\" = ? WHERE \"created_at\" < ?");
    EXPECT_EQ(st->args, (SqlArgs{qint64(1), qint64(5)}));
}
