// The add/edit flow of a group, run for cheque groups and invoice groups alike over a real
// workspace database: how a new flow starts, the rows with their totals, sort and report, the
// question asked before unsaved work is lost, and the save of a new or edited group with its rows
// in one transaction stamped by the flow's own clock. Where the kinds differ on purpose (a new
// cheque group goes last in order, an invoice group keeps the order it is given) the test says so.
#include "core/database/dao/group_fixture.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "factor_group/factor_base_controller.h"
#include "generated/l10n.h"
#include "utils/jalali_date.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// Gives the typed tests one static interface over the cheque controllers. Each member forwards to
// the cheque-specific name, and rows are addressed by their key. The table and column names feed
// the raw SQL checks.
class ChequeFlow {
public:
    using Base = ChequeBaseController;
    using Add = AddChequeController;
    using Edit = EditChequeController;
    // Tested with if constexpr wherever the two kinds differ on purpose.
    static constexpr bool isCheque = true;
    static QString groupTable() { return QStringLiteral("CheckGroups"); }
    static QString rowTable() { return QStringLiteral("CheckDetails"); }
    static QString parentColumn() { return QStringLiteral("check_group_id"); }
    static QString namePrefix() { return QStringLiteral("گروه چک "); }

    // The clock is assigned before onInit, so the first row's date and the default name come from
    // the test clock and not the wall clock.
    static std::unique_ptr<Add> makeAdd(group_edit::Clock clock)
    {
        auto c = std::make_unique<Add>();
        c->clock = std::move(clock);
        c->onInit();
        return c;
    }
    static std::unique_ptr<Edit> makeEdit(const QString &id, group_edit::Clock clock)
    {
        // onInit loads the group with this id. A missing id leaves the status unsuccessful and no
        // rows.
        auto c = std::make_unique<Edit>(id);
        c->clock = std::move(clock);
        c->onInit();
        return c;
    }
    static bool loaded(const Edit &c) { return c.chequeGroupStatus().isSuccess(); }

    static int rows(const Base &c) { return int(c.cheques.size()); }
    static double amountAt(const Base &c, int i) { return c.cheques[size_t(i)].price; }
    static std::optional<qint64> dateAt(const Base &c, int i) { return c.cheques[size_t(i)].date; }
    static bool editingAt(const Base &c, int i) { return c.cheques[size_t(i)].isEditing; }
    static std::optional<QString> idAt(const Base &c, int i) { return c.cheques[size_t(i)].id; }
    // Gives row i an amount and due date and closes its editor, as the row editor's Save does.
    static void fill(Base &c, int i, double amount, qint64 date)
    {
        c.cheques[size_t(i)].date = date;
        c.saveRow(c.cheques[size_t(i)].key, amount, QString());
    }
    // A new row in its editor, as the screen's "new row" gives it.
    static bool openNewRow(Base &c) { return c.addNewCheque(); }
    // Only reopens the editor flag. Nothing is recalculated.
    static void reopen(Base &c, int i) { c.cheques[size_t(i)].isEditing = true; }
    static bool cancel(Base &c, int i) { return c.cancelRow(c.cheques[size_t(i)].key); }
    static std::optional<QString> continueError(const Base &c) { return c.continueError(); }
    static QString oneRequired() { return S::current().oneChequeIsRequired(); }
    static void copy(Base &c, int i) { c.copyCheque(c.cheques[size_t(i)].key); }
    static void remove(Base &c, int i) { c.removeCheque(c.cheques[size_t(i)].key); }
    static double sum(const Base &c) { return c.priceSum(); }
    static int counted(const Base &c) { return c.chequesCount(); }
    static void sort(Base &c, ListSortType type, bool ascending)
    {
        // The direction is set first because sortCheques sorts by the flag's current value.
        c.isAscending = ascending;
        c.sortCheques(type);
    }
    static std::optional<ListReportModel> report(Base &c)
    {
        // chequesReport computes the report and report() returns it. It returns empty when there
        // are no rows.
        c.chequesReport();
        return c.report();
    }
    static std::optional<QString> exitQuestion(const Base &c) { return c.exitConfirmation(); }
    static QString unsavedText(int n) { return S::current().unsavedChequesWithCount(n); }

