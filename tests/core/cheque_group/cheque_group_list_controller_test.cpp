// The cheque group list's controller over a real workspace database: loads with ranges and
// searches, pinned-first order, selection kept by uuid, copy, single and bulk delete (partial
// results reported as such), the selection report and reload failures that keep the rows.
#include "core/database/dao/group_fixture.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "preferences/korveltems.h"
#include "generated/l10n.h"

#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;

namespace {

// Fixture over GroupDaoTest's workspace database with five groups loaded in the order A, P1, B,
// P2, C. The seeded cheques give price sums A 100, P1 200 (150 + 50), B 300, P2 200 and C 0, and
// cheque counts 1, 2, 1, 1 and 0. The range, report and delete tests below rely on these numbers.
class ChequeGroupListControllerTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        // Pinned ids live in Korveltems, outside the per-test database, so they are cleared here
        // and in TearDown to keep one test's pins from reordering another test's rows.
        Korveltems().setPinnedChequeGroups({});
        // Loaded order A, P1, B, P2, C.
        for (const char *id : {"A", "P1", "B", "P2", "C"})
            addChequeGroup(id, QString("group %1").arg(id));
        addCheque("A", "a1", 100, day(10));
        // Both P1 cheques share day(20), so P1's earliest and latest cheque dates are equal; the
        // report test reads that date as its least date.
        addCheque("P1", "p1", 150, day(20));
        addCheque("P1", "p2", 50, day(20));
        addCheque("B", "b1", 300, day(30));
        addCheque("P2", "q1", 200, day(40));
        // C has no cheques.
    }
    void TearDown() override
    {
        Korveltems().setPinnedChequeGroups({});
        GroupDaoTest::TearDown();
    }

    // Group ids in the controller's current row order, so each order check compares a single list.
    static QStringList ids(const ChequeGroupListController &c)
    {
        QStringList out;
        for (const auto &g : c.chequeGroups())
            out << g.chequeGroupId;
        return out;
    }
};

} // namespace

TEST_F(ChequeGroupListControllerTest, LoadsWithPinnedFirstInReverseLoadedOrder)
{
    ChequeGroupListController c;
    // A fresh controller reports loading until onInit has run its first load.
    EXPECT_TRUE(c.isLoading());
    c.onInit();
    EXPECT_FALSE(c.isLoading());
    EXPECT_TRUE(c.listStatus().isSuccess());
    EXPECT_EQ(ids(c), QStringList({"A", "P1", "B", "P2", "C"}));
    EXPECT_EQ(c.chequeGroupCount(), 5);

    // Changing the pins alone does not reorder the rows; the grid reload below applies them.
    Korveltems().setPinnedChequeGroups({"P1", "P2", "gone"}); // a pinned id without a group changes nothing
    c.getChequeGroupGrid();
    // The pinned pair comes first, with P2 ahead of P1, the reverse of their loaded order; the
    // unpinned A, B and C keep theirs.
    EXPECT_EQ(ids(c), QStringList({"P2", "P1", "A", "B", "C"}));
    EXPECT_TRUE(c.groupById("P1")->isPinned);
    EXPECT_FALSE(c.groupById("A")->isPinned);

    // Unpinning puts the group back in its loaded place among the others.
    c.togglePin("P2");
    // togglePin reorders the rows itself, with no reload call. The preference still holds "gone",
    // so pins whose group is missing are not pruned.
    EXPECT_EQ(ids(c), QStringList({"P1", "A", "B", "P2", "C"}));
    EXPECT_EQ(Korveltems().pinnedChequeGroups(), QStringList({"P1", "gone"}));
    EXPECT_FALSE(c.groupById("P2")->isPinned);
}

