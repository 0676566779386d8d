// The store side of the add/edit flow for both kinds: a new group and its rows are stored together
// or not at all, the rows always point at the new group, an edit removes only the live rows it
// names (each once) and stamps new rows with the caller's time, and every failure comes back as
// a result carrying the error's text.
#include "core/database/dao/group_fixture.h"
#include "group_kind/group_repository_base.h"

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Cheque side of the typed suite: the table and column names feed the raw SQL counts, and the
// builders make an insert-ready group, row and edit; isCheque picks the fixture's cheque helpers
// in storeGroupWith.
struct ChequeStore {
    using Kind = ChequeGroupKind;
    static constexpr bool isCheque = true;
    static QString groupTable() { return QStringLiteral("CheckGroups"); }
    static QString rowTable() { return QStringLiteral("CheckDetails"); }
    static QString parentColumn() { return QStringLiteral("check_group_id"); }
    // Builds a group with the given uuid and the name "new"; it sets no creator, so any created_by
    // value seen later comes from the repository side.
    static CheckGroupsEntityCompanion group(const QString &uuid)
    {
        auto g = CheckGroupsEntityCompanion::insert();
        g.uuid = uuid;
        g.name = QStringLiteral("new");
        g.importedFrom = ImportFormType::none;
        return g;
    }
    // The parent is taken as given, which lets the test hand in a wrong or empty group id and
    // check that addWithRows stores the row under the new group anyway.
    static CheckDetailsEntityCompanion row(const QString &uuid, const QString &parent)
    {
        auto r = CheckDetailsEntityCompanion::insert();
        r.uuid = uuid;
        r.checkGroupId = parent;
        r.price = 10;
        r.date = 1;
        return r;
    }
    // Fields go in brace order: id, price, two zeros, an empty string. Unlike FactorStore::edit,
    // an empty id is kept as an empty string rather than left unset.
    static ChequeRowEdit edit(const QString &id, double price) { return {id, price, 0, 0, QString()}; }
};

// Invoice counterpart of ChequeStore, using the invoice tables and the invoice_group_id column;
// its rows also need a settlement type.
struct FactorStore {
    using Kind = FactorGroupKind;
    static constexpr bool isCheque = false;
    static QString groupTable() { return QStringLiteral("InvoiceGroups"); }
    static QString rowTable() { return QStringLiteral("InvoiceDetails"); }
    static QString parentColumn() { return QStringLiteral("invoice_group_id"); }
    static InvoiceGroupsEntityCompanion group(const QString &uuid)
    {
        auto g = InvoiceGroupsEntityCompanion::insert();
        g.uuid = uuid;
        g.name = QStringLiteral("new");
        g.importedFrom = ImportFormType::none;
        return g;
    }
    static InvoiceDetailsEntityCompanion row(const QString &uuid, const QString &parent)
    {
        auto r = InvoiceDetailsEntityCompanion::insert();
        r.uuid = uuid;
        r.invoiceGroupId = parent;
        r.price = 10;
        r.date = 1;
        r.settlementType = SettlementPeriodEnum::daily;
        return r;
    }
    // The id is set only when non-empty, so edit(QString(), 7) leaves e.id at its default, which
    // the edit test expects to come back as a newly inserted row.
    static FactorRowEdit edit(const QString &id, double price)
    {
        FactorRowEdit e;
        if (!id.isEmpty())
            e.id = id;
        e.price = price;
        return e;
    }
};

// Repo is the repository base for the store's kind, and the tests call only its static methods;
// the database fixture comes from GroupDaoTest.
template <typename Store>
class GroupRepositoryTest : public GroupDaoTest {
protected:
    using Repo = GroupRepositoryBase<typename Store::Kind>;

    // Stores group "G" named "stored" and each listed row at price 100 on day(1). The if constexpr
    // means only the branch matching the store is compiled for each instantiation.
    void storeGroupWith(const QStringList &rows)
    {
        if constexpr (Store::isCheque) {
            addChequeGroup("G", "stored");
            for (const QString &r : rows)
                addCheque("G", r, 100, day(1));
        } else {
            addInvoiceGroup("G", "stored");
            for (const QString &r : rows)
                addInvoice("G", r, 100, day(1));
        }
    }
    // The apply callback sets only the name and ignores its optional second argument. The name is
    // captured by value so the callback stays valid after rename returns.
    typename Repo::GroupChange rename(const QString &name)
    {
        typename Repo::GroupChange change;
        change.apply = [name](typename Store::Kind::GroupRecord &g, const std::optional<QString> &) { g.name = name; };
        return change;
    }
};

// Name generator for the typed suite, so each test's name ends in Cheques or Invoices instead of a
// type index.
class KindNames {
public:
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, ChequeStore> ? "Cheques" : "Invoices";
    }
};
using Stores = ::testing::Types<ChequeStore, FactorStore>;
// Every TYPED_TEST below runs once per store: first cheques, then invoices.
TYPED_TEST_SUITE(GroupRepositoryTest, Stores, KindNames);

} // namespace

