// The cheque group list and the invoice group list over a real workspace database, one typed
// suite over both kinds: the list load with its ranges and search, the grid sort, the pinned-first
// order, the selection kept by id, copy, delete of one and of many groups (partial results
// included), the report of a selection, failed reloads and the reload on the synced-data
// revision; then the list repositories' whole-group writes. Where the two lists behave
// differently on purpose, the kind's adapter says how.
#include "core/database/dao/group_fixture.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "factor_group/factor_group_list_controller.h"
#include "generated/l10n.h"
#include "preferences/korveltems.h"

#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;

namespace {

// Adapter for the cheque list: static members only, no state, mapping each step of the shared
// tests onto the cheque controller and repository names, plus the tables and the parent column
// that the fixture's raw SQL uses.
struct ChequeList {
    using Controller = ChequeGroupListController;
    using Repository = ChequeGroupListRepository;
    using Model = ChequeGroupListModel;
    // These three names go straight into the SQL built by deletedRows, isDeleted, deleteElsewhere
    // and the row counts, so they must match the real table and column names.
    static constexpr const char *groupTable = "CheckGroups";
    static constexpr const char *rowTable = "CheckDetails";
    static constexpr const char *parentColumn = "check_group_id";
    // A failed copy shows an error on the cheque list.
    static constexpr bool copyFailureShown = true;
    // Unticking the last group with a row tap ends selection mode.
    static constexpr bool tapKeepsSelectionMode = false;

    // Every seeded group is named "group " followed by its id; the title search "group B" and the
    // copy name checked in the copy test depend on that.
    template <typename T>
    static void addGroup(T &t, const QString &id) { t.addChequeGroup(id, QStringLiteral("group ") + id); }
    template <typename T>
    static void addRow(T &t, const QString &group, const QString &id, double price, qint64 date)
    {
        t.addCheque(group, id, price, date);
    }
    static const auto &groups(const Controller &c) { return c.chequeGroups(); }
    static const QString &id(const Model &g) { return g.chequeGroupId; }
    static qsizetype rowCount(const Model &g) { return g.cheques.size(); }
    // Pins live in preferences, reached through a fresh Korveltems object on each call, so they
    // outlast the controller and the database; SetUp and TearDown clear them so no test sees
    // another's pins.
    static void setPins(const QStringList &ids) { Korveltems().setPinnedChequeGroups(ids); }
    static QStringList pins() { return Korveltems().pinnedChequeGroups(); }
    // The cheque controller takes its ranges as plain fields, set before the next load reads them.
    static void setPriceSumRange(Controller &c, RangeModel<double> r) { c.priceSumRange = r; }
    static void setCountRange(Controller &c, RangeModel<qint64> r) { c.chequeCountRange = r; }
    static void setGridTitle(Controller &c, const QString &text) { c.gridTitleSearchText = text; }
    static bool gridByName(Controller &c, bool ascending) { return c.getChequeGroupGrid(GridChequeGroupSortType::name, ascending); }
    static bool grid(Controller &c) { return c.getChequeGroupGrid(); }
    static bool shownByName(const Controller &c) { return c.shownSortType() == GridChequeGroupSortType::name; }
    static bool selectionMode(const Controller &c) { return c.isSelectionMode(); }
    static void closeSelection(Controller &c) { c.closeSelectionMode(); }
    static void deleteOne(Controller &c, const QString &id) { c.deleteGroup(id); }
    // The cheque controller is handed the ticked ids explicitly, while the invoice controller
    // deletes its own ticked groups with no argument.
    static void deleteTicked(Controller &c) { c.deleteMany(c.selectedIds()); }
    static void report(Controller &c) { c.chequesReport(); }
    static std::optional<int> count(const Controller &c) { return c.chequeGroupCount(); }
    static const ApiStatus<int> &status(const Controller &c) { return c.listStatus(); }
    static Result<Model> copy(const Repository &r, const QString &id) { return r.copy(id); }
    static Result<GroupDeleteReport> deleteMany(const Repository &r, const QStringList &ids) { return r.deleteManyGroup(ids); }
};

// Adapter for the invoice list, with the same members as ChequeList so one typed suite can drive
// both controllers.
struct FactorList {
    using Controller = FactorGroupListController;
    using Repository = FactorGroupListRepository;
    using Model = FactorGroupListModel;
    static constexpr const char *groupTable = "InvoiceGroups";
    static constexpr const char *rowTable = "InvoiceDetails";
    static constexpr const char *parentColumn = "invoice_group_id";
    // A failed copy changes nothing and shows nothing on the invoice list.
    static constexpr bool copyFailureShown = false;
    // A row tap in selection mode leaves the mode on even when nothing is ticked any more.
    static constexpr bool tapKeepsSelectionMode = true;

