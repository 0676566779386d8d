// The add/edit flow's controllers over a real workspace database: the rows and their totals,
// series generation, and the save of a new or edited group with its cheques in one transaction.
#include "core/database/dao/group_fixture.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "generated/l10n.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Runs the controllers over the GroupDaoTest workspace database, with English messages and a fixed
// clock.
class ChequeEditControllerTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        S::load(QStringLiteral("en"));
    }
    template <typename C>
    void useClock(C &c)
    {
        // Controllers read the time through clock, so tying it to the fixture's now makes default
        // dates and created_at values predictable.
        c.clock = [this] { return now; };
    }
    // Makes every cheque insert fail until dropped, as a full disk would.
    void breakChequeInserts()
    {
        // A temporary trigger aborts every insert into CheckDetails with the text the save tests
        // later look for in the failure message.
        db->customStatement(QStringLiteral("CREATE TEMP TRIGGER no_cheques BEFORE INSERT ON \"CheckDetails\" "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    }
    void mendChequeInserts() { db->customStatement(QStringLiteral("DROP TRIGGER no_cheques")); }
    // Marking the row as no longer in its editor is what lets it count as a finished cheque.
    static void fillRow(AddChequeItemDto &row, double price, qint64 date)
    {
        row.price = price;
        row.date = date;
        row.isEditing = false;
    }
};

} // namespace

TEST_F(ChequeEditControllerTest, NewFlowStartsWithOneEmptyRowAndPersianName)
{
    AddChequeController c;
    useClock(c);
    c.onInit();
    ASSERT_EQ(c.cheques.size(), 1u);
    EXPECT_TRUE(c.cheques[0].isEditing);
    EXPECT_EQ(c.cheques[0].price, 0);
    EXPECT_EQ(c.cheques[0].date, now);
    EXPECT_FALSE(c.cheques[0].offsetDate);
    EXPECT_TRUE(c.name.startsWith(QStringLiteral("گروه چک ")));
    EXPECT_EQ(c.offsetDate, now);
    // The only row still in its editor: leave without asking.
    EXPECT_FALSE(c.exitConfirmation());

    // addNewCheque refuses while the only row is unfinished and leaves its reason in
    // continueError.
    EXPECT_FALSE(c.addNewCheque()); // the first row is incomplete
    EXPECT_EQ(c.continueError(), S::current().invalidInformation());
    fillRow(c.cheques[0], 1000, day(30));
    EXPECT_TRUE(c.addNewCheque());
    EXPECT_EQ(c.cheques.size(), 2u);
    // The message counts only the one finished row, not the empty row just added.
    EXPECT_EQ(c.exitConfirmation(), S::current().unsavedChequesWithCount(1));
    // Cancel on an incomplete row that is not the only one removes it; on the only row it refuses.
    EXPECT_TRUE(c.cancelRow(c.cheques[1].key));
    EXPECT_EQ(c.cheques.size(), 1u);
    EXPECT_FALSE(c.cancelRow(c.cheques[0].key));
}

// The default name spells every month as the calendar does, آذر with its madda included.
TEST(ChequeDefaultNameTest, NamesTheJalaliDayAndMonth)
{
    // 10:00 local time on a Gregorian date, so the Jalali day is the one named in the expectation.
    const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 0)).toMSecsSinceEpoch(); };
    EXPECT_EQ(ChequeBaseController::defaultGroupName(at(2024, 12, 14)), QStringLiteral("گروه چک 24 آذر"));
    EXPECT_EQ(ChequeBaseController::defaultGroupName(at(2025, 3, 21)), QStringLiteral("گروه چک 1 فروردین"));
    EXPECT_EQ(ChequeBaseController::defaultGroupName(at(2024, 10, 22)), QStringLiteral("گروه چک 1 آبان"));
}

