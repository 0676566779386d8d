// Invoice groups: where they differ from cheque groups (live lookup by id, the three list ranges
// given together, the grid's count and raas sorts), copy and delete with their rows, and the
// report's raas column.
#include "utils/korvel_utils.h"
#include "database/dao/invoice_dao.h"
#include "global/raas_settings.h"
#include "calculators/factor_raas_calculator.h"
#include "database/dao/invoice_group_dao.h"
#include "group_fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The raas the list layer hands the data-access object, with the default options.
qint64 raasOf(const FactorGroupListModel &g) { return FactorRaasCalculator::fromInvoiceGroup(g, {}).headDate(); }

// Ids in result order, used for every order and membership check below.
QStringList ids(const std::vector<FactorGroupListModel> &groups) { return idsOf(groups, &FactorGroupListModel::factorGroupId); }

// Three groups:
//   A: name پ, payee c, created 3000, one row 300 on day 0 settled in 5 days (raas day 5)
//   B: name ت, payee a, created 1000, two rows 100 on day 10 (raas day 10), one deleted row
//   C: name ب, payee b, created 2000, three rows 50 on day 20 (raas day 20)
//   E: name ی, no payee, no rows, created 4000
class InvoiceGroupTest : public GroupDaoTest {
protected:
    // The created_at values make the created order B, C, A, E, which differs from the insertion
    // order A, B, C, E, so the two orders can be told apart.
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        addInvoiceGroup("A", QString::fromUtf8("پ"), [](auto &g) {
            g.payee = QString("c");
            g.createdAt = qint64(3000);
        });
        addInvoice("A", "a1", 300, day(0), 5);
        addInvoiceGroup("B", QString::fromUtf8("ت"), [](auto &g) {
            g.payee = QString("a");
            g.createdAt = qint64(1000);
        });
        addInvoice("B", "b1", 100, day(10));
        addInvoice("B", "b2", 100, day(10), 0, false, "cable");
        // bx is deleted and large, priced 900 on day 90 with the description lab, so counting it
        // anywhere would shift B's sum, dates or search results.
        addInvoice("B", "bx", 900, day(90), 0, true, "lab");
        addInvoiceGroup("C", QString::fromUtf8("ب"), [](auto &g) {
            g.payee = QString("b");
            g.createdAt = qint64(2000);
        });
        for (int i = 0; i < 3; ++i)
            addInvoice("C", QStringLiteral("c%1").arg(i), 50, day(20));
        // E has no rows and no payee, giving the empty case for every sort and range.
        addInvoiceGroup("E", QString::fromUtf8("ی"), [](auto &g) { g.createdAt = qint64(4000); });
    }
};

} // namespace

TEST_F(InvoiceGroupTest, GroupsComeWithLiveRowsAndADeletedGroupIsNotFoundById)
{
    // D is stored already deleted, so it must be missing both from the list and from the lookup by
    // id.
    addInvoiceGroup("D", "deleted", [](auto &g) { g.isDeleted = std::optional<bool>(true); });
    InvoiceGroupDao dao;
    // Injects the list layer's raas calculator; the next test runs without it.
    dao.raasDateOf = raasOf;
    const auto list = dao.getFactorGroupsWithFactors(std::nullopt, FactorGroupSortType::createdDate, true);
    // Ascending created order is B 1000, C 2000, A 3000, E 4000, and D is absent.
    ASSERT_EQ(ids(list), (QStringList{"B", "C", "A", "E"}));
    // B's deleted row bx is dropped, leaving b1 and b2, with b2 (cable) expected second.
    ASSERT_EQ(list[0].invoices.size(), 2);
    EXPECT_EQ(list[0].invoices[1].description, "cable");
    EXPECT_EQ(dao.getFactorGroupsWithFactorsById("B").invoices.size(), 2);
    // A deleted group and an unknown id both throw rather than returning an empty group.
    EXPECT_THROW(dao.getFactorGroupsWithFactorsById("D"), std::exception);
    EXPECT_THROW(dao.getFactorGroupsWithFactorsById("nope"), std::exception);
}