    static void save(Base &c) { c.modifyChequeGroup(); }
    static const ApiStatus<QString> &saved(const Base &c) { return c.submitStatus(); }
    static QString newGroupId(const Add &c) { return c.pendingGroupId(); }
};

// The same interface over the invoice controllers. These take a row index instead of a key, take
// the clock in their constructor, and are built with a null first argument.
class FactorFlow {
public:
    using Base = FactorBaseController;
    using Add = AddFactorController;
    using Edit = EditFactorController;
    static constexpr bool isCheque = false;
    static QString groupTable() { return QStringLiteral("InvoiceGroups"); }
    static QString rowTable() { return QStringLiteral("InvoiceDetails"); }
    static QString parentColumn() { return QStringLiteral("invoice_group_id"); }
    static QString namePrefix() { return QStringLiteral("گروه فاکتور "); }

    static std::unique_ptr<Add> makeAdd(group_edit::Clock clock) { return std::make_unique<Add>(nullptr, std::move(clock)); }
    static std::unique_ptr<Edit> makeEdit(const QString &id, group_edit::Clock clock)
    {
        auto c = std::make_unique<Edit>(id, nullptr, std::move(clock));
        // The edit controller loads its group through getFactorById.
        c->getFactorById(id);
        return c;
    }
    static bool loaded(const Edit &c) { return c.factorGroupStatus().isSuccess(); }

    static int rows(const Base &c) { return int(c.factors().size()); }
    static double amountAt(const Base &c, int i) { return c.factors().at(i).amount; }
    static std::optional<qint64> dateAt(const Base &c, int i)
    {
        // The optional date-time is converted to milliseconds, so both flows compare dates as the
        // same type.
        const auto &d = c.factors().at(i).date;
        return d ? std::optional<qint64>(d->toMSecsSinceEpoch()) : std::nullopt;
    }
    static bool editingAt(const Base &c, int i) { return c.factors().at(i).editing; }
    static std::optional<QString> idAt(const Base &c, int i) { return c.factors().at(i).id; }
    static void fill(Base &c, int i, double amount, qint64 date)
    {
        // The invoice flow has no row-save call here, so this reproduces its effect. It sets the
        // amount and date, closes the editor, recalculates the totals, and then notifies listeners
        // so they see the new totals.
        FactorDto &f = c.factorAt(i);
        f.amount = amount;
        f.date = QDateTime::fromMSecsSinceEpoch(date);
        f.editing = false;
        c.calculatePriceSumAndCount();
        c.notifyFactorsChanged();
    }
    static bool openNewRow(Base &c) { return c.addNewFactor(); }
    static void reopen(Base &c, int i)
    {
        // Reopening notifies listeners, the same as every other change to the rows.
        c.factorAt(i).editing = true;
        c.notifyFactorsChanged();
    }
    static bool cancel(Base &c, int i) { return c.cancelFactor(i); }
    static std::optional<QString> continueError(const Base &c) { return c.continueError(); }
    static QString oneRequired() { return S::current().oneFactorRequired(); }
    static void copy(Base &c, int i) { c.copyFactor(i); }
    static void remove(Base &c, int i) { c.removeFactorAt(i); }
    static double sum(const Base &c) { return c.priceSum(); }
    static int counted(const Base &c) { return c.factorsCount(); }
    static void sort(Base &c, ListSortType type, bool ascending)
    {
        c.setAscending(ascending);
        c.setSortType(type);
        c.sortFactors();
    }
    static std::optional<ListReportModel> report(Base &c)
    {
        c.factorsReport();
        return c.listReport();
    }
    static std::optional<QString> exitQuestion(const Base &c)
    {
        // The two invoice calls are mapped onto the optional question the cheque flow returns.
        return c.needsLeaveConfirmation() ? std::optional<QString>(c.leaveConfirmationText()) : std::nullopt;
    }
    static QString unsavedText(int n) { return S::current().unsavedFactors(n); }