TEST_F(ChequeGroupListControllerTest, RangesAreInclusiveAndBlankSearchFindsAll)
{
    ChequeGroupListController c;
    // Bounds are inclusive: A (100), P1 (200) and P2 (200) match, while B (300) and C (0) fall
    // outside.
    c.priceSumRange = {100.0, 200.0};
    c.getAllGroups();
    EXPECT_EQ(ids(c), QStringList({"A", "P1", "P2"})); // sums exactly 100, 200, 200

    c.priceSumRange = {};
    // An exact count of zero leaves only C, the group without cheques.
    c.chequeCountRange = {qint64(0), qint64(0)};
    c.getAllGroups();
    EXPECT_EQ(ids(c), QStringList({"C"}));
    // A lower bound of 1 with an open upper bound drops only C, and the all-space search text acts
    // as no search at all.
    c.chequeCountRange = {qint64(1), std::nullopt};
    c.getAllGroups(QStringLiteral("   "));
    EXPECT_EQ(ids(c), QStringList({"A", "P1", "B", "P2"}));

    // A one-day raas range from its local midnight to 23:59 lists the group due that day.
    c.chequeCountRange = {};
    // Among the seeded cheques only P1's land on this date: A's cheque is at day(10), B's at
    // day(30) and P2's at day(40).
    const QDate d = QDate(2024, 3, 1).addDays(20);
    c.raasDateRange = {d.startOfDay(), QDateTime(d, QTime(23, 59))};
    // getChequeGroupGrid applies the same range fields as getAllGroups.
    c.getChequeGroupGrid();
    EXPECT_EQ(ids(c), QStringList({"P1"}));

    c.raasDateRange = {};
    // The grid load filters by gridTitleSearchText, which is set on the controller before the
    // call.
    c.gridTitleSearchText = QStringLiteral("group B");
    c.getChequeGroupGrid(GridChequeGroupSortType::name);
    EXPECT_EQ(ids(c), QStringList({"B"}));
}

TEST_F(ChequeGroupListControllerTest, SelectionFollowsTicksAndSurvivesReloadByUuid)
{
    ChequeGroupListController c;
    c.onInit();
    QSignalSpy changed(&c, &ChequeGroupListController::selectionChanged);
    c.setSelected("B", true);
    c.setSelected("C", true);
    EXPECT_TRUE(c.isSelectionMode());
    EXPECT_EQ(c.selectedCount(), 2);
    EXPECT_FALSE(c.isAllSelected());
    // Each tick must emit at least once; this test does not fix the exact number of emissions per
    // call.
    EXPECT_GE(changed.count(), 2);

    // A reload that moves the groups keeps the ticks on the same groups.
    Korveltems().setPinnedChequeGroups({"C"});
    // Pinning C and reloading moves it to the top, and the ticks are matched by uuid rather than
    // by row position.
    c.getChequeGroupGrid(GridChequeGroupSortType::name, false);
    EXPECT_EQ(c.chequeGroups().front().chequeGroupId, "C");
    EXPECT_EQ(c.selectedIds(), QStringList({"C", "B"})); // list order, not tick order
    EXPECT_EQ(c.selectedCount(), 2);

    c.selectAll(true);
    EXPECT_TRUE(c.isAllSelected());
    EXPECT_EQ(c.selectedCount(), 5);
    // Unticking one row after selectAll clears the all-selected state, while four rows stay
    // ticked.
    c.toggleSelected("A");
    EXPECT_FALSE(c.isAllSelected());
    // Closing selection mode also drops every tick.
    c.closeSelectionMode();
    EXPECT_FALSE(c.isSelectionMode());
    EXPECT_EQ(c.selectedCount(), 0);
    EXPECT_TRUE(c.selectedIds().isEmpty());
}