// The export's load hands over the groups the list gives, in its order with the same rows, also
// when a group's rows are stored after those of later groups.
TEST_F(InvoiceGroupTest, GroupsHandedOverOneByOneAreTheListsGroupsInItsOrder)
{
    addInvoice("A", "a2", 70, day(30), 2); // A's second row, stored after every other group's
    InvoiceGroupDao dao;
    const auto list = dao.getFactorGroupsWithFactors(std::nullopt, std::nullopt, true);
    std::vector<FactorGroupListModel> handed;
    // Each group arrives as an rvalue and is moved into handed; the callback returns true every
    // time, and all four groups are expected.
    dao.eachFactorGroupWithFactors([&](FactorGroupListModel &&g) {
        handed.push_back(std::move(g));
        return true;
    });
    ASSERT_EQ(ids(handed), ids(list));
    ASSERT_EQ(ids(handed), (QStringList{"A", "B", "C", "E"}));
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(handed[i].invoices, list[i].invoices) << i;
    EXPECT_EQ(handed[0].invoices.size(), 2);
}

TEST_F(InvoiceGroupTest, SearchMatchesLiveRowDescriptionsAndIsBound)
{
    InvoiceGroupDao dao;
    dao.raasDateOf = raasOf;
    // Matching ignores case: "AB" finds B through its live row description, cable.
    EXPECT_EQ(ids(dao.getFactorGroupsWithFactors(QString("AB"), std::nullopt, true)), QStringList{"B"});
    EXPECT_TRUE(ids(dao.getFactorGroupsWithFactors(QString("lab"), std::nullopt, true)).isEmpty()); // a deleted row's
    // The grid search for cab finds nothing, even though the list search matches B's row
    // description cable.
    EXPECT_TRUE(ids(dao.getFactorGroupsGridWithFactors({}, true, {}, {}, std::nullopt, "cab")).isEmpty());
    // The text with quotes and a DROP statement matches nothing, and the count below shows the
    // group table still holds its four groups.
    EXPECT_TRUE(ids(dao.getFactorGroupsGridWithFactors({}, true, {}, {}, std::nullopt, "'; DROP TABLE \"InvoiceGroups\"; --")).isEmpty());
    // '%' and '_' are wildcards in both queries: a lone "%" lists every live group.
    for (const char *text : {"%", "_"}) {
        EXPECT_EQ(sorted(ids(dao.getFactorGroupsGridWithFactors({}, true, {}, {}, std::nullopt, text))),
                  (QStringList{"A", "B", "C", "E"})) << text;
        EXPECT_EQ(sorted(ids(dao.getFactorGroupsWithFactors(QString::fromUtf8(text), std::nullopt, true))),
                  (QStringList{"A", "B", "C", "E"})) << text;
    }
    // _ and % act as wildcards here: c_b%e matches cable, with _ standing for a and % for l.
    EXPECT_EQ(ids(dao.getFactorGroupsWithFactors(QString("c_b%e"), std::nullopt, true)), QStringList{"B"});
    EXPECT_EQ(count("InvoiceGroups"), 4);
    FactorGroupListFilters colours;
    colours.colors = QList<ColorTagType>{ColorTagType::green};
    // None of the fixture's groups is given a colour, and a green filter is expected to leave
    // none.
    EXPECT_TRUE(dao.getFactorGroupsWithFactors(std::nullopt, std::nullopt, true, colours).empty());
}