    template <typename T>
    static void addGroup(T &t, const QString &id) { t.addInvoiceGroup(id, QStringLiteral("group ") + id); }
    template <typename T>
    static void addRow(T &t, const QString &group, const QString &id, double price, qint64 date)
    {
        t.addInvoice(group, id, price, date);
    }
    static const auto &groups(const Controller &c) { return c.factorGroups(); }
    static const QString &id(const Model &g) { return g.factorGroupId; }
    static qsizetype rowCount(const Model &g) { return g.invoices.size(); }
    static void setPins(const QStringList &ids) { Korveltems().setPinnedFactorGroups(ids); }
    static QStringList pins() { return Korveltems().pinnedFactorGroups(); }
    // The invoice controller's ranges are set by assigning through its accessors rather than
    // through fields.
    static void setPriceSumRange(Controller &c, RangeModel<double> r) { c.priceSumRange() = r; }
    static void setCountRange(Controller &c, RangeModel<qint64> r) { c.factorCountRange() = r; }
    static void setGridTitle(Controller &c, const QString &text) { c.setTitleSearchText(text); }
    // The invoice grid load gives back no result the adapter uses, so this always reports success;
    // a test that needs failure uses grid instead.
    static bool gridByName(Controller &c, bool ascending)
    {
        c.getFactorGroupGrid(FactorGroupGridSortType::name, ascending);
        return true;
    }
    // Success here means no errorRaised during this one call; the spy is created just before the
    // load, so earlier errors are not counted.
    static bool grid(Controller &c)
    {
        QSignalSpy failed(&c, &Controller::errorRaised);
        c.getFactorGroupGrid();
        return failed.isEmpty();
    }
    static bool shownByName(const Controller &c) { return c.shownSortType() == FactorGroupGridSortType::name; }
    static bool selectionMode(const Controller &c) { return c.isSelectMode(); }
    static void closeSelection(Controller &c) { c.closeSelectedMode(); }
    static void deleteOne(Controller &c, const QString &id) { c.deleteFactorGroupById(id); }
    static void deleteTicked(Controller &c) { c.deleteManyFactorGroups(); }
    static void report(Controller &c) { c.factorsReport(); }
    static std::optional<int> count(const Controller &c) { return c.groupCount(); }
    static const ApiStatus<int> &status(const Controller &c) { return c.groupsStatus(); }
    static Result<Model> copy(const Repository &r, const QString &id) { return r.copyFactorGroup(id); }
    static Result<GroupDeleteReport> deleteMany(const Repository &r, const QStringList &ids)
    {
        return r.deleteManyGroupsById(ids);
    }
};

// Typed fixture over a kind adapter, on top of the workspace database fixture that supplies db,
// folder, count, raw, day and the add helpers.
template <typename Kind>
class GroupListTest : public GroupDaoTest {
public:
    using GroupDaoTest::addCheque;
    using GroupDaoTest::addChequeGroup;
    using GroupDaoTest::addInvoice;
    using GroupDaoTest::addInvoiceGroup;

protected:
    using Controller = typename Kind::Controller;

    // The base SetUp runs first so the database exists before any pins are cleared or rows are
    // written.
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        Kind::setPins({});
        // Loaded order A, P1, B, P2, C; C has no rows.
        for (const char *id : {"A", "P1", "B", "P2", "C"})
            Kind::addGroup(*this, id);
        // Seeded sums and row counts: A 100 with one row, P1 150+50=200 with two rows, B 300 with
        // one, P2 200 with one, C 0 with none; the range and report cases are traced from these.
        Kind::addRow(*this, "A", "a1", 100, day(10));
        Kind::addRow(*this, "P1", "p1", 150, day(20));
        Kind::addRow(*this, "P1", "p2", 50, day(20));
        Kind::addRow(*this, "B", "b1", 300, day(30));
        Kind::addRow(*this, "P2", "q1", 200, day(40));
    }
    // Pins are cleared before the base teardown, since they are kept outside the database.
    void TearDown() override
    {
        Kind::setPins({});
        GroupDaoTest::TearDown();
    }

