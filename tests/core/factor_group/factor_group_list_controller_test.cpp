// The invoice group list controller over a real workspace database: pinned-first order that is
// stable when run again (the reverse of the loaded order, as the cheque list has it), whole-day raas filters, copy and delete by uuid, partial bulk deletes,
// failed reloads that keep the rows, the selection summary and the sync reload.
#include "core/database/dao/group_fixture.h"
#include "database/operation_log_writer.h"
#include "database/dao/invoice_group_dao.h"
#include "factor_group/factor_group_list_controller.h"
#include "preferences/korveltems.h"

#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;

namespace {

class FactorListTest : public GroupDaoTest {
protected:
    // The pinned list is cleared after the base fixture is up and again before it is torn down, so
    // pins set by one test never reach the next.
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        Korveltems().setPinnedFactorGroups({});
    }
    void TearDown() override
    {
        Korveltems().setPinnedFactorGroups({});
        GroupDaoTest::TearDown();
    }

    // A group with one invoice of the given day and no settlement term: its raas day is that day.
    void group(const QString &uuid, int raasDay, double price = 100, qint64 createdAt = 0)
    {
        // The uuid doubles as the group's name, and only the creation stamp is overridden; it
        // defaults to 0.
        addInvoiceGroup(uuid, uuid, [&](InvoiceGroupsEntityCompanion &g) { g.createdAt = createdAt; });
        // The single invoice row is named after its group with "-r" added (for example "B-r"),
        // which is how the delete tests find it in InvoiceDetails.
        addInvoice(uuid, uuid + "-r", price, day(raasDay));
    }

    // Ids in the order the controller currently presents its groups, which is what every ordering
    // check compares against.
    QStringList shown() const
    {
        QStringList ids;
        for (const FactorGroupListModel &g : c.factorGroups())
            ids << g.factorGroupId;
        return ids;
    }

    // The controller is built with the fixture, before SetUp runs, and each test gets a fresh one.
    FactorGroupListController c;
};

} // namespace

// Loaded order is A,B,C,D. Pinned B and D come first in reverse loaded order (D,B), then the
// unpinned in loaded order (A,C), whatever order the pin list itself holds.
TEST_F(FactorListTest, PinnedGroupsComeFirstInReverseLoadedOrderAndStayPutWhenRunAgain)
{
    for (const char *id : {"A", "B", "C", "D"})
        group(id, 1);
    Korveltems().setPinnedFactorGroups({"D", "B"});
    c.getAllGroups();
    EXPECT_EQ(shown(), QStringList({"D", "B", "A", "C"}));
    EXPECT_TRUE(c.groupById("B")->isPinned);
    EXPECT_FALSE(c.groupById("A")->isPinned);

    // Sorting an already sorted list again must not flip the pinned block a second time, and
    // neither may two further reloads.
    c.shiftUpPinnedGridItems();
    EXPECT_EQ(shown(), QStringList({"D", "B", "A", "C"}));
    c.getAllGroups();
    c.getAllGroups();
    EXPECT_EQ(shown(), QStringList({"D", "B", "A", "C"}));

    // The new pin is appended to the stored list, but the display still reverses loaded order
    // among B,C,D, giving D,C,B.
    c.togglePin("C");
    EXPECT_EQ(Korveltems().pinnedFactorGroups(), QStringList({"D", "B", "C"}));
    EXPECT_EQ(shown(), QStringList({"D", "C", "B", "A"}));
    // An unpinned group goes back among the unpinned in loaded order, so B lands after A rather
    // than staying where it was.
    c.togglePin("B");
    EXPECT_FALSE(c.groupById("B")->isPinned);
    EXPECT_EQ(shown(), QStringList({"D", "C", "A", "B"}));
    // The grid query yields the same arrangement as the list query.
    c.getFactorGroupGrid();
    EXPECT_EQ(shown(), QStringList({"D", "C", "A", "B"}));
    EXPECT_EQ(c.groupCount(), 4);
}

// Day offsets from 2024-03-01 for the inclusive raas bounds, and the ids expected to survive, in
// the grid's order.
struct RaasRangeCase {
    int first;
    int last;
    QStringList kept;
};

class FactorRaasRangeTest : public FactorListTest, public ::testing::WithParamInterface<RaasRangeCase> {};