    static void save(Base &c) { c.modify(); }
    static const ApiStatus<QString> &saved(const Base &c) { return c.modifyStatus(); }
    static QString newGroupId(const Add &c) { return c.groupUuid(); }
};

// Runs each test once per flow over the group DAO fixture's database.
template <typename Flow>
class GroupEditFlowTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        // English texts are loaded so expected messages compare with the current strings.
        S::load(QStringLiteral("en"));
        // Far from today, so nothing the flow stamps can come from the wall clock by chance.
        now = QDateTime(QDate(2021, 6, 10), QTime(15, 30)).toMSecsSinceEpoch();
    }
    group_edit::Clock clock()
    {
        // The lambda reads now on every call, so advancing now later re-stamps a retry or an edit.
        return [this] { return now; };
    }

    // Both kinds are stored with the same fields the store owns: creation time 1234, order 3.0,
    // creator "other" and sync version 5. The edit test checks that these survive.
    void storeGroup(const QString &uuid, const QString &name)
    {
        if constexpr (Flow::isCheque)
            addChequeGroup(uuid, name, [](CheckGroupsEntityCompanion &g) {
                g.createdAt = qint64(1234);
                g.order = 3.0;
                g.createdBy = QStringLiteral("other");
                g.syncVer = std::optional<qint64>(5);
            });
        else
            addInvoiceGroup(uuid, name, [](InvoiceGroupsEntityCompanion &g) {
                g.createdAt = qint64(1234);
                g.order = 3.0;
                g.createdBy = QStringLiteral("other");
                g.syncVer = std::optional<qint64>(5);
            });
    }
    void storeRow(const QString &group, const QString &uuid, double amount, qint64 date)
    {
        if constexpr (Flow::isCheque)
            addCheque(group, uuid, amount, date);
        else
            addInvoice(group, uuid, amount, date);
    }
    // A stored group "G" with three rows created long ago and synchronised once.
    void storedGroupOfThree()
    {
        storeGroup("G", "old name");
        storeRow("G", "r1", 100, day(1));
        storeRow("G", "r2", 200, day(2));
        storeRow("G", "r3", 300, day(3));
        // The UPDATE has no WHERE clause, so every row in the table is stamped with creation time
        // 77 and sync version 4. The edit test expects a changed row to keep both values.
        db->update(QStringLiteral("UPDATE \"%1\" SET \"created_at\" = 77, \"sync_ver\" = 4").arg(Flow::rowTable()));
    }
    // Makes every row insert fail until mended, as a full disk would.
    void breakRowInserts()
    {
        // A temporary trigger aborts each insert into the row table with the message "disk is
        // full". A failed save's message carries that text.
        db->customStatement(QStringLiteral("CREATE TEMP TRIGGER no_rows BEFORE INSERT ON \"%1\" "
                                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                                .arg(Flow::rowTable()));
    }
    void mendRowInserts() { db->customStatement(QStringLiteral("DROP TRIGGER no_rows")); }
    qint64 liveRows(const QString &group)
    {
        // Counts the rows of a group that are not marked deleted.
        return count(Flow::rowTable(), QStringLiteral("\"is_deleted\" = 0 AND \"%1\" = '%2'").arg(Flow::parentColumn(), group));
    }
};

class KindNames {
public:
    template <typename T>
    static std::string GetName(int)
    {
        // Names the typed-test instances "Cheques" and "Invoices". The index argument is ignored.
        return std::is_same_v<T, ChequeFlow> ? "Cheques" : "Invoices";
    }
};
using Flows = ::testing::Types<ChequeFlow, FactorFlow>;
TYPED_TEST_SUITE(GroupEditFlowTest, Flows, KindNames);

} // namespace