    // Ids in the controller's current display order, so order assertions check what the list shows
    // and not what is stored.
    QStringList shown() const
    {
        QStringList out;
        for (const auto &g : Kind::groups(c))
            out << Kind::id(g);
        return out;
    }
    // Deletion is a soft delete, is_deleted set to 1, so a group's deleted rows are counted by
    // that flag under its parent column.
    qint64 deletedRows(const QString &group)
    {
        return count(Kind::rowTable, QStringLiteral("\"%1\" = '%2' AND \"is_deleted\" = 1").arg(Kind::parentColumn, group));
    }
    bool isDeleted(const QString &group) { return raw(Kind::groupTable, group)[u"is_deleted"] == SqlValue(qint64(1)); }
    // Flags the group deleted straight in the database, behind the controller's back, so the
    // loaded list still holds a group the store no longer offers.
    void deleteElsewhere(const QString &group)
    {
        db->update(QStringLiteral("UPDATE \"%1\" SET \"is_deleted\" = 1 WHERE \"uuid\" = '%2'").arg(Kind::groupTable, group));
    }

    // A new controller per test; nothing is loaded until a test calls a load.
    Controller c;
};

using Kinds = ::testing::Types<ChequeList, FactorList>;
// Each TYPED_TEST below runs once with ChequeList and once with FactorList.
TYPED_TEST_SUITE(GroupListTest, Kinds);

} // namespace

TYPED_TEST(GroupListTest, ListLoadAppliesItsRangesAndSearch)
{
    using K = TypeParam;
    auto &c = this->c;
    EXPECT_TRUE(c.isLoading()) << "loading until the first load ends";
    struct Case {
        RangeModel<double> sum;
        RangeModel<qint64> count;
        std::optional<QString> title;
        QStringList expected;
    };
    // Traces: sums in [100, 200] keep A 100, P1 200 and P2 200 but drop B 300 and C 0; a count
    // range of [0, 0] keeps only C with no rows; a count from 1 with no upper bound drops C alone.
    const std::vector<Case> cases{
        {{}, {}, std::nullopt, {"A", "P1", "B", "P2", "C"}},
        {{100.0, 200.0}, {}, std::nullopt, {"A", "P1", "P2"}}, // sums exactly 100, 200, 200: bounds inclusive
        {{}, {qint64(0), qint64(0)}, std::nullopt, {"C"}},
        {{}, {qint64(1), std::nullopt}, QStringLiteral("   "), {"A", "P1", "B", "P2"}}, // a blank search finds all
        {{}, {}, QStringLiteral("group B"), {"B"}},
    };
    // Ranges stay on the controller between loads, so each case sets both rather than relying on
    // the previous one.
    for (const Case &k : cases) {
        K::setPriceSumRange(c, k.sum);
        K::setCountRange(c, k.count);
        EXPECT_TRUE(c.getAllGroups(k.title));
        EXPECT_EQ(this->shown(), k.expected) << k.title.value_or("(none)").toStdString();
        EXPECT_EQ(K::count(c), int(k.expected.size()));
        // The loaded search text is the trimmed title, so the blank "   " case expects an empty
        // string.
        EXPECT_EQ(c.loadedSearchText(), k.title.value_or(QString()).trimmed());
    }
    EXPECT_FALSE(c.isLoading());
    ASSERT_TRUE(K::status(c).isSuccess());
    EXPECT_EQ(K::status(c).valueOrNull(), 1);
}