TYPED_TEST(GroupRepositoryTest, ANewGroupAndItsRowsAreStoredTogetherOrNotAtAll)
{
    using S = TypeParam;
    using Repo = typename TestFixture::Repo;
    // Two rows with one uuid: the second insert fails, and the group goes with it.
    const auto failed = Repo::addWithRows(S::group("N"), {S::row("x", "N"), S::row("x", "N")});
    ASSERT_TRUE(failed.isFailure());
    EXPECT_FALSE(failed.failure().message().isEmpty());
    // Both counts are zero, so the group insert was undone along with the first row, not just the
    // failed second one.
    EXPECT_EQ(this->count(S::groupTable()), 0);
    EXPECT_EQ(this->count(S::rowTable()), 0);

    // Rows naming another group are stored under the new one.
    const auto added = Repo::addWithRows(S::group("N"), {S::row("a", "elsewhere"), S::row("b", QString())});
    ASSERT_TRUE(added.isOk());
    EXPECT_EQ(added.value(), QStringLiteral("N"));
    // Both rows ended up under N, even though one named "elsewhere" and the other named no group.
    EXPECT_EQ(this->count(S::rowTable(), QStringLiteral("\"%1\" = 'N'").arg(S::parentColumn())), 2);
    // created_by reads "user-7" even though S::group never set it.
    EXPECT_EQ(this->raw(S::groupTable(), "N")[u"created_by"], SqlValue(QStringLiteral("user-7")));

    // A second add under the stored uuid N fails, and the row count staying at 2 shows row "c" was
    // not stored either.
    const auto again = Repo::addWithRows(S::group("N"), {S::row("c", "N")});
    EXPECT_TRUE(again.isFailure()) << "a retry under a stored uuid stores no second group";
    EXPECT_EQ(this->count(S::rowTable()), 2);
}

TYPED_TEST(GroupRepositoryTest, AnEditRemovesOnlyTheLiveRowsItNamesAndStampsNewRowsWithTheCallersTime)
{
    using S = TypeParam;
    using Repo = typename TestFixture::Repo;
    this->storeGroupWith({"r1", "r2", "r3", "gone"});
    this->db->update(QStringLiteral("UPDATE \"%1\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'gone'").arg(S::rowTable()));
    const SqlRow goneBefore = this->raw(S::rowTable(), "gone");
    // Moves the fixture clock forward 1000 so that any write to "gone" would change its changed_at
    // and fail the check below.
    this->now += 1000;

    const qint64 at = 424242;
    // The edit updates r1, adds a price-7 row, and names r2 twice, the already deleted "gone" and
    // the absent "unknown" for removal; it must still succeed.
    const auto saved = Repo::editWithRows("G", this->rename("renamed"), {S::edit("r1", 100), S::edit(QString(), 7)},
                                          {"r2", "r2", "gone", "unknown"}, at);
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    EXPECT_EQ(this->raw(S::groupTable(), "G")[u"name"], SqlValue(QStringLiteral("renamed")));
    EXPECT_EQ(this->raw(S::rowTable(), "r2").integer(u"is_deleted"), 1);
    EXPECT_EQ(this->raw(S::rowTable(), "r3").integer(u"is_deleted"), 0) << "a row neither listed nor named stays";
    EXPECT_EQ(this->raw(S::rowTable(), "gone")[u"changed_at"], goneBefore[u"changed_at"]) << "a deleted row is not touched";
    // Exactly one row has price 7, and its created_at is the caller's at (424242), not the
    // fixture's now.
    EXPECT_EQ(this->count(S::rowTable(), QStringLiteral("\"created_at\" = %1 AND \"price\" = 7").arg(at)), 1);
}

TYPED_TEST(GroupRepositoryTest, FailuresComeBackAsResultsWithTheErrorsText)
{
    using S = TypeParam;
    using Repo = typename TestFixture::Repo;
    this->storeGroupWith({"r1"});
    // Soft-deletes every group, so G is still in the table but counts as gone.
    this->db->update(QStringLiteral("UPDATE \"%1\" SET \"is_deleted\" = 1").arg(S::groupTable()));

    const auto loaded = Repo::getWithRows("G");
    ASSERT_TRUE(loaded.isFailure()) << "a deleted group does not load";
    // Editing the deleted group fails, and the message must quote the group id as "G".
    const auto edited = Repo::editWithRows("G", this->rename("x"), {S::edit("r1", 5)}, {}, 1);
    ASSERT_TRUE(edited.isFailure());
    EXPECT_TRUE(edited.failure().message().contains(QStringLiteral("\"G\""))) << edited.failure().message().toStdString();
    // The name and r1's price are unchanged, so no part of the failed edit was stored.
    EXPECT_EQ(this->raw(S::groupTable(), "G")[u"name"], SqlValue(QStringLiteral("stored")));
    EXPECT_EQ(this->raw(S::rowTable(), "r1")[u"price"], SqlValue(100.0));
}