TYPED_TEST(GroupEditFlowTest, NewFlowStartsWithOneOpenRowNamedForTheFlowsDayAndAsksBeforeLosingClosedRows)
{
    using F = TypeParam;
    auto c = F::makeAdd(this->clock());
    // A new flow starts with one row in its editor, with amount 0, dated by the flow's clock and
    // without an id.
    ASSERT_EQ(F::rows(*c), 1);
    EXPECT_TRUE(F::editingAt(*c, 0));
    EXPECT_EQ(F::amountAt(*c, 0), 0);
    EXPECT_EQ(F::dateAt(*c, 0), this->now);
    EXPECT_FALSE(F::idAt(*c, 0));
    // 10 June 2021 is 20 Khordad 1400: the name comes from the flow's clock, not the wall clock.
    EXPECT_EQ(c->name, F::namePrefix() + QStringLiteral("20 ") + JalaliDate::monthName(3));
    EXPECT_FALSE(F::exitQuestion(*c)) << "the only row is still in its editor";

    // The only row still has amount 0, so a second row is refused.
    EXPECT_FALSE(F::openNewRow(*c)) << "refused while a row is incomplete";
    F::fill(*c, 0, 1000, this->day(30));
    ASSERT_TRUE(F::openNewRow(*c));
    if constexpr (F::isCheque)
        EXPECT_FALSE(F::dateAt(*c, 1)) << "a new cheque row waits for its due date";
    else
        EXPECT_EQ(F::dateAt(*c, 1), this->now) << "a new invoice row is dated now";
    // The question counts only closed rows: the row just opened is not included until it is
    // filled.
    EXPECT_EQ(F::exitQuestion(*c), F::unsavedText(1));
    F::fill(*c, 1, 2000, this->day(31));
    EXPECT_EQ(F::exitQuestion(*c), F::unsavedText(2));
}

TYPED_TEST(GroupEditFlowTest, TheRowEditorsCancelAndTheContinueCheck)
{
    using F = TypeParam;
    auto c = F::makeAdd(this->clock());
    // Cancelling the only row fails. It stays in its editor, and continuing reports invalid
    // information.
    EXPECT_FALSE(F::cancel(*c, 0)) << "the only row stays in its editor";
    EXPECT_EQ(F::rows(*c), 1);
    EXPECT_TRUE(F::editingAt(*c, 0));
    EXPECT_EQ(F::continueError(*c), S::current().invalidInformation());

    F::fill(*c, 0, 500, this->day(3));
    EXPECT_FALSE(F::continueError(*c));
    ASSERT_TRUE(F::openNewRow(*c));
    // Cancelling an incomplete new row removes it, leaving the first row's 500 as the total.
    EXPECT_TRUE(F::cancel(*c, 1)) << "an incomplete row goes";
    EXPECT_EQ(F::rows(*c), 1);
    EXPECT_EQ(F::sum(*c), 500);

    ASSERT_TRUE(F::openNewRow(*c));
    F::fill(*c, 1, 700, this->day(4));
    F::reopen(*c, 1);
    // Cancelling a reopened complete row keeps it and closes its editor, so the total is 500 + 700
    // = 1200.
    EXPECT_TRUE(F::cancel(*c, 1)) << "a complete row stays and leaves its editor";
    EXPECT_EQ(F::rows(*c), 2);
    EXPECT_FALSE(F::editingAt(*c, 1));
    EXPECT_EQ(F::sum(*c), 1200);

    F::remove(*c, 1);
    F::remove(*c, 0);
    // With every row removed, continuing asks for at least one row.
    EXPECT_EQ(F::continueError(*c), F::oneRequired());
}