TEST_F(InvoiceGroupTest, ListAndGridSortBothWays)
{
    InvoiceGroupDao dao;
    dao.raasDateOf = raasOf;
    // Price sums are E 0, C 150, B 200, A 300. Names follow the Persian alphabet order ب پ ت ی (C,
    // A, B, E), not code-point order, where ت U+062A would precede پ U+067E. For payees, E's
    // missing one sorts before a, b, c.
    const std::vector<std::pair<FactorGroupSortType, QStringList>> list{
        {FactorGroupSortType::createdDate, {"B", "C", "A", "E"}},
        {FactorGroupSortType::priceSum, {"E", "C", "B", "A"}},
        {FactorGroupSortType::name, {"C", "A", "B", "E"}},
        {FactorGroupSortType::payee, {"E", "B", "C", "A"}}};
    for (const auto &[type, ascending] : list) {
        SCOPED_TRACE(enumText(type).toStdString());
        EXPECT_EQ(ids(dao.getFactorGroupsWithFactors(std::nullopt, type, true)), ascending);
        // Descending must be the exact reverse, since these data have no ties on any key.
        EXPECT_EQ(ids(dao.getFactorGroupsWithFactors(std::nullopt, type, false)), reversed(ascending));
    }

    // A group without rows sorts by the head date its calculator gives: the day of the epoch's start.
    const std::vector<std::pair<FactorGroupGridSortType, QStringList>> grid{
        {FactorGroupGridSortType::raasDate, {"E", "A", "B", "C"}},
        {FactorGroupGridSortType::factorCount, {"E", "A", "B", "C"}},
        {FactorGroupGridSortType::priceSum, {"E", "C", "B", "A"}},
        {FactorGroupGridSortType::createdDate, {"B", "C", "A", "E"}}};
    for (const auto &[type, ascending] : grid) {
        SCOPED_TRACE(enumText(type).toStdString());
        // The grid's raas sort puts E first at the epoch's start, then A on day 5, B on day 10 and
        // C on day 20; live row counts of 0, 1, 2 and 3 give the same order.
        EXPECT_EQ(ids(dao.getFactorGroupsGridWithFactors({}, true, {}, {}, type, "")), ascending);
        EXPECT_EQ(ids(dao.getFactorGroupsGridWithFactors({}, false, {}, {}, type, "")), reversed(ascending));
    }
}

TEST_F(InvoiceGroupTest, ListRangesApplyOnlyWhenGivenAndAllMustPass)
{
    InvoiceGroupDao dao;
    dao.raasDateOf = raasOf;
    auto at = [](int d) { return QDateTime::fromMSecsSinceEpoch(day(d)); };
    FactorGroupListFilters f;
    // Open-ended lower bound of day 6 on the raas date.
    f.raasDateRange = RangeModel<QDateTime>{at(6), std::nullopt};
    EXPECT_EQ(sorted(ids(dao.getFactorGroupsWithFactors(std::nullopt, std::nullopt, true, f))),
              (QStringList{"A", "B", "C", "E"})); // without the count range no range applies
    f.factorCountRange = RangeModel<qint64>{};
    // With the ranges in force, A's raas day 5 and E's epoch-start date fall below day 6, leaving
    // B (day 10) and C (day 20); the empty count range adds no bound of its own.
    EXPECT_EQ(sorted(ids(dao.getFactorGroupsWithFactors(std::nullopt, std::nullopt, true, f))), (QStringList{"B", "C"}));
    f.factorCountRange = RangeModel<qint64>{std::nullopt, 2};
    f.priceSumRange = RangeModel<double>{200.0, 200.0};
    // A count of at most 2 removes C's three rows, and a price range of exactly 200 keeps B, whose
    // two live rows add up to 100 + 100.
    EXPECT_EQ(sorted(ids(dao.getFactorGroupsWithFactors(std::nullopt, std::nullopt, true, f))), QStringList{"B"});

    // Only A passes: its raas day 5 equals the upper date bound, so that bound is inclusive. B and
    // C have later dates, and E, whose epoch-start raas is within the date bound, is kept out by
    // the {1, 2} range.
    EXPECT_EQ(sorted(ids(dao.getFactorGroupsGridWithFactors({1, 2}, true, {}, RangeModel<QDateTime>{std::nullopt, at(5)},
                                                            std::nullopt, ""))),
              QStringList{"A"});
}