// Each group sits on its own day (d1 on day 1 and so on) with a rising creation stamp. For
// example, {2,3} keeps d2 and d3, and {5,6} matches nothing.
TEST_P(FactorRaasRangeTest, RaasRangeCoversWholeDays)
{
    group("d1", 1, 100, 1);
    group("d2", 2, 100, 2);
    group("d3", 3, 100, 3);
    group("d4", 4, 100, 4);
    const RaasRangeCase &p = GetParam();
    const QDate start(2024, 3, 1);
    c.setRaasDateDays(start.addDays(p.first), start.addDays(p.last));
    c.getFactorGroupGrid();
    EXPECT_EQ(shown(), p.kept);
    // Every group has exactly one invoice, so a minimum factor count of 1 drops none. The list
    // query must keep the same ids, and they are sorted because its order is not checked here.
    c.factorCountRange().from = 1;
    c.getAllGroups();
    EXPECT_EQ(sorted(shown()), p.kept);
}

INSTANTIATE_TEST_SUITE_P(Days, FactorRaasRangeTest,
                         ::testing::Values(RaasRangeCase{2, 2, {"d2"}}, RaasRangeCase{2, 3, {"d2", "d3"}},
                                           RaasRangeCase{1, 4, {"d1", "d2", "d3", "d4"}}, RaasRangeCase{5, 6, {}}));

// A bound given only as a date becomes a whole-day instant, and an absent bound stays unset.
TEST_F(FactorListTest, OpenRaasBoundsAndTheirInstants)
{
    c.setRaasDateDays(QDate(2024, 3, 10), std::nullopt);
    EXPECT_EQ(c.raasDateRange().from, QDate(2024, 3, 10).startOfDay());
    EXPECT_FALSE(c.raasDateRange().to);
    // The Tehran day of the 2024 clock change has 23 hours; its last instant is still on it.
    c.setRaasDateDays(std::nullopt, QDate(2022, 3, 22));
    // The upper bound is the last millisecond of its day: one more millisecond reaches the next
    // day's start.
    EXPECT_EQ(c.raasDateRange().to->date(), QDate(2022, 3, 22));
    EXPECT_EQ(c.raasDateRange().to->addMSecs(1), QDate(2022, 3, 23).startOfDay());
}

// The copy goes to the end of the list even though B is pinned. It keeps the 250 price of its one
// invoice and gets a fresh id with its own InvoiceDetails row.
TEST_F(FactorListTest, CopyAppendsTheStoredCopyAndAMissingGroupChangesNothing)
{
    group("A", 1, 250);
    group("B", 2);
    Korveltems().setPinnedFactorGroups({"B"});
    c.getAllGroups();
    ASSERT_TRUE(c.copyGroup("A"));
    ASSERT_EQ(c.factorGroups().size(), 3u);
    const FactorGroupListModel &copy = c.factorGroups().back();
    EXPECT_EQ(copy.name, QString("A - کپی"));
    ASSERT_EQ(copy.invoices.size(), 1);
    EXPECT_EQ(copy.invoices.first().price, 250);
    EXPECT_EQ(count("InvoiceDetails", QString("invoice_group_id = '%1'").arg(copy.factorGroupId)), 1);
    EXPECT_EQ(c.groupCount(), 3);

    // Copying an unknown uuid returns false and adds neither a list entry nor a stored group.
    EXPECT_FALSE(c.copyGroup("nope"));
    EXPECT_EQ(c.factorGroups().size(), 3u);
    EXPECT_EQ(count("InvoiceGroups"), 3);
}