TYPED_TEST(GroupListTest, GridLoadSortsSearchesAndShowsItsSort)
{
    using K = TypeParam;
    auto &c = this->c;
    // A list load comes first so the grid load works on an already loaded controller.
    c.getAllGroups();
    // By name, descending, the ids order as P2, P1, C, B, A.
    ASSERT_TRUE(K::gridByName(c, false));
    EXPECT_EQ(this->shown(), QStringList({"P2", "P1", "C", "B", "A"}));
    EXPECT_TRUE(K::shownByName(c));
    EXPECT_FALSE(c.isShownAscending());

    K::setGridTitle(c, QStringLiteral("group P"));
    ASSERT_TRUE(K::grid(c));
    // Only P1 and P2 match "group P"; the default grid order is not asserted, so the ids are
    // compared after sorting.
    EXPECT_EQ(sorted(this->shown()), QStringList({"P1", "P2"}));
    EXPECT_FALSE(c.shownSortType()) << "the default order shows no sorted column";
    EXPECT_EQ(c.loadedSearchText(), QStringLiteral("group P"));
}

TYPED_TEST(GroupListTest, PinnedGroupsComeFirstInReverseLoadedOrderAndStayPut)
{
    using K = TypeParam;
    auto &c = this->c;
    // Loaded order is A, P1, B, P2, C: pinned P1 and P2 go first in reverse, giving P2 then P1,
    // and the rest keep their loaded order.
    K::setPins({"P1", "P2", "gone"}); // a pinned id without a group changes nothing
    c.getAllGroups();
    const QStringList pinnedFirst{"P2", "P1", "A", "B", "C"};
    EXPECT_EQ(this->shown(), pinnedFirst);
    EXPECT_TRUE(c.groupById("P1")->isPinned);
    EXPECT_FALSE(c.groupById("A")->isPinned);

    // Running it again, or reloading, gives the same order.
    c.shiftUpPinnedGridItems();
    EXPECT_EQ(this->shown(), pinnedFirst);
    // After a grid reload only the set of ids is compared, since the grid's own order is not fixed
    // here.
    K::grid(c);
    c.shiftUpPinnedGridItems();
    EXPECT_EQ(sorted(this->shown()), sorted(pinnedFirst));
    c.getAllGroups();
    EXPECT_EQ(this->shown(), pinnedFirst);

    // B is appended to the stored pins; pinned P1, B, P2 in reverse loaded order give P2, B, P1,
    // then unpinned A and C.
    c.togglePin("B");
    EXPECT_EQ(K::pins(), QStringList({"P1", "P2", "gone", "B"}));
    EXPECT_EQ(this->shown(), QStringList({"P2", "B", "P1", "A", "C"}));
    // Unpinning puts the group back among the others in its loaded place.
    c.togglePin("P2");
    EXPECT_FALSE(c.groupById("P2")->isPinned);
    // With P2 unpinned the pinned ones are B and P1, and P2 drops back between A and C where it
    // was loaded.
    EXPECT_EQ(this->shown(), QStringList({"B", "P1", "A", "P2", "C"}));
    // An id with no group is not added to the stored pins, and the earlier unknown "gone" stays
    // stored.
    c.togglePin("nope");
    EXPECT_EQ(K::pins(), QStringList({"P1", "gone", "B"}));
}

TYPED_TEST(GroupListTest, SelectionIsKeptByIdAndCountsFollowTheTicks)
{
    using K = TypeParam;
    auto &c = this->c;
    c.getAllGroups();
    // The spy counts one selectionChanged per tick, two here.
    QSignalSpy changed(&c, &K::Controller::selectionChanged);
    c.setSelected("B", true);
    c.setSelected("C", true);
    EXPECT_TRUE(K::selectionMode(c));
    EXPECT_EQ(c.selectedCount(), 2);
    EXPECT_FALSE(c.isAllSelected());
    EXPECT_EQ(changed.count(), 2);

    // A reload that moves the groups keeps the ticks on the same groups.
    K::setPins({"C"});
    // Pinning C and reloading by name moves C to the front, so the ticks must follow ids rather
    // than positions.
    K::gridByName(c, false);
    EXPECT_EQ(this->shown().first(), QStringLiteral("C"));
    EXPECT_EQ(c.selectedIds(), QStringList({"C", "B"})); // list order, not tick order
    EXPECT_EQ(c.selectedCount(), 2);

    c.selectAll(true);
    EXPECT_TRUE(c.isAllSelected());
    EXPECT_EQ(c.selectedCount(), 5);
    c.setSelected("A", false);
    EXPECT_FALSE(c.isAllSelected());
    c.selectAll(false);
    EXPECT_EQ(c.selectedCount(), 0);
    EXPECT_FALSE(K::selectionMode(c)) << "the check boxes end selection mode with the last tick";

    // A row tap toggles the same tick the check box set; whether selection mode survives an empty
    // selection is the kind's own choice.
    c.setSelected("A", true);
    c.toggleSelected("A"); // a row tap in selection mode
    EXPECT_EQ(c.selectedCount(), 0);
    EXPECT_EQ(K::selectionMode(c), K::tapKeepsSelectionMode);
    K::closeSelection(c);
    EXPECT_FALSE(K::selectionMode(c));
    EXPECT_TRUE(c.selectedIds().isEmpty());
}