TEST_F(InvoiceGroupTest, ReportRaasColumnGivesFourValuesOrNull)
{
    // C is deleted by a direct update, so its report cell must come back null, like the cell for
    // the unknown id zzz.
    db->update("UPDATE \"InvoiceGroups\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'C'");
    std::vector<OrderedJson> rows{{{"_raasInvoice", "A"}}, {{"_raasInvoice", "C"}}, {{"_raasInvoice", "zzz"}}};
    // Each row's _raasInvoice id is replaced in place by a computed object or by null.
    InvoiceGroupDao::computedComlumnRaasInvoice(rows, RaasSettings::factorOptions());
    const OrderedJson &v = rows[0]["_raasInvoice"];
    ASSERT_TRUE(v.is_object());
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"dayCount", "headDate", "averageDate", "priceSum"}));
    // A has one 300 row on day 0 settled in 5 days, giving a day count of 5, head date day 5,
    // average date day 0 and sum 300.
    EXPECT_EQ(v["dayCount"], 5.0);
    EXPECT_EQ(v["headDate"], day(5));
    EXPECT_EQ(v["averageDate"], day(0));
    EXPECT_EQ(v["priceSum"], 300.0);
    EXPECT_TRUE(rows[1]["_raasInvoice"].is_null());
    EXPECT_TRUE(rows[2]["_raasInvoice"].is_null());
}

TEST_F(InvoiceGroupTest, CopyAndDeleteWithRowsAreWholeAndLeaveRowsIntact)
{
    InvoiceGroupDao dao;
    dao.raasDateOf = raasOf;
    // Every group first gets sync_ver 3 and order 2.0, so the copy's reset sync_ver and its kept
    // order are visible.
    db->update("UPDATE \"InvoiceGroups\" SET \"sync_ver\" = 3, \"order\" = 2.0");
    const auto copyId = dao.copyWithFactors("B");
    ASSERT_TRUE(copyId.has_value());
    const SqlRow g = raw("InvoiceGroups", *copyId);
    // The copy's name is B's name plus a fixed suffix, and created_by comes from ActingMember.
    EXPECT_EQ(g[u"name"], SqlValue(QString::fromUtf8("ت - کپی")));
    EXPECT_EQ(g[u"created_by"], SqlValue(QString("user-7")));
    EXPECT_EQ(g[u"sync_ver"], SqlValue(qint64(0)));
    EXPECT_EQ(g[u"order"], SqlValue(2.0));
    EXPECT_EQ(count("InvoiceDetails", QStringLiteral("\"invoice_group_id\" = '%1'").arg(*copyId)), 2); // not the deleted row
    EXPECT_EQ(count("InvoiceDetails", QStringLiteral("\"invoice_group_id\" = '%1' AND \"sync_ver\" = 0").arg(*copyId)), 2);
    // The copy keeps order 2.0, so the highest order is still 2.0 rather than a new value above
    // it.
    EXPECT_EQ(dao.getMaxOrder(), 2.0);

    // The trigger aborts every row insert, so copying C throws; the group count stays at 5 (four
    // plus B's copy), so C's copied group is not left behind.
    db->customStatement("CREATE TRIGGER no_copy BEFORE INSERT ON \"InvoiceDetails\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(dao.copyWithFactors("C"), std::exception);
    EXPECT_EQ(count("InvoiceGroups"), 5);

    // Deleting C's rows goes through an update that this trigger refuses, and C's group stays
    // undeleted, showing that the group and its rows change together or not at all.
    db->customStatement("CREATE TRIGGER no_delete BEFORE UPDATE ON \"InvoiceDetails\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(dao.deleteWithFactors({"C"}), std::exception);
    EXPECT_EQ(raw("InvoiceGroups", "C")[u"is_deleted"], SqlValue(qint64(0)));
    db->customStatement("DROP TRIGGER no_delete");

    // 5 matches B's two live rows plus C's three.
    EXPECT_EQ(dao.deleteWithFactors({"B", "C"}), 5);
    // B keeps sync_ver 3 after being marked deleted.
    EXPECT_EQ(raw("InvoiceGroups", "B")[u"sync_ver"], SqlValue(qint64(3)));
    EXPECT_EQ(raw("InvoiceGroups", "B")[u"is_deleted"], SqlValue(qint64(1)));
    EXPECT_EQ(count("InvoiceDetails", "\"is_deleted\" = 0 AND \"invoice_group_id\" IN ('B', 'C')"), 0);
    // An empty id list deletes nothing.
    EXPECT_EQ(InvoiceDao(db).deleteByGroupIds({}), 0);
    // b1, b2 and bx: lookup by parent returns deleted rows as well.
    EXPECT_EQ(InvoiceDao(db).findByParentId("B").size(), 3u); // deleted rows included
}