TYPED_TEST(GroupEditFlowTest, RowsTotalsCopyDeleteSortAndReport)
{
    using F = TypeParam;
    auto c = F::makeAdd(this->clock());
    // Added as doubles these give 1380535.9999999998; the total is the calculators' exact sum.
    const double amounts[] = {610968.2, 638419.6, 131148.2};
    F::fill(*c, 0, amounts[0], this->day(20));
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(F::openNewRow(*c));
        // Rows are dated day 20, 15 and 10, for i = 0, 1 and 2.
        F::fill(*c, i, amounts[i], this->day(20 - 5 * i));
    }
    EXPECT_EQ(F::sum(*c), 1380536.0);
    EXPECT_EQ(F::counted(*c), 3);

    // The copy is appended at index 3 with the same amount and date and no id.
    F::copy(*c, 2);
    ASSERT_EQ(F::rows(*c), 4);
    EXPECT_EQ(F::amountAt(*c, 3), 131148.2);
    EXPECT_EQ(F::dateAt(*c, 3), this->day(10));
    EXPECT_FALSE(F::idAt(*c, 3));
    EXPECT_EQ(F::counted(*c), 4);
    F::remove(*c, 3);
    // Removing the copy and then the first row leaves 638419.6 on day 15 and 131148.2 on day 10,
    // which sum to 769567.8.
    F::remove(*c, 0);
    ASSERT_EQ(F::rows(*c), 2);
    EXPECT_DOUBLE_EQ(F::sum(*c), 769567.8);
    EXPECT_EQ(F::counted(*c), 2);

    F::sort(*c, ListSortType::date, true);
    EXPECT_EQ(F::dateAt(*c, 0), this->day(10));
    F::sort(*c, ListSortType::price, false);
    // Sorting by date ascending puts day 10 first. Sorting by price descending puts 638419.6
    // first.
    EXPECT_EQ(F::amountAt(*c, 0), 638419.6);

    // A row still in its editor (amount 0, not confirmed) has no place in the report.
    ASSERT_TRUE(F::openNewRow(*c));
    EXPECT_EQ(F::counted(*c), 2) << "an amount of 0 is not counted";
    const auto r = F::report(*c);
    ASSERT_TRUE(r);
    // Prices in the report are whole-number text with the fraction dropped. The dates span day 10
    // to day 15 from the two confirmed rows.
    EXPECT_EQ(r->leastPrice, QStringLiteral("131148"));
    EXPECT_EQ(r->mostPrice, QStringLiteral("638419"));
    EXPECT_EQ(r->leastDate.toMSecsSinceEpoch(), this->day(10));
    EXPECT_EQ(r->mostDate.toMSecsSinceEpoch(), this->day(15));
    // The row still in its editor, at index 2, is removed first. Removing the others then leaves
    // no rows.
    F::remove(*c, 2);
    F::remove(*c, 1);
    F::remove(*c, 0);
    EXPECT_FALSE(F::report(*c)) << "no rows, no report";
}

TYPED_TEST(GroupEditFlowTest, NewGroupIsStoredWithItsRowsInOneTransactionStampedByTheFlowsClock)
{
    using F = TypeParam;
    // A deleted group with the highest order: a new cheque group still goes after it.
    this->storeGroup("old", "deleted");
    // The UPDATE touches every group, so the one stored group is deleted and has order 5.0.
    this->db->update(QStringLiteral("UPDATE \"%1\" SET \"is_deleted\" = 1, \"order\" = 5.0").arg(F::groupTable()));

    auto c = F::makeAdd(this->clock());
    c->name = QStringLiteral("Shop %1");
    // A due date 15 hours into day 30 is later expected in the store as day 30 itself.
    F::fill(*c, 0, 1000, this->day(30) + 15 * 3600 * 1000);
    ASSERT_TRUE(F::openNewRow(*c));
    F::fill(*c, 1, 2000, this->day(60));

    this->breakRowInserts();
    F::save(*c);
    ASSERT_TRUE(F::saved(*c).isFailure());
    EXPECT_TRUE(F::saved(*c).message()->message().contains("disk is full"));
    // The only group left is the deleted one stored earlier, and no rows remain, so the new
    // group's insert was rolled back with its rows.
    EXPECT_EQ(this->count(F::groupTable()), 1) << "the group of the failed save was rolled back";
    EXPECT_EQ(this->count(F::rowTable()), 0);

    this->mendRowInserts();
    this->now += 60'000; // the retry is stamped with its own time
    F::save(*c);
    ASSERT_TRUE(F::saved(*c).isSuccess()) << F::saved(*c).toString().toStdString();
    const QString id = *F::saved(*c).valueOrNull();
    // The uuid is fixed when the add flow is created, so a retry after a failure does not make a
    // second group.
    EXPECT_EQ(id, F::newGroupId(*c)) << "every retry stores under the same uuid";
    EXPECT_EQ(this->count(F::groupTable()), 2);
    EXPECT_EQ(this->liveRows(id), 2);

    const SqlRow g = this->raw(F::groupTable(), id);
    EXPECT_EQ(g[u"name"], SqlValue(QStringLiteral("Shop %1")));
    // The creator "user-7" and the empty media id come from the save, not from the test.
    EXPECT_EQ(g[u"created_by"], SqlValue(QStringLiteral("user-7")));
    EXPECT_EQ(g[u"media_id"], SqlValue(QString()));
    EXPECT_EQ(g.integer(u"created_at"), this->now);
    EXPECT_EQ(this->count(F::rowTable(), QStringLiteral("\"created_at\" = %1").arg(this->now)), 2);
    EXPECT_EQ(this->count(F::rowTable(), QStringLiteral("\"date\" = %1").arg(this->day(30))), 1)
        << "a due date is stored as its day";
    if constexpr (F::isCheque)
        EXPECT_EQ(g[u"order"], SqlValue(6.0)) << "a new cheque group goes last, deleted groups counted";
    else
        EXPECT_EQ(g[u"order"], SqlValue(0.0)) << "an invoice group keeps the order it is given (none: the default)";
}