TEST_F(ChequeEditControllerTest, TotalsCopySortAndReport)
{
    AddChequeController c;
    useClock(c);
    c.onInit();
    fillRow(c.cheques[0], 1500.7, day(30));
    c.addNewCheque();
    // The second row's amount is 0, so the next addNewCheque is refused and the row is then
    // finished by hand.
    c.cheques[1].price = 0; // an amount of 0 is not counted
    c.addNewCheque();       // refused: row 2 incomplete
    c.cheques[1].price = 2000.2;
    c.cheques[1].date = day(10);
    c.cheques[1].isEditing = false;
    // The copy gets its own key, and editing its description leaves the source row's description
    // unchanged.
    c.copyCheque(c.cheques[0].key);
    ASSERT_EQ(c.cheques.size(), 3u);
    EXPECT_DOUBLE_EQ(c.priceSum(), 1500.7 + 2000.2 + 1500.7);
    EXPECT_EQ(c.chequesCount(), 3);
    c.cheques[2].description = QStringLiteral("copy");
    EXPECT_TRUE(c.cheques[0].description.isEmpty());
    EXPECT_NE(c.cheques[2].key, c.cheques[0].key);

    c.isAscending = false;
    // Descending by date puts the earliest cheque, day 10, last; ascending by price puts 2000.2
    // last.
    c.sortCheques(ListSortType::date);
    EXPECT_EQ(c.cheques[2].date, day(10));
    c.isAscending = true;
    c.sortCheques(ListSortType::price);
    EXPECT_DOUBLE_EQ(c.cheques[2].price, 2000.2);

    c.chequesReport();
    ASSERT_TRUE(c.report());
    // Report amounts drop the fraction, so 1500.7 shows as 1500 and not 1501.
    EXPECT_EQ(c.report()->leastPrice, "1500");
    EXPECT_EQ(c.report()->mostPrice, "2000");
    EXPECT_EQ(c.report()->leastDate.toMSecsSinceEpoch(), day(10));
    for (auto &r : c.cheques)
        r.isEditing = true;
    // With every row back in its editor, no report is produced.
    c.chequesReport();
    EXPECT_FALSE(c.report());

    c.selectRow(c.cheques[0].key);
    c.setRowSelected(c.cheques[1].key, true);
    EXPECT_EQ(c.selectedCount(), 2);
    c.removeSelected();
    EXPECT_EQ(c.cheques.size(), 1u);
    EXPECT_FALSE(c.isSelectionMode());
    EXPECT_EQ(c.selectedCount(), 0);
}

TEST_F(ChequeEditControllerTest, TheTotalIsTheCalculatorsExactSum)
{
    AddChequeController c;
    useClock(c);
    c.onInit();
    const double amounts[] = {610968.2, 638419.6, 131148.2}; // 1380535.9999999998 added in doubles
    fillRow(c.cheques[0], amounts[0], day(30));
    for (int i = 1; i < 3; ++i) {
        c.addNewCheque();
        fillRow(c.cheques.back(), amounts[i], day(30 + i));
    }
    c.calculatePriceSumAndCount();
    // The three amounts add to 1380535.9999999998 in plain doubles, yet the total read after
    // calculatePriceSumAndCount is exactly 1380536.
    EXPECT_EQ(c.priceSum(), 1380536.0);
}

TEST_F(ChequeEditControllerTest, SeriesCountIsAWholeNumberWithinTheCap)
{
    struct Case {
        QString text;
        int rows;
        bool error;
    };
    // Persian and Arabic-Indic digits are accepted as well as ASCII. An empty count or 0 makes no
    // rows and raises no error. Letters, signs, fractions, counts above 120 and text that
    // overflows are errors.
    const std::vector<Case> cases{
        {"3", 3, false}, {QStringLiteral("۳"), 3, false}, {QStringLiteral("١٢"), 12, false}, {"", 0, false},
        {"0", 0, false}, {"3a", 0, true},                 {"-2", 0, true},                   {"2.5", 0, true},
        {"120", 120, false}, {"121", 0, true},           {"99999999999", 0, true}};
    AddChequeController c;
    useClock(c);
    c.onInit();
    fillRow(c.cheques[0], 500, day(5));
    c.cheques[0].offsetDate = day(1);
    c.selectedMosalsalSimple = c.cheques[0].key;
    // An error leaves no series rows at all, not the previous series: "121" follows "120" and
    // expects 0.
    for (const Case &k : cases) {
        const auto error = c.generateMosalsal(k.text);
        EXPECT_EQ(int(c.mosalsalCheques.size()), k.rows) << k.text.toStdString();
        EXPECT_EQ(error.has_value(), k.error) << k.text.toStdString();
    }
    EXPECT_EQ(c.generateMosalsal("121"), S::current().mosalsalCountTooLarge(120));

    c.generateMosalsal("3");
    // The three generated rows have no due dates yet, so the save is refused.
    EXPECT_FALSE(c.saveMosalsal()); // due dates missing
    c.setMosalsalPrice(700);
    for (size_t i = 0; i < 3; ++i)
        c.mosalsalCheques[i].date = day(40 + int(i));
    ASSERT_TRUE(c.saveMosalsal());
    ASSERT_EQ(c.cheques.size(), 4u);
    // 700 × 4 shows that after the save the source row also carries the series amount, while the
    // three new cheques take the source's own offset date, day 1.
    EXPECT_DOUBLE_EQ(c.priceSum(), 700 * 4);
    EXPECT_EQ(c.cheques[3].offsetDate, day(1));
    EXPECT_TRUE(c.mosalsalCheques.empty());
}

