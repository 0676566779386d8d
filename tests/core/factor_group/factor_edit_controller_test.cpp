// Adding and editing an invoice group through the flow's controllers: a save is one transaction
// (a failure leaves the store as before and a retry stores one group), an edit keeps the group's
// creator, order and sync version, never brings back a deleted group, leaves unchanged rows
// untouched and attaches an image only when a new one was picked.
#include "core/database/dao/group_fixture.h"
#include "database/dao/invoice_group_dao.h"
#include "factor_group/factor_base_controller.h"
#include "generated/l10n.h"

#include <QImage>

using namespace korvel;
using namespace korvel::test;

namespace {

// Fixture for the add and edit flows, built on the group DAO fixture; its helpers make row inserts
// fail on demand and lay out a stored group whose fields the store owns.
class FactorEditTest : public GroupDaoTest {
protected:
    // The trigger aborts every insert into InvoiceDetails with "rows refused", so a save fails
    // after its group row was written; the tests then check that the whole transaction was rolled
    // back. Each test that calls this must call allowRowInserts before saving again.
    void failRowInserts() { db->customStatement("CREATE TRIGGER no_rows BEFORE INSERT ON \"InvoiceDetails\" BEGIN SELECT RAISE(ABORT, 'rows refused'); END"); }
    void allowRowInserts() { db->customStatement("DROP TRIGGER no_rows"); }

    // A row as the user would enter it, with no id; the settlement type is daily unless given.
    static FactorDto row(double amount, qint64 dateMs, qint64 days, SettlementPeriodEnum type = SettlementPeriodEnum::daily)
    {
        FactorDto f;
        f.amount = amount;
        f.date = QDateTime::fromMSecsSinceEpoch(dateMs);
        f.settlementDuration = days;
        f.settlementType = type;
        return f;
    }

    // A stored group as another member left it: synchronised (version 5), ordered, with rows
    // created long ago.
    void storedGroup()
    {
        addInvoiceGroup("G", "old name", [](InvoiceGroupsEntityCompanion &g) {
            g.syncVer = std::optional<qint64>(5);
            g.createdBy = QString("other");
            g.order = 3.0;
            g.createdAt = qint64(1234);
            g.mediaId = std::optional<QString>(QString("m1"));
            g.imageUrl = QString("m1.jpg");
        });
        addMedia("m1");
        addInvoice("G", "r1", 100, day(1), 10);
        addInvoice("G", "r2", 200, day(2), 20);
        addInvoice("G", "r3", 300, day(3), 30);
        // Every stored row gets created_at 77 and sync_ver 4, values no save would write, so a
        // test can tell a row left alone or updated in place from one written anew.
        db->update("UPDATE \"InvoiceDetails\" SET \"created_at\" = 77, \"sync_ver\" = 4");
    }
};

} // namespace

// The default settlement period lives in the shared global instance, so the test sets it to 45
// monthly to see it copied into the first row, and puts back 30 daily at the end for the tests
// that follow.
TEST_F(FactorEditTest, NewFlowStartsWithOneDefaultRowAndTheJalaliName)
{
    KorvelGlobal::instance()->setDefaultSettlementPeriod({45, SettlementPeriodEnum::monthly});
    AddFactorController add;
    ASSERT_EQ(add.factors().size(), 1);
    const FactorDto &f = add.factors().front();
    EXPECT_TRUE(f.editing);
    EXPECT_EQ(f.amount, 0);
    EXPECT_EQ(f.settlementDuration, 45);
    EXPECT_EQ(f.settlementType, SettlementPeriodEnum::monthly);
    EXPECT_FALSE(f.id);
    EXPECT_FALSE(add.needsLeaveConfirmation()); // the only row is still being edited
    // 20 March 2024 is 1 Farvardin 1403.
    EXPECT_EQ(AddFactorController::groupDefaultName(QDate(2024, 3, 20)), QString("گروه فاکتور 1 فروردین"));
    EXPECT_EQ(AddFactorController::groupDefaultName(QDate(2024, 12, 14)), QString("گروه فاکتور 24 آذر"));
    KorvelGlobal::instance()->setDefaultSettlementPeriod({30, SettlementPeriodEnum::daily});
}