TYPED_TEST(GroupEditFlowTest, EditWritesOnlyWhatChangedAndKeepsWhatTheStoreOwns)
{
    using F = TypeParam;
    this->storedGroupOfThree();
    const SqlRow r1Before = this->raw(F::rowTable(), "r1");
    auto c = F::makeEdit("G", this->clock());
    ASSERT_TRUE(F::loaded(*c));
    ASSERT_EQ(F::rows(*c), 3);
    EXPECT_EQ(c->name, QStringLiteral("old name"));
    // Loaded rows keep their stored ids, in stored order r1, r2, r3.
    EXPECT_EQ(F::idAt(*c, 0), QStringLiteral("r1"));
    EXPECT_FALSE(F::exitQuestion(*c)) << "nothing changed yet";
    // Reordering the loaded rows is a change.
    F::sort(*c, ListSortType::price, false);
    EXPECT_EQ(F::exitQuestion(*c), S::current().changesNotSubmitted());
    // The loaded rows are already in ascending price order (100, 200, 300), so sorting ascending
    // restores it and the question goes away.
    F::sort(*c, ListSortType::price, true);
    EXPECT_FALSE(F::exitQuestion(*c));

    this->now += 5000;
    c->name = QStringLiteral("new name");
    F::fill(*c, 1, 250, this->day(2)); // r2 changed
    F::remove(*c, 2);                  // r3 removed
    ASSERT_TRUE(F::openNewRow(*c));
    // r3 was removed, so the new row takes index 2.
    F::fill(*c, 2, 60, this->day(8)); // a new row
    EXPECT_EQ(F::exitQuestion(*c), S::current().changesNotSubmitted());
    F::save(*c);
    ASSERT_TRUE(F::saved(*c).isSuccess()) << F::saved(*c).toString().toStdString();
    EXPECT_EQ(*F::saved(*c).valueOrNull(), QStringLiteral("G"));

    const SqlRow g = this->raw(F::groupTable(), "G");
    EXPECT_EQ(g[u"name"], SqlValue(QStringLiteral("new name")));
    // The fields the store owns (sync version, creator, order and creation time) keep their stored
    // values. Only the name changes.
    EXPECT_EQ(g.integer(u"sync_ver"), 5);
    EXPECT_EQ(g[u"created_by"], SqlValue(QStringLiteral("other")));
    EXPECT_EQ(g[u"order"], SqlValue(3.0));
    EXPECT_EQ(g.integer(u"created_at"), 1234);

    const SqlRow r1 = this->raw(F::rowTable(), "r1");
    // r1 is unchanged, so its change time is the same as before the save.
    EXPECT_EQ(r1.integer(u"changed_at"), r1Before.integer(u"changed_at")) << "an unchanged row is not written";
    const SqlRow r2 = this->raw(F::rowTable(), "r2");
    EXPECT_EQ(r2[u"price"], SqlValue(250.0));
    // The edited r2 keeps its stored creation time 77 and sync version 4.
    EXPECT_EQ(r2.integer(u"created_at"), 77);
    EXPECT_EQ(r2.integer(u"sync_ver"), 4);
    EXPECT_EQ(this->raw(F::rowTable(), "r3").integer(u"is_deleted"), 1);
    // The live rows are r1, the edited r2 and the new row. r3 is only marked deleted.
    EXPECT_EQ(this->liveRows("G"), 3);
    EXPECT_EQ(this->count(F::rowTable(), QStringLiteral("\"created_at\" = %1").arg(this->now)), 1)
        << "the new row is stamped by the flow's clock";
}