TEST_F(ChequeEditControllerTest, NewGroupSaveIsAllOrNothingAndARetryStoresOneGroup)
{
    AddChequeController c;
    useClock(c);
    c.onInit();
    // Placeholder-like text is stored as typed.
    c.name = QStringLiteral("Shop %1 %2");
    fillRow(c.cheques[0], 1000, day(30));
    c.addNewCheque();
    fillRow(c.cheques[1], 2000, day(60));

    breakChequeInserts();
    c.modifyChequeGroup();
    ASSERT_TRUE(c.submitStatus().isFailure());
    EXPECT_TRUE(c.submitStatus().message()->message().contains("disk is full"));
    // Neither table has a row, so the group insert was undone together with the failed cheque
    // inserts.
    EXPECT_EQ(count("CheckGroups"), 0);
    EXPECT_EQ(count("CheckDetails"), 0);

    mendChequeInserts();
    c.modifyChequeGroup();
    ASSERT_TRUE(c.submitStatus().isSuccess()) << c.submitStatus().toString().toStdString();
    // A successful save returns pendingGroupId, and the retry stores only one group under that id.
    EXPECT_EQ(*c.submitStatus().valueOrNull(), c.pendingGroupId());
    EXPECT_EQ(count("CheckGroups"), 1);
    EXPECT_EQ(count("CheckDetails"), 2);
    const SqlRow g = raw("CheckGroups", c.pendingGroupId());
    EXPECT_EQ(g[u"name"], SqlValue(QStringLiteral("Shop %1 %2")));
    EXPECT_EQ(g[u"order"], SqlValue(1.0));
    EXPECT_EQ(g[u"created_by"], SqlValue(QStringLiteral("user-7")));
    EXPECT_EQ(g[u"media_id"], SqlValue(QString()));
}