TEST_F(FactorEditTest, NewGroupIsStoredWithItsRowsInOneTransactionAndARetryStoresOneGroup)
{
    AddFactorController add;
    // The first row's time is day 1 plus 55,800,000 ms (15 h × 3,600,000 + 30 min × 60,000), that
    // is 15:30 on that day.
    add.setFactors({row(1000, day(1) + 15 * 3600 * 1000 + 30 * 60 * 1000, 10),
                    row(500, day(5), 2, SettlementPeriodEnum::monthly)});
    add.name = "Shop";
    add.payee = "Ali";

    // With row inserts refused, the save fails and not even the group row is left behind (no
    // InvoiceGroups rows).
    failRowInserts();
    add.modify();
    ASSERT_TRUE(add.modifyStatus().isFailure());
    EXPECT_TRUE(add.modifyStatus().message()->message().contains("rows refused"));
    EXPECT_EQ(count("InvoiceGroups"), 0);

    // The retry on the same controller keeps the group uuid it already made, so a third save
    // cannot add a second group.
    allowRowInserts();
    add.modify();
    ASSERT_TRUE(add.modifyStatus().isSuccess());
    const QString uuid = *add.modifyStatus().valueOrNull();
    EXPECT_EQ(uuid, add.groupUuid());
    add.modify(); // pressed again: the same group uuid cannot be stored twice
    EXPECT_EQ(count("InvoiceGroups"), 1);
    EXPECT_EQ(count("InvoiceDetails"), 2);

    const SqlRow g = raw("InvoiceGroups", uuid);
    EXPECT_EQ(g[u"name"], SqlValue(QString("Shop")));
    EXPECT_EQ(g[u"media_id"], SqlValue(QString()));
    EXPECT_EQ(g[u"created_by"], SqlValue(QString("user-7")));
    EXPECT_EQ(g[u"imported_from"], SqlValue(QString("none")));
    const SqlRows rows = db->select("SELECT * FROM \"InvoiceDetails\" ORDER BY \"price\" DESC");
    // Rows are read ordered by price descending, so row 0 is the 1000 entry and row 1 the 500
    // monthly one.
    EXPECT_EQ(rows.at(0).integer(u"date"), day(1)); // 15:30 stored as the day's midnight
    EXPECT_EQ(rows.at(1)[u"settlement_type"], SqlValue(QString("monthly")));
    EXPECT_EQ(rows.at(1).integer(u"settlement_duration"), 2);
}

TEST_F(FactorEditTest, EditKeepsWhatTheStoreOwnsAndLeavesUnchangedRowsAlone)
{
    storedGroup();
    EditFactorController edit("G");
    edit.getFactorById("G");
    ASSERT_TRUE(edit.factorGroupStatus().isSuccess());
    ASSERT_EQ(edit.factors().size(), 3);
    EXPECT_EQ(edit.name, QString("old name"));
    ASSERT_TRUE(edit.image);
    EXPECT_FALSE(edit.needsLeaveConfirmation());

    const SqlRow r1Before = raw("InvoiceDetails", "r1");
    // The clock moves 5000 ms ahead, so any row written again would get a new changed_at; the
    // check on r1 below relies on this.
    now += 5000;
    edit.name = "new name";
    // Rows are addressed by their key in the controller, not by their stored id.
    edit.rowByKey(edit.factors()[1].key)->amount = 250; // r2 changed
    edit.removeFactor(edit.factors()[2].key);        // r3 removed
    edit.appendFactor(row(60, day(8), 3));      // a new row
    EXPECT_TRUE(edit.needsLeaveConfirmation());
    edit.modify();
    ASSERT_TRUE(edit.modifyStatus().isSuccess()) << edit.modifyStatus().toString().toStdString();

    const SqlRow g = raw("InvoiceGroups", "G");
    EXPECT_EQ(g[u"name"], SqlValue(QString("new name")));
    EXPECT_EQ(g.integer(u"sync_ver"), 5);
    EXPECT_EQ(g[u"created_by"], SqlValue(QString("other")));
    EXPECT_EQ(g[u"order"], SqlValue(3.0));
    EXPECT_EQ(g.integer(u"created_at"), 1234);
    EXPECT_EQ(g[u"media_id"], SqlValue(QString("m1"))); // the image was not picked again
    EXPECT_EQ(count("Media"), 1);

    const SqlRow r1 = raw("InvoiceDetails", "r1");
    EXPECT_EQ(r1.integer(u"changed_at"), r1Before.integer(u"changed_at")); // not written again
    EXPECT_EQ(r1.integer(u"created_at"), 77);
    const SqlRow r2 = raw("InvoiceDetails", "r2");
    EXPECT_EQ(r2[u"price"], SqlValue(250.0));
    EXPECT_EQ(r2.integer(u"created_at"), 77);
    EXPECT_EQ(r2.integer(u"sync_ver"), 4);
    EXPECT_EQ(raw("InvoiceDetails", "r3").integer(u"is_deleted"), 1);
    // Three live rows: r1 unchanged, r2 with 250, and the appended row. r3 is only marked deleted.
    EXPECT_EQ(count("InvoiceDetails", "invoice_group_id = 'G' AND is_deleted = 0"), 3);
}