TYPED_TEST(GroupListTest, CopyAppendsTheStoredCopyWithItsRows)
{
    using K = TypeParam;
    auto &c = this->c;
    // B is pinned so the test can show that appending copies leaves the pinned group first.
    K::setPins({"B"});
    c.getAllGroups();
    QSignalSpy appended(&c, &K::Controller::groupAppended);
    ASSERT_TRUE(c.copyGroup("P1"));
    ASSERT_TRUE(c.copyGroup("P1"));
    // Five seeded groups plus two copies of P1 give seven.
    ASSERT_EQ(K::groups(c).size(), 7u);
    const auto &copy = K::groups(c).back();
    // Index 5 is the first copy, so the two copies of one group get distinct ids.
    EXPECT_NE(K::id(copy), K::id(K::groups(c)[5]));
    EXPECT_EQ(copy.name, QStringLiteral("group P1 - کپی"));
    EXPECT_EQ(K::rowCount(copy), 2);
    EXPECT_FALSE(copy.isPinned);
    EXPECT_EQ(this->count(K::rowTable, QStringLiteral("\"%1\" = '%2'").arg(K::parentColumn, K::id(copy))), 2);
    EXPECT_EQ(appended.count(), 2);
    // The second groupAppended carries index 6, the last position, because a copy goes at the end.
    EXPECT_EQ(appended.last().at(0).toInt(), 6);
    EXPECT_EQ(K::count(c), 7);
    EXPECT_EQ(this->shown().first(), QStringLiteral("B")) << "a copy does not reorder the list";

    QSignalSpy errors(&c, &K::Controller::errorRaised);
    this->deleteElsewhere("A");
    EXPECT_FALSE(c.copyGroup("A"));
    EXPECT_EQ(K::groups(c).size(), 7u);
    // The group table is counted without a filter, so seven means the failed copy wrote no row.
    EXPECT_EQ(this->count(K::groupTable), 7);
    ASSERT_EQ(errors.count(), K::copyFailureShown ? 1 : 0);
    if (K::copyFailureShown)
        EXPECT_EQ(errors.at(0).at(0).toString(), S::current().somethingWentWrong());
}