TEST_F(ChequeEditControllerTest, EditKeepsStoredColumnsAndWritesOnlyWhatChanged)
{
    addMedia("m1");
    addChequeGroup("g", "Old", [](auto &g) {
        g.mediaId = std::optional<QString>(QStringLiteral("m1"));
        g.createdAt = qint64(111);
        g.order = 7.0;
        g.createdBy = QStringLiteral("someone");
        g.syncVer = std::optional<qint64>(9);
    });
    addCheque("g", "keep", 100, day(10));
    addCheque("g", "change", 200, day(20));
    addCheque("g", "drop", 300, day(30));
    // Every stored cheque gets created_at 5 and sync_ver 3, so any later rewrite of a row would
    // show.
    db->update(QStringLiteral("UPDATE \"CheckDetails\" SET \"created_at\" = 5, \"sync_ver\" = 3"));
    const SqlRow keepBefore = raw("CheckDetails", "keep");

    // Moving the clock on makes the new row's created_at different from the stored ones.
    now += 1000;
    EditChequeController c("g");
    useClock(c);
    c.onInit();
    ASSERT_TRUE(c.chequeGroupStatus().isSuccess());
    ASSERT_EQ(c.cheques.size(), 3u);
    EXPECT_FALSE(c.exitConfirmation());
    c.name = QStringLiteral("New");
    // Indexes 1 and 2 are taken to be "change" and "drop", the order in which they were added.
    c.cheques[1].price = 250;
    c.removeCheque(c.cheques[2].key);
    fillRow(c.cheques.emplace_back(), 400, day(40));
    EXPECT_EQ(c.exitConfirmation(), S::current().changesNotSubmitted());

    c.modifyChequeGroup();
    ASSERT_TRUE(c.submitStatus().isSuccess()) << c.submitStatus().toString().toStdString();
    const SqlRow g = raw("CheckGroups", "g");
    EXPECT_EQ(g[u"name"], SqlValue(QStringLiteral("New")));
    // The group's sync version, creation time, order, author and media stay as stored, and only
    // the name changes.
    EXPECT_EQ(g[u"sync_ver"], SqlValue(qint64(9)));
    EXPECT_EQ(g[u"created_at"], SqlValue(qint64(111)));
    EXPECT_EQ(g[u"order"], SqlValue(7.0));
    EXPECT_EQ(g[u"created_by"], SqlValue(QStringLiteral("someone")));
    EXPECT_EQ(g[u"media_id"], SqlValue(QStringLiteral("m1"))); // the unchanged image keeps its media row
    EXPECT_EQ(count("Media"), 1);

    // Unchanged: not written at all.
    EXPECT_EQ(raw("CheckDetails", "keep")[u"changed_at"], keepBefore[u"changed_at"]);
    EXPECT_EQ(raw("CheckDetails", "keep")[u"created_at"], SqlValue(qint64(5)));
    const SqlRow changed = raw("CheckDetails", "change");
    EXPECT_EQ(changed[u"price"], SqlValue(250.0));
    EXPECT_EQ(changed[u"created_at"], SqlValue(qint64(5)));
    EXPECT_EQ(raw("CheckDetails", "drop")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(count("CheckDetails", "\"is_deleted\" = 0 AND \"check_group_id\" = 'g'"), 3);
    // Only the newly added cheque carries the new clock value as its creation time.
    EXPECT_EQ(count("CheckDetails", QStringLiteral("\"created_at\" = %1").arg(now)), 1);
}

TEST_F(ChequeEditControllerTest, EditOfAGroupDeletedMeanwhileFailsAndDoesNotResurrectIt)
{
    addChequeGroup("g", "Old");
    addCheque("g", "c1", 100, day(10));
    EditChequeController c("g");
    useClock(c);
    c.onInit();
    ASSERT_TRUE(c.chequeGroupStatus().isSuccess());
    // The group is soft-deleted behind the controller's back after it has loaded.
    db->update(QStringLiteral("UPDATE \"CheckGroups\" SET \"is_deleted\" = 1"));
    c.cheques[0].price = 999;
    c.modifyChequeGroup();
    EXPECT_TRUE(c.submitStatus().isFailure());
    // The failed save neither clears is_deleted nor writes the changed price.
    EXPECT_EQ(raw("CheckGroups", "g")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(raw("CheckDetails", "c1")[u"price"], SqlValue(100.0));

    EditChequeController missing("nope");
    missing.onInit();
    // Loading an unknown id fails, and leaving then needs no confirmation.
    EXPECT_TRUE(missing.chequeGroupStatus().isFailure());
    EXPECT_FALSE(missing.exitConfirmation());
}

TEST_F(ChequeEditControllerTest, FailedEditChangesNothingAndCanBeRetried)
{
    addChequeGroup("g", "Old");
    addCheque("g", "c1", 100, day(10));
    EditChequeController c("g");
    useClock(c);
    c.onInit();
    c.name = QStringLiteral("Renamed");
    c.cheques[0].price = 150;
    fillRow(c.cheques.emplace_back(), 400, day(40));
    breakChequeInserts();
    c.modifyChequeGroup();
    ASSERT_TRUE(c.submitStatus().isFailure());
    // The group rename and the cheque price change were written in the same transaction as the
    // failing insert, so both stay as they were.
    EXPECT_EQ(raw("CheckGroups", "g")[u"name"], SqlValue(QStringLiteral("Old")));
    EXPECT_EQ(raw("CheckDetails", "c1")[u"price"], SqlValue(100.0));
    mendChequeInserts();
    c.modifyChequeGroup();
    ASSERT_TRUE(c.submitStatus().isSuccess());
    EXPECT_EQ(raw("CheckGroups", "g")[u"name"], SqlValue(QStringLiteral("Renamed")));
    EXPECT_EQ(count("CheckDetails", "\"is_deleted\" = 0"), 2);
}