TEST_F(ChequeGroupListControllerTest, CopyAppendsTheCopyWithItsCheques)
{
    ChequeGroupListController c;
    c.onInit();
    QSignalSpy appended(&c, &ChequeGroupListController::groupAppended);
    // Copying the same group twice appends two rows, each with its own new uuid, so the list grows
    // from 5 to 7 rows.
    ASSERT_TRUE(c.copyGroup("P1"));
    ASSERT_TRUE(c.copyGroup("P1"));
    ASSERT_EQ(c.chequeGroups().size(), 7u);
    const auto &copy = c.chequeGroups().back();
    EXPECT_NE(copy.chequeGroupId, "P1");
    // Index 5 holds the first copy and index 6 the second, since the originals fill indexes 0 to
    // 4.
    EXPECT_NE(copy.chequeGroupId, c.chequeGroups()[5].chequeGroupId);
    EXPECT_EQ(copy.name, QStringLiteral("group P1 - کپی"));
    // P1's two cheques are copied along with the group.
    EXPECT_EQ(copy.cheques.size(), 2);
    EXPECT_EQ(appended.count(), 2);
    EXPECT_EQ(c.chequeGroupCount(), 7);

    QSignalSpy errors(&c, &ChequeGroupListController::errorRaised);
    // B is soft-deleted directly in the database, behind the controller, so copying it must fail
    // even though B is still listed.
    db->update(QStringLiteral("UPDATE \"CheckGroups\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'B'"));
    EXPECT_FALSE(c.copyGroup("B"));
    ASSERT_EQ(errors.count(), 1);
    // The error signal carries the localized generic message as its first argument.
    EXPECT_EQ(errors.at(0).at(0).toString(), S::current().somethingWentWrong()) << "in the interface language";
    EXPECT_EQ(c.chequeGroups().size(), 7u);
}

TEST_F(ChequeGroupListControllerTest, DeleteOneRemovesByUuidAndMarksItsCheques)
{
    ChequeGroupListController c;
    c.onInit();
    QSignalSpy removed(&c, &ChequeGroupListController::groupRemoved);
    ASSERT_TRUE(c.deleteGroup("P1"));
    EXPECT_TRUE(c.deleteStatus().isSuccess());
    EXPECT_EQ(ids(c), QStringList({"A", "B", "P2", "C"}));
    ASSERT_EQ(removed.count(), 1);
    // groupRemoved carries the row index that P1 held: 1 in the order A, P1, B, P2, C.
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
    // Deleting marks rows rather than removing them: both P1 cheques get is_deleted = 1, and so
    // does the group row.
    EXPECT_EQ(count("CheckDetails", "\"is_deleted\" = 1"), 2);
    EXPECT_EQ(count("CheckGroups", "\"is_deleted\" = 1"), 1);

    // Already deleted elsewhere: failure, nothing changes.
    EXPECT_FALSE(c.deleteGroup("P1"));
    // A second delete of the same uuid fails and sets deleteStatus to failure, leaving the four
    // rows as they were.
    EXPECT_TRUE(c.deleteStatus().isFailure());
    EXPECT_EQ(c.chequeGroups().size(), 4u);
}

TEST_F(ChequeGroupListControllerTest, BulkDeleteReportsPartialFailure)
{
    ChequeGroupListController c;
    c.onInit();
    c.setSelected("A", true);
    c.setSelected("B", true);
    c.setSelected("P2", true);
    // P2 was deleted by another device meanwhile.
    db->update(QStringLiteral("UPDATE \"CheckGroups\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'P2'"));

    // deleteMany returns false when any id fails, yet deleteManyStatus is a success that carries
    // the per-id report.
    EXPECT_FALSE(c.deleteMany(c.selectedIds()));
    ASSERT_TRUE(c.deleteManyStatus().isSuccess());
    const DeleteManyReport report = *c.deleteManyStatus().valueOrNull();
    // Deleted and failed ids come out in the order in which they were passed.
    EXPECT_EQ(report.deleted, QStringList({"A", "B"}));
    EXPECT_EQ(report.failed, QStringList({"P2"}));
    EXPECT_EQ(report.failureMessages.size(), 1);
    EXPECT_EQ(c.selectedIds(), QStringList({"P2"})) << "the one not deleted stays ticked";
    EXPECT_EQ(ids(c), QStringList({"P1", "P2", "C"})); // the failed one stays listed
    // P2's cheque q1 is not marked, because its group failed to delete.
    EXPECT_EQ(count("CheckDetails", "\"is_deleted\" = 1"), 2); // a1 and b1

    // Nothing deletable: a failure.
    EXPECT_FALSE(c.deleteMany({"A"}));
    // A is already deleted, so nothing in this request succeeds, and the status is a failure
    // rather than an empty report.
    EXPECT_TRUE(c.deleteManyStatus().isFailure());
}