TYPED_TEST(GroupListTest, DeleteOneActsOnTheIdWhateverTheOrderBecame)
{
    using K = TypeParam;
    auto &c = this->c;
    c.getAllGroups();
    // A sheet opened on B; then a pin reorders the list before Delete is pressed.
    K::setPins({"C"});
    c.shiftUpPinnedGridItems();
    ASSERT_EQ(this->shown(), QStringList({"C", "A", "P1", "B", "P2"}));
    QSignalSpy removed(&c, &K::Controller::groupRemoved);
    QSignalSpy status(&c, &K::Controller::deleteStatusChanged);
    K::deleteOne(c, "P1");
    EXPECT_TRUE(c.deleteStatus().isSuccess());
    EXPECT_EQ(this->shown(), QStringList({"C", "A", "B", "P2"}));
    ASSERT_EQ(removed.count(), 1);
    // The removed index is 2, the place P1 held in the reordered list, showing the delete found it
    // by id.
    EXPECT_EQ(removed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(status.count(), 2); // loading, then success
    EXPECT_TRUE(this->isDeleted("P1"));
    // Both of P1's rows are soft-deleted with the group.
    EXPECT_EQ(this->deletedRows("P1"), 2);
    EXPECT_FALSE(this->isDeleted("A"));
    EXPECT_EQ(K::count(c), 4);

    // Already deleted: a failure naming it, and the list stays.
    K::deleteOne(c, "P1");
    ASSERT_TRUE(c.deleteStatus().isFailure());
    EXPECT_TRUE(c.deleteStatus().message()->message().contains("P1"));
    EXPECT_EQ(this->shown().size(), 4);
}

TYPED_TEST(GroupListTest, PinsKeepTheLoadedPlacesThroughDeletesAndCopies)
{
    using K = TypeParam;
    auto &c = this->c;
    K::setPins({"C"});
    c.getAllGroups();
    ASSERT_EQ(this->shown(), QStringList({"C", "A", "P1", "B", "P2"}));
    K::deleteOne(c, "P1");
    ASSERT_TRUE(c.copyGroup("A"));
    const QString copy = K::id(K::groups(c).back());
    ASSERT_EQ(this->shown(), QStringList({"C", "A", "B", "P2", copy}));

    // Pinned ones in the reverse of their loaded places, the copy after every loaded group.
    c.togglePin(copy);
    c.togglePin("P2");
    EXPECT_EQ(this->shown(), QStringList({copy, "C", "P2", "A", "B"}));
    c.togglePin("C");
    c.togglePin(copy);
    // Only P2 stays pinned; C returns to its loaded place and the copy stays last.
    EXPECT_EQ(this->shown(), QStringList({"P2", "A", "B", "C", copy}));
}

TYPED_TEST(GroupListTest, DeleteManyDeletesWhatItCanAndKeepsTheRestTicked)
{
    using K = TypeParam;
    auto &c = this->c;
    c.getAllGroups();
    for (const char *id : {"A", "B", "P2"})
        c.setSelected(id, true);
    this->deleteElsewhere("P2"); // another window or a sync took it meanwhile

    // A and B delete, P2 fails because it is already flagged, so the result is a success holding a
    // partial report.
    K::deleteTicked(c);
    ASSERT_TRUE(c.deleteManyStatus().isSuccess());
    const GroupDeleteReport report = *c.deleteManyStatus().valueOrNull();
    EXPECT_EQ(report.deleted, QStringList({"A", "B"}));
    EXPECT_EQ(report.failed, QStringList({"P2"}));
    EXPECT_EQ(report.failureMessages.size(), 1);
    EXPECT_TRUE(report.isPartial());
    // P2 stays in the list and stays ticked, so selection mode stays on for another try.
    EXPECT_EQ(this->shown(), QStringList({"P1", "P2", "C"}));
    EXPECT_EQ(c.selectedIds(), QStringList({"P2"}));
    EXPECT_TRUE(K::selectionMode(c));
    // A and B have one row each, hence 2 deleted rows.
    EXPECT_EQ(this->deletedRows("A") + this->deletedRows("B"), 2);
    EXPECT_FALSE(this->isDeleted("P1"));

    // Nothing deletable: a failure, and nothing changes.
    K::deleteTicked(c);
    EXPECT_TRUE(c.deleteManyStatus().isFailure());
    EXPECT_EQ(this->shown(), QStringList({"P1", "P2", "C"}));

    c.setSelected("P2", false);
    c.setSelected("C", true);
    // C deletes cleanly; with nothing left ticked selection mode ends, and P1 and P2 remain.
    K::deleteTicked(c);
    EXPECT_TRUE(c.deleteManyStatus().isSuccess());
    EXPECT_EQ(this->shown(), QStringList({"P1", "P2"}));
    EXPECT_FALSE(K::selectionMode(c));
    EXPECT_EQ(c.selectedCount(), 0);
    EXPECT_EQ(K::count(c), 2);
}

TYPED_TEST(GroupListTest, ReportCoversTheRowsOfTheTickedGroups)
{
    using K = TypeParam;
    auto &c = this->c;
    c.getAllGroups();
    // With no ticks no report is built.
    K::report(c);
    EXPECT_FALSE(c.listReport());
    c.setSelected("C", true); // no rows
    // A ticked group with no rows still gives no report.
    K::report(c);
    EXPECT_FALSE(c.listReport());
    c.setSelected("P1", true);
    c.setSelected("B", true);
    // P1 and B hold rows of 150, 50 and 300 at day 20, day 20 and day 30, so the least and most
    // price are 50 and 300 and the dates span day 20 to day 30; prices come back as text.
    K::report(c);
    ASSERT_TRUE(c.listReport());
    EXPECT_EQ(c.listReport()->leastPrice, QStringLiteral("50"));
    EXPECT_EQ(c.listReport()->mostPrice, QStringLiteral("300"));
    EXPECT_EQ(c.listReport()->leastDate.toMSecsSinceEpoch(), this->day(20));
    EXPECT_EQ(c.listReport()->mostDate.toMSecsSinceEpoch(), this->day(30));
}

TYPED_TEST(GroupListTest, FailedReloadsKeepTheRowsAndTheRevisionReloadsTheList)
{
    using K = TypeParam;
    auto &c = this->c;
    c.getAllGroups();
    QSignalSpy errors(&c, &K::Controller::errorRaised);
    // Unpublishing the database makes both loads fail while the controller still holds the five
    // loaded groups.
    AppDatabase::unpublish();
    EXPECT_FALSE(K::grid(c));
    EXPECT_EQ(this->shown().size(), 5);
    EXPECT_TRUE(K::status(c).isSuccess()) << "a grid reload leaves the list status alone";
    EXPECT_FALSE(c.getAllGroups());
    EXPECT_TRUE(K::status(c).isFailure());
    EXPECT_FALSE(c.isLoading());
    EXPECT_EQ(this->shown().size(), 5);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_TRUE(errors.last().at(0).toString().contains("WorkspaceManager.bootstrap()"));
    // The fixture's database is published again so the steps below and teardown have it.
    AppDatabase::publish(this->db, this->folder);

    // The revision reloads the list query, with the list's ranges and not the grid's title.
    K::setGridTitle(c, QStringLiteral("zzz"));
    K::setPriceSumRange(c, {std::nullopt, 150.0});
    K::addGroup(*this, "D");
    c.onSyncedDataRevisionChanged();
    EXPECT_EQ(this->shown(), QStringList({"A", "C", "D"}));
    EXPECT_TRUE(K::status(c).isSuccess());

    // A closed controller changes nothing any more.
    c.close();
    K::setPriceSumRange(c, {});
    c.getAllGroups();
    EXPECT_EQ(this->shown(), QStringList({"A", "C", "D"}));
}

TYPED_TEST(GroupListTest, RepositoryCopiesAndDeletesWholeGroups)
{
    using K = TypeParam;
    // The repository is used on its own, with no controller; deleteGroupById has the same name on
    // both kinds, so no adapter is needed for it.
    const typename K::Repository repository;
    // Copying an unknown id fails with a single generic message and writes no group row, so the
    // table still counts five.
    const auto missing = K::copy(repository, "nope");
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.failure().messages, QStringList({S::current().somethingWentWrong()}));
    EXPECT_EQ(this->count(K::groupTable), 5);

    const auto copied = K::copy(repository, "P1");
    ASSERT_TRUE(copied.isOk());
    EXPECT_EQ(K::rowCount(copied.value()), 2);

    EXPECT_TRUE(repository.deleteGroupById("nope").isFailure());
    const auto one = repository.deleteGroupById("A");
    ASSERT_TRUE(one.isOk());
    EXPECT_EQ(one.value(), QStringLiteral("A"));
    EXPECT_TRUE(repository.deleteGroupById("A").isFailure()) << "a deleted group is not deleted twice";

    // A repeated id is deleted once; the one already gone is reported.
    const auto many = K::deleteMany(repository, {"B", "B", "A"});
    ASSERT_TRUE(many.isOk());
    EXPECT_EQ(many.value().deleted, QStringList({"B"}));
    EXPECT_EQ(many.value().failed, QStringList({"A"}));
    // When every id fails the call is a failure, while an empty list is ok.
    EXPECT_TRUE(K::deleteMany(repository, {"A"}).isFailure());
    EXPECT_TRUE(K::deleteMany(repository, {}).isOk());

    AppDatabase::unpublish();
    const auto unmounted = K::copy(repository, "P2");
    // The database is published again before the assertions, so an ASSERT that returns early does
    // not leave teardown without it.
    AppDatabase::publish(this->db, this->folder);
    ASSERT_TRUE(unmounted.isFailure());
    EXPECT_TRUE(unmounted.failure().message().contains("WorkspaceManager.bootstrap()"));
}