TEST_F(FactorListTest, DeleteActsOnTheUuidWhateverTheOrderBecame)
{
    for (const char *id : {"A", "B", "C"})
        group(id, 1);
    c.getAllGroups();
    // A sheet opened on B; then a pin reorders the list before Delete is pressed.
    Korveltems().setPinnedFactorGroups({"C"});
    // Re-sorting picks up the new pin without a reload: C jumps ahead and A,B keep their loaded
    // order.
    c.shiftUpPinnedGridItems();
    ASSERT_EQ(shown(), QStringList({"C", "A", "B"}));
    // The spy is attached after the reorder, so it counts only the delete's status changes.
    QSignalSpy status(&c, &FactorGroupListController::deleteStatusChanged);
    c.deleteFactorGroupById("B");
    EXPECT_TRUE(c.deleteStatus().isSuccess());
    EXPECT_EQ(shown(), QStringList({"C", "A"}));
    // The rows still exist with is_deleted set to 1, so the delete marks the group and its invoice
    // rows rather than removing them; A is left untouched.
    EXPECT_EQ(raw("InvoiceGroups", "B")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(raw("InvoiceDetails", "B-r")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(raw("InvoiceGroups", "A")[u"is_deleted"], SqlValue(qint64(0)));
    EXPECT_EQ(status.count(), 2); // loading, then success

    // Deleting the same uuid again fails, the message names the uuid, and the list stays as it
    // was.
    c.deleteFactorGroupById("B");
    ASSERT_TRUE(c.deleteStatus().isFailure());
    EXPECT_TRUE(c.deleteStatus().message()->message().contains("B"));
    EXPECT_EQ(shown(), QStringList({"C", "A"}));
}

// Three groups are selected, and B is deleted behind the controller's back before the bulk delete
// runs.
TEST_F(FactorListTest, BulkDeleteReportsAPartialFailureAndIsLogged)
{
    for (const char *id : {"A", "B", "C", "D"})
        group(id, 1);
    c.getAllGroups();
    c.setSelected("A", true);
    c.setSelected("B", true);
    c.setSelected("C", true);
    // B goes away elsewhere (another window, a sync) after it was selected here.
    InvoiceGroupDao(db).deleteWithFactors({"B"});
    // Flushing before taking the baseline puts B's own log entries into it, so the later check
    // counts only what the bulk delete writes.
    OperationLogWriter::instance().flush();
    const qint64 logged = count("OperationLogs", "table_affected = 'InvoiceGroups'");

    c.deleteManyFactorGroups();
    ASSERT_TRUE(c.deleteManyStatus().isSuccess());
    EXPECT_EQ(c.deleteManyStatus().valueOrNull()->failed, QStringList({"B"}));
    // A and C are gone. B failed and stays both shown and selected, so select mode holds for
    // another try.
    EXPECT_EQ(shown(), QStringList({"B", "D"}));
    EXPECT_EQ(c.selectedIds(), QStringList({"B"}));
    EXPECT_TRUE(c.isSelectMode());
    EXPECT_EQ(raw("InvoiceGroups", "A")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(raw("InvoiceDetails", "C-r")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(raw("InvoiceGroups", "D")[u"is_deleted"], SqlValue(qint64(0)));
    OperationLogWriter::instance().flush();
    // Two more InvoiceGroups log entries, one each for A and C; the failed B adds none.
    EXPECT_EQ(count("OperationLogs", "table_affected = 'InvoiceGroups'"), logged + 2);

    // Only D is left selected, so this bulk delete fully succeeds, clears the selection and leaves
    // select mode.
    c.setSelected("D", true);
    c.setSelected("B", false);
    c.deleteManyFactorGroups();
    EXPECT_TRUE(c.deleteManyStatus().isSuccess());
    EXPECT_EQ(shown(), QStringList({"B"}));
    EXPECT_FALSE(c.isSelectMode());
    EXPECT_EQ(c.selectedCount(), 0);
}

TEST_F(FactorListTest, FailedReloadTellsTheUserAndKeepsTheRows)
{
    group("A", 1);
    c.getAllGroups();
    QSignalSpy failed(&c, &FactorGroupListController::errorRaised);
    // Both the list and grid queries run with no database published, and each raises one error.
    AppDatabase::unpublish();
    c.getAllGroups();
    c.getFactorGroupGrid();
    // The database is published again before any assertion, so a failing ASSERT cannot leave
    // TearDown without it.
    AppDatabase::publish(db, folder);
    ASSERT_EQ(failed.count(), 2);
    EXPECT_TRUE(failed.first().first().toString().contains("WorkspaceManager.bootstrap()"));
    // The rows from the last good load survive, the status records the failure, and loading is not
    // left stuck on.
    EXPECT_EQ(shown(), QStringList({"A"}));
    EXPECT_TRUE(c.groupsStatus().isFailure());
    EXPECT_FALSE(c.isLoading());
}

// A has two invoices (1500.75 on day 3, 20.2 on day 1), B has one (700 on day 9), and E has none.
TEST_F(FactorListTest, SelectionAndItsSummary)
{
    addInvoiceGroup("A", "A");
    addInvoice("A", "a1", 1500.75, day(3));
    addInvoice("A", "a2", 20.2, day(1));
    addInvoiceGroup("B", "B");
    addInvoice("B", "b1", 700, day(9));
    addInvoiceGroup("E", "E");
    c.getAllGroups();

    c.selectAll(true);
    EXPECT_EQ(c.selectedCount(), 3);
    EXPECT_TRUE(c.isSelectMode());
    EXPECT_TRUE(c.isAllSelected());
    // Dropping one group from a full selection keeps select mode, since two stay selected.
    c.setSelected("B", false);
    EXPECT_EQ(c.selectedCount(), 2);
    EXPECT_TRUE(c.isSelectMode());
    // The report covers A and E only. B's 700 and day 9 lie outside the range shown, and 1500.75
    // reads "1500", not "1501", so the fraction is dropped rather than rounded to the nearest.
    c.factorsReport();
    ASSERT_TRUE(c.listReport());
    EXPECT_EQ(c.listReport()->leastPrice, QString("20"));
    EXPECT_EQ(c.listReport()->mostPrice, QString("1500"));
    EXPECT_EQ(c.listReport()->mostDate.toMSecsSinceEpoch(), day(3));
    EXPECT_EQ(c.listReport()->leastDate.toMSecsSinceEpoch(), day(1));

    // Closing select mode empties the selection, and toggling one group afterwards starts a new
    // selection of one.
    c.closeSelectedMode();
    EXPECT_EQ(c.selectedCount(), 0);
    EXPECT_FALSE(c.isSelectMode());
    c.toggleSelected("E");
    EXPECT_EQ(c.selectedCount(), 1);
    c.factorsReport();
    EXPECT_FALSE(c.listReport()); // selected groups without invoice rows give no summary
}

TEST_F(FactorListTest, SyncedDataRevisionReloadsTheListQueryKeepingTheRanges)
{
    // A and B are both priced 100, so a price-sum ceiling of 150 keeps them and the later C (120)
    // but not D (900).
    group("A", 1);
    group("B", 5);
    c.setTitleSearchText("zzz"); // the grid's title search does not apply to the list query
    c.priceSumRange().to = 150.0;
    c.getAllGroups();
    group("C", 2, 120);
    group("D", 2, 900);
    QSignalSpy changed(&c, &FactorGroupListController::groupsReset);
    // The sync reload reruns the list query with the price range still set, so D stays filtered
    // out, and the grid's "zzz" title search hides nothing.
    c.onSyncedDataRevisionChanged();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(shown(), QStringList({"A", "B", "C"}));
}

// This runs the repository directly, with no controller. The fifth argument of addInvoice is the
// settlement term in days.
TEST_F(GroupDaoTest, InvoiceRaasRangeUsesTheUsersRounding)
{
    // Equal rows due in 10 and 11 days: a mean of 10.5 days, day 11 rounded up, day 10 down.
    addInvoiceGroup("R", "rounded");
    addInvoice("R", "r1", 100, day(0), 10);
    addInvoice("R", "r2", 100, day(0), 11);
    // The raas bound is the whole of day 11 from the base date, so only a mean of 10.5 rounded up
    // to 11 falls inside it.
    const QDate d11 = QDate(2024, 3, 1).addDays(11);
    // The query runs anew on each call, so a rounding setting changed between calls takes effect.
    const auto found = [&] {
        QStringList out;
        const auto groups = FactorGroupListRepository().getAllGridFactorGroups(
            {}, true, {}, {d11.startOfDay(), d11.endOfDay()}, std::nullopt, {});
        for (const auto &g : groups.value())
            out << g.factorGroupId;
        return out;
    };
    // The rounding comes from the application-wide default, not from an argument of the query.
    KorvelGlobal::instance()->setDefaultRoundType(RoundType::up);
    EXPECT_EQ(found(), QStringList({"R"}));
    KorvelGlobal::instance()->setDefaultRoundType(RoundType::down);
    EXPECT_EQ(found(), QStringList());
}