TEST_F(ChequeGroupListControllerTest, ReportCoversSelectedGroupsOnly)
{
    ChequeGroupListController c;
    c.onInit();
    // With no ticks, chequesReport leaves listReport empty.
    c.chequesReport();
    EXPECT_FALSE(c.listReport().has_value());
    c.setSelected("C", true); // no cheques
    c.chequesReport();
    // A selection whose groups have no cheques also yields no report.
    EXPECT_FALSE(c.listReport().has_value());
    c.setSelected("P1", true);
    c.setSelected("B", true);
    c.chequesReport();
    ASSERT_TRUE(c.listReport().has_value());
    // The report covers P1's and B's cheques: prices 150, 50 and 300, dated day(20), day(20) and
    // day(30). So the least price is 50 and the most is 300, given as text. A's 100 and P2's
    // day(40) lie outside the selection.
    EXPECT_EQ(c.listReport()->leastPrice, "50");
    EXPECT_EQ(c.listReport()->mostPrice, "300");
    EXPECT_EQ(c.listReport()->leastDate.toMSecsSinceEpoch(), day(20));
    EXPECT_EQ(c.listReport()->mostDate.toMSecsSinceEpoch(), day(30));
}

TEST_F(ChequeGroupListControllerTest, FailedReloadKeepsRowsAndTellsTheUser)
{
    ChequeGroupListController c;
    c.onInit();
    QSignalSpy errors(&c, &ChequeGroupListController::errorRaised);
    // Unpublishing unmounts the database, so every reload from here on fails.
    AppDatabase::unpublish();
    // A failed grid reload emits errorRaised once and keeps the five rows already shown.
    EXPECT_FALSE(c.getChequeGroupGrid());
    EXPECT_EQ(c.chequeGroups().size(), 5u);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(c.getAllGroups());
    // getAllGroups also records its failure in listStatus.
    EXPECT_TRUE(c.listStatus().isFailure());
    EXPECT_EQ(c.chequeGroups().size(), 5u);
    EXPECT_EQ(errors.count(), 2);
    // The fixture's database is mounted again so that the sync-driven reload can succeed.
    AppDatabase::publish(db, folder);

    // The synced-data revision reloads without a search text.
    addChequeGroup("D", "from sync");
    // The new group D is picked up: six rows and a success status.
    c.onSyncedDataRevisionChanged();
    EXPECT_EQ(c.chequeGroups().size(), 6u);
    EXPECT_TRUE(c.listStatus().isSuccess());
}

TEST_F(ChequeGroupListControllerTest, FilterRevisionCounts)
{
    ChequeGroupListController c;
    QSignalSpy spy(&c, &ChequeGroupListController::filterRevisionChanged);
    // Each call raises filterRevision and emits once, so two calls give revision 2 and two
    // signals.
    c.syncFilterState();
    c.syncFilterState();
    EXPECT_EQ(c.filterRevision(), 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ChequeGroupListControllerTest, RaasRangeUsesTheUsersRounding)
{
    // Equal cheques 10 and 11 days from the start: a mean of 10.5 days, day 11 rounded up, day 10 down.
    addChequeGroup("R", "rounded");
    addCheque("R", "r1", 100, day(10));
    addCheque("R", "r2", 100, day(11));
    const QDate d11 = QDate(2024, 3, 1).addDays(11);
    GridChequeGroupRanges ranges;
    // The range covers all of day 11, from its start to its end.
    ranges.raasDateRange = {d11.startOfDay(), d11.endOfDay()};
    const auto found = [&] {
        QStringList out;
        // The repository is queried directly with these ranges, bypassing the controller.
        const auto groups = ChequeGroupListRepository().getAllGridChequeGroups({}, std::nullopt, true, ranges);
        for (const auto &g : groups.value())
            out << g.chequeGroupId;
        return out;
    };
    // The rounding comes from the process-wide default: rounding up turns the 10.5-day mean into
    // day 11, which is inside the range.
    KorvelGlobal::instance()->setDefaultRoundType(RoundType::up);
    EXPECT_EQ(found(), QStringList({"R"}));
    // Rounding down gives day 10, so R falls outside the range and nothing is found.
    KorvelGlobal::instance()->setDefaultRoundType(RoundType::down);
    EXPECT_EQ(found(), QStringList());
}