// A row stored after the group was loaded (by another device, through a sync) is none the user
// removed: the edit leaves it, and marks deleted only the loaded rows the user took out.
TYPED_TEST(GroupEditFlowTest, EditRemovesOnlyTheLoadedRowsTheUserTookOut)
{
    using F = TypeParam;
    this->storedGroupOfThree();
    auto c = F::makeEdit("G", this->clock());
    ASSERT_TRUE(F::loaded(*c));
    // Stored after the flow loaded the group, so the flow does not know about this row.
    this->storeRow("G", "synced", 400, this->day(4));
    F::remove(*c, 0);
    F::save(*c);
    ASSERT_TRUE(F::saved(*c).isSuccess()) << F::saved(*c).toString().toStdString();
    EXPECT_EQ(this->raw(F::rowTable(), "r1").integer(u"is_deleted"), 1);
    EXPECT_EQ(this->raw(F::rowTable(), "synced").integer(u"is_deleted"), 0);
    // r2, r3 and the row stored after loading remain live.
    EXPECT_EQ(this->liveRows("G"), 3);
}

TYPED_TEST(GroupEditFlowTest, EditOfAGroupGoneMeanwhileFailsChangesNothingAndAMissingGroupAsksNothing)
{
    using F = TypeParam;
    this->storedGroupOfThree();
    auto c = F::makeEdit("G", this->clock());
    ASSERT_TRUE(F::loaded(*c));
    c->name = QStringLiteral("renamed");
    F::fill(*c, 0, 999, this->day(1));
    ASSERT_TRUE(F::openNewRow(*c));
    // The new row follows the three loaded rows, at index 3.
    F::fill(*c, 3, 60, this->day(8));

    this->breakRowInserts();
    F::save(*c);
    ASSERT_TRUE(F::saved(*c).isFailure());
    // The failed row insert also undid the group rename and the change to r1, so all of it ran in
    // one transaction.
    EXPECT_EQ(this->raw(F::groupTable(), "G")[u"name"], SqlValue(QStringLiteral("old name")));
    EXPECT_EQ(this->raw(F::rowTable(), "r1")[u"price"], SqlValue(100.0));
    this->mendRowInserts();

    // The UPDATE marks every group deleted, including G.
    this->db->update(QStringLiteral("UPDATE \"%1\" SET \"is_deleted\" = 1").arg(F::groupTable()));
    F::save(*c);
    ASSERT_TRUE(F::saved(*c).isFailure()) << "an edit never brings a deleted group back";
    EXPECT_EQ(this->raw(F::groupTable(), "G").integer(u"is_deleted"), 1);
    EXPECT_EQ(this->raw(F::groupTable(), "G")[u"name"], SqlValue(QStringLiteral("old name")));
    // Still only the three stored rows: the refused save inserted nothing.
    EXPECT_EQ(this->count(F::rowTable()), 3);

    auto missing = F::makeEdit("nope", this->clock());
    EXPECT_FALSE(F::loaded(*missing));
    // An id with no stored group loads nothing, asks nothing on leaving, and its save fails
    // without creating a group.
    EXPECT_EQ(F::rows(*missing), 0);
    EXPECT_FALSE(F::exitQuestion(*missing));
    F::save(*missing);
    EXPECT_TRUE(F::saved(*missing).isFailure());
    EXPECT_EQ(this->count(F::groupTable()), 1);
}