// An edit that failed must leave the group as it was, and an edit of a group deleted meanwhile
// must not bring it back.
TEST_F(FactorEditTest, EditNeverResurrectsADeletedGroupAndAFailureChangesNothing)
{
    storedGroup();
    EditFactorController edit("G");
    edit.getFactorById("G");
    edit.name = "renamed";
    edit.appendFactor(row(60, day(8), 3));

    failRowInserts();
    edit.modify();
    ASSERT_TRUE(edit.modifyStatus().isFailure());
    // The rename was written inside the failed transaction, so it was rolled back along with the
    // rows.
    EXPECT_EQ(raw("InvoiceGroups", "G")[u"name"], SqlValue(QString("old name")));
    allowRowInserts();

    // The group and its rows are deleted in the store after the controller loaded them; the
    // controller still holds its copy.
    InvoiceGroupDao(db).deleteWithFactors({"G"});
    edit.modify();
    ASSERT_TRUE(edit.modifyStatus().isFailure());
    EXPECT_EQ(raw("InvoiceGroups", "G").integer(u"is_deleted"), 1);
    EXPECT_EQ(raw("InvoiceGroups", "G")[u"name"], SqlValue(QString("old name")));
    // No live rows remain: the deleted group's rows stay deleted and the appended row was not
    // stored.
    EXPECT_EQ(count("InvoiceDetails", "is_deleted = 0"), 0);
}

TEST_F(FactorEditTest, ImageIsAttachedOnlyWhenANewOneIsPickedAndOnceAcrossRetries)
{
    storedGroup();
    const QString picked = QDir(folder).filePath("picked.png");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(picked));

    EditFactorController edit("G");
    edit.getFactorById("G");
    edit.image = picked;
    failRowInserts();
    edit.appendFactor(row(60, day(8), 3));
    edit.modify();
    ASSERT_TRUE(edit.modifyStatus().isFailure());
    allowRowInserts();
    edit.modify();
    ASSERT_TRUE(edit.modifyStatus().isSuccess());
    // m1 plus exactly one new media row, although the first attempt to attach the picked image
    // failed and was retried.
    EXPECT_EQ(count("Media"), 2);
    const QString mediaId = raw("InvoiceGroups", "G").text(u"media_id");
    EXPECT_NE(mediaId, QString("m1"));
    // Only the file name of the picked image is stored as its URL, not the full path.
    EXPECT_EQ(raw("InvoiceGroups", "G")[u"image_url"], SqlValue(QString("picked.png")));

    // Clearing the image on a later save detaches the media from the group.
    edit.image.reset();
    edit.modify();
    ASSERT_TRUE(edit.modifyStatus().isSuccess());
    EXPECT_EQ(raw("InvoiceGroups", "G")[u"media_id"], SqlValue(QString()));
}

TEST_F(FactorEditTest, RowsCopySortTotalsAndReport)
{
    AddFactorController add;
    add.setFactors({row(300, day(2), 1), row(0, day(1), 1), row(100, day(3), 1)});
    EXPECT_EQ(add.priceSum(), 400);
    // Of the three rows, only the two with a nonzero amount are counted, while the sum takes all
    // of them: 300 + 0 + 100 = 400.
    EXPECT_EQ(add.factorsCount(), 2); // the row of amount 0 is not counted
    add.copyFactor(add.factors()[0].key);
    ASSERT_EQ(add.factors().size(), 4);
    EXPECT_EQ(add.factors().back().amount, 300);
    // The copy carries no id, so a save stores it as a new row; the sum becomes 400 + 300 = 700.
    EXPECT_FALSE(add.factors().back().id);
    EXPECT_EQ(add.priceSum(), 700);
    // The exact sum, not the double loop's 1380535.9999999998.
    AddFactorController exact;
    exact.setFactors({row(610968.2, day(2), 1), row(638419.6, day(1), 1), row(131148.2, day(3), 1)});
    // 610968.2 + 638419.6 + 131148.2 = 1380536.0 exactly.
    EXPECT_EQ(exact.priceSum(), 1380536.0);
    // Unlike factorsCount, the unsaved count takes all four rows, the zero-amount row included.
    EXPECT_EQ(add.unsavedCount(), 4);
    EXPECT_EQ(add.leaveConfirmationText(), S::current().unsavedFactors(4));

    add.sortFactors(); // no sort chosen: nothing moves
    EXPECT_EQ(add.factors().at(1).amount, 0);
    add.setSortType(ListSortType::date);
    add.setAscending(false);
    add.sortFactors();
    // By date descending, the day-3 row of amount 100 comes first, ahead of the two day-2 rows
    // (the original and its copy).
    EXPECT_EQ(add.factors().front().amount, 100);
    add.factorsReport();
    ASSERT_TRUE(add.listReport());
    // The report's least price takes in the zero-amount row, even though factorsCount leaves it
    // out.
    EXPECT_EQ(add.listReport()->leastPrice, QString("0"));
    EXPECT_EQ(add.listReport()->mostPrice, QString("300"));
}

// Reordering stored rows changes no value, yet it still asks for confirmation, with the text for
// changes not submitted rather than a count of unsaved rows.
TEST_F(FactorEditTest, ReorderingStoredRowsCountsAsAChange)
{
    storedGroup();
    EditFactorController edit("G");
    edit.getFactorById("G");
    EXPECT_FALSE(edit.needsLeaveConfirmation());
    edit.setSortType(ListSortType::price);
    edit.setAscending(false);
    edit.sortFactors();
    EXPECT_TRUE(edit.needsLeaveConfirmation());
    EXPECT_EQ(edit.leaveConfirmationText(), S::current().changesNotSubmitted());
}
