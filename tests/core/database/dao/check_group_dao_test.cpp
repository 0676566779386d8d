// Cheque groups loaded with their live cheques and image, searched, filtered, sorted, copied and
// deleted with their cheques; the report's raas column.
#include "calculators/cheque_raas_calculator.h"
#include "database/dao/check_dao.h"
#include "database/database_connection.h"
#include "database/sql/query_executor.h"
#include "global/raas_settings.h"
#include "calculators/cheque_raas_calculator.h"
#include "database/dao/check_group_dao.h"
#include "utils/korvel_utils.h"
#include "group_fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The raas the list layer hands the data-access object, without rounding.
qint64 raasOf(const ChequeGroupListModel &g) { return ChequeRaasCalculator(g, RoundType::none).headDate(); }

// Group ids in the order the list holds them.
QStringList ids(const std::vector<ChequeGroupListModel> &groups) { return idsOf(groups, &ChequeGroupListModel::chequeGroupId); }

// Cheque uuids in the order the group holds its cheques.
QStringList chequeIds(const ChequeGroupListModel &g)
{
    QStringList out;
    for (const auto &c : g.cheques)
        out << c.uuid;
    return out;
}

} // namespace

// --- loading -------------------------------------------------------------------------------------

TEST_F(GroupDaoTest, GroupsComeWithTheirLiveChequesAndImage)
{
    addMedia("m1");
    // The group's image refers to media m1, added just above, so the load attaches it.
    addChequeGroup("g1", "one", [](auto &g) { g.mediaId = std::optional<QString>("m1"); });
    for (int i = 0; i < 3; ++i)
        addCheque("g1", QStringLiteral("c%1").arg(i), 100, day(10));
    // The trailing true stores this cheque soft-deleted; the load leaves it out.
    addCheque("g1", "gone", 100, day(10), true);
    addChequeGroup("g2", "only deleted cheques");
    addCheque("g2", "gone2", 100, day(10), true);
    // A deleted group is left out of the list along with its live cheque c3.
    addChequeGroup("g3", "deleted group", [](auto &g) { g.isDeleted = std::optional<bool>(true); });
    addCheque("g3", "c3", 100, day(10));
    // The image id names no stored media; the group is still listed, just without media.
    addChequeGroup("g4", "dangling image", [](auto &g) { g.mediaId = std::optional<QString>("nothing"); });

    CheckGroupDao dao;
    // The list sorts and filters by raas through this function; without it a raas sort or range
    // throws (see the last test).
    dao.raasDateOf = raasOf;
    // No search text, no sort, ascending: groups come in stored order.
    const auto list = dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true);
    ASSERT_EQ(ids(list), (QStringList{"g1", "g2", "g4"}));
    EXPECT_EQ(chequeIds(list[0]), (QStringList{"c0", "c1", "c2"}));
    ASSERT_TRUE(list[0].media.has_value());
    EXPECT_EQ(list[0].media->uuid, "m1");
    EXPECT_TRUE(list[1].cheques.isEmpty());
    EXPECT_FALSE(list[2].media.has_value());
    // The grid query with empty search text lists the same live groups.
    EXPECT_EQ(ids(dao.getGridCheckGroupsWithChecks("", std::nullopt, true)), (QStringList{"g1", "g2", "g4"}));

    // The group with only deleted cheques: raas date 0 and sum 0 in the filters.
    ChequeGroupListFilters zero;
    // A raas range of [0, 0] and a sum range of [0, 0] keep only g2 and g4, the groups with no
    // live cheques; g1 has a raas date and a sum of 300.
    zero.raasDateRange = RangeModel<QDateTime>{QDateTime::fromMSecsSinceEpoch(0), QDateTime::fromMSecsSinceEpoch(0)};
    zero.priceSumRange = RangeModel<double>{0.0, 0.0};
    EXPECT_EQ(ids(dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true, zero)), (QStringList{"g2", "g4"}));

    // By id a deleted group is found too; an unknown one fails.
    const ChequeGroupListModel deleted = dao.getCheckGroupsWithChecksById("g3");
    EXPECT_EQ(deleted.name, "deleted group");
    EXPECT_EQ(chequeIds(deleted), QStringList{"c3"});
    // An id no row has throws rather than returning an empty group.
    EXPECT_THROW(dao.getCheckGroupsWithChecksById("nope"), std::exception);
}

TEST_F(GroupDaoTest, ChequesStoredOutOfGroupOrderReachTheirOwnGroupsAsStored)
{
    // g1 also carries a colour, a label and interest 1, so the load's reading of those columns is
    // checked below.
    addChequeGroup("g1", "one", [](auto &g) {
        g.colorId = ColorTagType::red;
        g.colorLabel = std::optional<QString>("rent");
        g.interestPercent = std::optional<double>(1);
    });
    addChequeGroup("g2", "two", [](auto &g) { g.interestPercent = std::optional<double>(2); });
    addChequeGroup("g3", "three", [](auto &g) { g.interestPercent = std::optional<double>(3); });
    // Rows of two groups alternate, runs of one description repeat and then change, one row
    // belongs to no stored group and the last group's row comes after it.
    const QStringList descriptions{"اجاره", "اجاره", "", "اجاره", "rent", "rent"};
    // i % 3 == 1 sends c1 and c4 to g2 and c0, c2, c3 and c5 to g1; prices 1000.5 × (i + 1) and
    // due days i all differ.
    for (int i = 0; i < descriptions.size(); ++i)
        addCheque(i % 3 == 1 ? "g2" : "g1", QStringLiteral("c%1").arg(i), 1000.5 * (i + 1), day(i), false, descriptions[i]);
    // The orphan cheque names a group that is not stored; it appears in no group.
    addCheque("orphan", "stray", 1, day(1));
    // g3's only cheque is stored after the orphan, so the grouping must not stop at an unknown
    // group.
    addCheque("g3", "c6", 7, day(7));
    // An imported_from text that names no enum value, read below.
    db->update("UPDATE \"CheckGroups\" SET \"imported_from\" = 'noSuchOrigin' WHERE \"uuid\" = 'g2'");

    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    const auto list = dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true);
    ASSERT_EQ(ids(list), (QStringList{"g1", "g2", "g3"}));
    // Each group gets its cheques in stored order, whatever lies between them.
    EXPECT_EQ(chequeIds(list[0]), (QStringList{"c0", "c2", "c3", "c5"}));
    EXPECT_EQ(chequeIds(list[1]), (QStringList{"c1", "c4"}));
    EXPECT_EQ(chequeIds(list[2]), QStringList{"c6"});
    // Groups loaded in the reverse of their stored order get the same rows.
    const auto reversed = dao.getGridCheckGroupsWithChecks("", GridChequeGroupSortType::interest, false);
    ASSERT_EQ(ids(reversed), (QStringList{"g3", "g2", "g1"}));
    EXPECT_EQ(chequeIds(reversed[0]), QStringList{"c6"});
    EXPECT_EQ(chequeIds(reversed[1]), (QStringList{"c1", "c4"}));
    EXPECT_EQ(chequeIds(reversed[2]), (QStringList{"c0", "c2", "c3", "c5"}));
    EXPECT_EQ(list[0].colorId, ColorTagType::red);
    // The unknown stored name reads as the first enum value instead of failing the load.
    EXPECT_EQ(list[1].importedFrom, enumAt<ImportFormType>(0)); // an unknown stored name reads as the first
    // Every cheque as the generic reader of its table reads it.
    BaseDao<CheckDetailsEntityTable> cheques(db);
    for (const auto &group : list) {
        for (const CheckDetailsModel &c : group.cheques) {
            const auto stored = cheques.getByIdInt(c.uuid);
            ASSERT_TRUE(stored.has_value()) << c.uuid.toStdString();
            EXPECT_EQ(c, *stored) << c.uuid.toStdString();
        }
    }
}

TEST_F(GroupDaoTest, AGroupWithoutRaasIsShownAndAnUnreadableOneIsSkipped)
{
    addChequeGroup("ok", "ok");
    addCheque("ok", "c1", 100, day(10));
    // Not advanced and no start date: no raas can be computed for it.
    addChequeGroup("nostart", "no start", [](auto &g) { g.offsetDate = std::optional<qint64>(); });
    addCheque("nostart", "c2", 100, day(20));
    addChequeGroup("badgroup", "bad");
    // A one-byte blob in created_at cannot be read as the column's type, so this group cannot be
    // loaded.
    db->update("UPDATE \"CheckGroups\" SET \"created_at\" = X'00' WHERE \"uuid\" = 'badgroup'");
    addChequeGroup("badcheque", "bad cheque");
    addCheque("badcheque", "c3", 100, day(10));
    // Likewise an unreadable price makes its group unreadable.
    db->update("UPDATE \"CheckDetails\" SET \"price\" = X'00' WHERE \"uuid\" = 'c3'");

    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    // Both unreadable groups are left out; the group with no raas is placed first ascending, and
    // last when the grid sorts descending.
    EXPECT_EQ(ids(dao.getCheckGroupsWithChecks(std::nullopt, ChequeGroupSortType::raasDate, true)),
              (QStringList{"nostart", "ok"}));
    EXPECT_EQ(ids(dao.getGridCheckGroupsWithChecks("", GridChequeGroupSortType::raasDate, false)),
              (QStringList{"ok", "nostart"}));
    // By id an unreadable group throws instead of being skipped.
    EXPECT_THROW(dao.getCheckGroupsWithChecksById("badgroup"), std::exception);
    EXPECT_THROW(dao.getCheckGroupsWithChecksById("badcheque"), std::exception);
}

// The export's load: each group handed over as soon as its cheques are read is the group the
// list gives, in the list's order with the same cheques, whatever order the cheques are stored in;
// groups without cheques come too, an unreadable one does not, and the load stops when asked to.
TEST_F(GroupDaoTest, GroupsHandedOverOneByOneAreTheListsGroupsInItsOrder)
{
    // A group with no cheques stored before any other, so it must be handed over before any cheque
    // is read for the rest.
    addChequeGroup("empty head", "no cheques, first");
    addChequeGroup("g1", "one");
    addChequeGroup("g2", "two");
    addChequeGroup("bad", "one cheque unreadable");
    addChequeGroup("gone", "deleted", [](auto &g) { g.isDeleted = std::optional<bool>(true); });
    addChequeGroup("dead", "only deleted cheques");
    addChequeGroup("g3", "last, its cheque stored first");
    addCheque("g3", "c3", 3, day(3));
    // The cheques of the groups alternate, a group's last cheque comes at the very end, and
    // deleted cheques, a cheque of a deleted group and one of no stored group lie between.
    const char *order[][2] = {{"g1", "a0"}, {"g2", "b0"}, {"bad", "x0"}, {"g1", "a1"}, {"gone", "z0"},
                              {"orphan", "o0"}, {"g2", "b1"}, {"bad", "x1"}, {"g1", "a2"}};
    for (const auto &[group, uuid] : order)
        addCheque(group, uuid, 100, day(5), false, QStringLiteral("note"));
    // The only cheque of dead is deleted, so dead is handed over with no cheques.
    addCheque("dead", "d0", 100, day(5), true);
    addCheque("g1", "a-deleted", 100, day(5), true);
    addCheque("g2", "b2", 100, day(6));
    // Makes x1 unreadable, so bad is left out of both the list and the handing over.
    db->update("UPDATE \"CheckDetails\" SET \"price\" = X'00' WHERE \"uuid\" = 'x1'");

    CheckGroupDao dao;
    const auto list = dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true);
    // bad is unreadable and gone is deleted; the empty and the dead group are still listed.
    ASSERT_EQ(ids(list), (QStringList{"empty head", "g1", "g2", "dead", "g3"}));
    std::vector<ChequeGroupListModel> handed;
    // Each group is moved to the callback; returning true asks for the next one.
    dao.eachCheckGroupWithChecks([&](ChequeGroupListModel &&g) {
        handed.push_back(std::move(g));
        return true;
    });
    ASSERT_EQ(ids(handed), ids(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(chequeIds(handed[i]), chequeIds(list[i])) << i;
        EXPECT_EQ(handed[i].name, list[i].name) << i;
        for (qsizetype c = 0; c < list[i].cheques.size(); ++c)
            EXPECT_EQ(handed[i].cheques[c], list[i].cheques[c]) << i << " " << c;
    }
    // g1's live cheques in stored order; the deleted a-deleted is not among them.
    EXPECT_EQ(chequeIds(handed[1]), (QStringList{"a0", "a1", "a2"}));

    int taken = 0;
    // The callback returns false on its second call, so exactly two groups are handed over.
    dao.eachCheckGroupWithChecks([&](ChequeGroupListModel &&) { return ++taken < 2; });
    EXPECT_EQ(taken, 2);
}

// A list long enough to be built on a worker while its rows are read (see OverlappedVisits) is the
// list the export's load hands over group by group (counted first, handed from the worker once
// complete): the same groups in the same order with the same cheques and image, the unreadable
// ones (far past the first rows) left out; a `take` that wants no more stops the handing over.
TEST_F(GroupDaoTest, ALongListBuiltBesideItsReadingIsTheListBuiltInPlace)
{
    addMedia("m1");
    // Seven hundred groups and three thousand cheques, enough for the list to be built while its
    // rows are read.
    constexpr int kGroupCount = 700, kChequeCount = 3000;
    // One batched insert per table; each arg set fills the placeholders in column order.
    BatchStatement groups{QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\", \"name\", \"payee\", \"color_id\", "
                                         "\"offset_date\", \"interest_percent\", \"imported_from\", \"order\", "
                                         "\"created_at\", \"created_by\", \"description\", \"media_id\") "
                                         "VALUES (?, ?, ?, 'red', ?, 2.5, 'none', ?, 1, 'user', ?, ?)"),
                          {}};
    // Payees repeat every nine groups, offsets every forty days, order is the group number, every
    // third group has no description and every fiftieth has image m1.
    for (int g = 0; g < kGroupCount; ++g)
        groups.argSets.push_back({QStringLiteral("g%1").arg(g), QStringLiteral("گروه %1").arg(g),
                                  QStringLiteral("payee %1").arg(g % 9), day(g % 40), double(g),
                                  g % 3 ? QStringLiteral("note") : QString(),
                                  g % 50 == 0 ? SqlValue(QStringLiteral("m1")) : SqlValue()});
    BatchStatement cheques{QStringLiteral("INSERT INTO \"CheckDetails\" (\"uuid\", \"check_group_id\", \"price\", "
                                          "\"date\", \"is_active\", \"created_at\", \"description\", \"is_deleted\") "
                                          "VALUES (?, ?, ?, ?, 1, 1, ?, ?)"),
                           {}};
    // Cheques 0–999 go in runs of four to g0–g249 (c / 4); the rest go to (c × 7) % 700, out of
    // group order.
    for (int c = 0; c < kChequeCount; ++c) // runs of one group, then groups out of their order
        cheques.argSets.push_back({QStringLiteral("c%1").arg(c),
                                   QStringLiteral("g%1").arg(c < 1000 ? c / 4 : (c * 7) % kGroupCount),
                                   1000.5 * (c % 13), day(c % 90), c % 5 ? QStringLiteral("چک") : QString(),
                                   qint64(c % 97 == 0 ? 1 : 0)});
    db->batch({groups, cheques});
    // g650 is made unreadable and must be left out.
    db->update("UPDATE \"CheckGroups\" SET \"created_at\" = X'00' WHERE \"uuid\" = 'g650'");
    db->update("UPDATE \"CheckDetails\" SET \"price\" = X'00' WHERE \"uuid\" = 'c2999'");
    // c2999 belongs to g((2999 × 7) % 700) = g693, which its unreadable price removes.
    const QString badChequesGroup = QStringLiteral("g%1").arg((2999 * 7) % kGroupCount);

    CheckGroupDao dao;
    const auto list = dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true);
    std::vector<ChequeGroupListModel> handed;
    dao.eachCheckGroupWithChecks([&](ChequeGroupListModel &&g) {
        handed.push_back(std::move(g));
        return true;
    });
    ASSERT_EQ(ids(list), ids(handed));
    // 700 groups less g650 and g693 gives 698.
    EXPECT_EQ(list.size(), std::size_t(kGroupCount - 2));
    EXPECT_FALSE(ids(list).contains("g650"));
    EXPECT_FALSE(ids(list).contains(badChequesGroup));
    qsizetype chequeCount = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ChequeGroupListModel &a = list[i], &b = handed[i];
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.payee, b.payee) << i;
        EXPECT_EQ(a.description, b.description) << i;
        EXPECT_EQ(a.offsetDate, b.offsetDate) << i;
        EXPECT_EQ(a.interestPercent, b.interestPercent) << i;
        EXPECT_EQ(a.colorId, b.colorId) << i;
        EXPECT_EQ(a.media.has_value(), b.media.has_value()) << i;
        if (a.media && b.media)
            EXPECT_EQ(*a.media, *b.media) << i;
        EXPECT_EQ(a.cheques, b.cheques) << i;
        chequeCount += a.cheques.size();
    }
    EXPECT_EQ(list[0].name, QStringLiteral("گروه 0"));
    ASSERT_TRUE(list[0].media.has_value());
    EXPECT_EQ(list[0].media->uuid, "m1");
    // g1 gets c4–c7; no later cheque reaches it, since 7c is never 1 modulo 700.
    EXPECT_EQ(chequeIds(list[1]), (QStringList{"c4", "c5", "c6", "c7"}));
    // g7 first gets its run c28–c31, then every c ≥ 1000 with 7c % 700 = 7, that is c % 100 = 1:
    // c1001, c1101, and so on.
    EXPECT_EQ(chequeIds(list[7]).mid(0, 6), (QStringList{"c28", "c29", "c30", "c31", "c1001", "c1101"}));
    // All but the 31 deleted cheques and g693's are in the list, so more than 2940 remain.
    EXPECT_GT(chequeCount, kChequeCount - 60); // all but the deleted ones and the left-out group's

    QStringList firstHanded;
    dao.eachCheckGroupWithChecks([&](ChequeGroupListModel &&g) {
        firstHanded.push_back(g.chequeGroupId);
        // Asks for more while fewer than 500 have arrived, so the 500th call stops the handing
        // over.
        return firstHanded.size() < 500;
    });
    EXPECT_EQ(firstHanded, ids(list).mid(0, 500));
}

// --- search --------------------------------------------------------------------------------------

struct SearchCase {
    const char *text;
    // Ids the list query should match, sorted.
    QStringList list; // sorted ids the list query returns
    QStringList grid; // sorted ids the grid query returns
};

// Prints the search text as the case's name in test output.
void PrintTo(const SearchCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

// Ten groups each matching one field or text shape, and two cheques with the same description, one
// of them deleted.
class ChequeGroupSearch : public GroupDaoTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        // Matched by payee only, in mixed case.
        addChequeGroup("payee", "p", [](auto &g) { g.payee = QString("xABy"); });
        addChequeGroup("cheque", "c");
        // The group's name does not match; only its live cheque's description contains "ab".
        addCheque("cheque", "c1", 1, day(1), false, "cab");
        addChequeGroup("deletedcheque", "d");
        // The same description on a deleted cheque, which the search does not see.
        addCheque("deletedcheque", "c2", 1, day(1), true, "cab");
        addChequeGroup("spaced", "x ab y");
        addChequeGroup("joined", "xaby");
        addChequeGroup("described", "g", [](auto &g) { g.description = QString("about"); });
        // Matched only through the colour label.
        addChequeGroup("label", "l", [](auto &g) { g.colorLabel = std::optional<QString>("Lab"); });
        addChequeGroup("percent", "50% off");
        addChequeGroup("under", "a_b");
        addChequeGroup("quote", "it's");
    }
};

TEST_P(ChequeGroupSearch, MatchesWithLikeWildcardsAndKeepsTheTables)
{
    const SearchCase &c = GetParam();
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    // The list searches name, payee, colour label, group description and live cheque descriptions;
    // the grid, per the cases, searches name, payee and label only.
    EXPECT_EQ(sorted(ids(dao.getCheckGroupsWithChecks(QString::fromUtf8(c.text), std::nullopt, true))), c.list);
    EXPECT_EQ(sorted(ids(dao.getGridCheckGroupsWithChecks(QString::fromUtf8(c.text), std::nullopt, true))), c.grid);
    // No search text alters the tables, including the ones shaped as SQL.
    EXPECT_EQ(count("CheckGroups"), 10);
    EXPECT_EQ(count("CheckDetails"), 2);
}

// Every group in the fixture, sorted; a search that filters nothing returns this.
const QStringList kAll{"cheque", "deletedcheque", "described", "joined", "label", "payee", "percent", "quote", "spaced", "under"};

INSTANTIATE_TEST_SUITE_P(
    Texts, ChequeGroupSearch,
    ::testing::Values(SearchCase{"ab", {"cheque", "described", "joined", "label", "payee", "spaced"}, {"joined", "label", "payee", "spaced"}},
                      SearchCase{"AB", {"cheque", "described", "joined", "label", "payee", "spaced"}, {"joined", "label", "payee", "spaced"}},
                      SearchCase{"   ", kAll, kAll},
                      SearchCase{" ab ", {"spaced"}, {"spaced"}},
                      // '%' and '_' keep their LIKE meaning: a lone "%" lists every live group.
                      SearchCase{"%", kAll, kAll},
                      SearchCase{"_", kAll, kAll},
                      SearchCase{"x_b", {"joined", "payee"}, {"joined", "payee"}},
                      SearchCase{"0%o", {"percent"}, {"percent"}},
                      SearchCase{"a_b", {"under"}, {"under"}},
                      SearchCase{"\\", {}, {}},
                      SearchCase{"%'%", {"quote"}, {"quote"}},
                      SearchCase{"'", {"quote"}, {"quote"}},
                      SearchCase{"'; DROP TABLE \"CheckGroups\"; --", {}, {}},
                      SearchCase{"\") OR 1=1 --", {}, {}}));

TEST_F(GroupDaoTest, ColourFilterKeepsTheGivenColours)
{
    // One red, one blue and one group with the default colour.
    addChequeGroup("r", "r", [](auto &g) { g.colorId = ColorTagType::red; });
    addChequeGroup("b", "b", [](auto &g) { g.colorId = ColorTagType::blue; });
    addChequeGroup("n", "n");
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    ChequeGroupListFilters f;
    // An empty colour list keeps every group rather than none.
    f.colors = QList<ColorTagType>{};
    EXPECT_EQ(sorted(ids(dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true, f))), (QStringList{"b", "n", "r"}));
    f.colors = QList<ColorTagType>{ColorTagType::red, ColorTagType::blue};
    // Only groups whose colour is in the list pass.
    EXPECT_EQ(sorted(ids(dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true, f))), (QStringList{"b", "r"}));
}

// --- sorting -------------------------------------------------------------------------------------

// Three groups whose keys all differ, so a descending sort is the exact reverse:
//   A: name پ, payee c, created 3000, interest 2, offset day -3, one cheque 300 due day 5
//   B: name ت, payee a, created 1000, no interest, offset day -1, two cheques 100 due day 10
//   C: name ب, payee b, created 2000, interest 1, offset day -2, three cheques 50 due day 20
class ChequeGroupSortTest : public GroupDaoTest {
protected:
    // Groups whose every sort key differs (listed above the class), so each sort has one right
    // order.
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        addChequeGroup("A", QString::fromUtf8("پ"), [](auto &g) {
            g.payee = QString("c");
            g.createdAt = qint64(3000);
            g.interestPercent = std::optional<double>(2.0);
            g.offsetDate = std::optional<qint64>(day(-3));
        });
        // A's single cheque of 300 due day 5 gives it the earliest raas and the largest sum.
        addCheque("A", "a1", 300, day(5));
        addChequeGroup("B", QString::fromUtf8("ت"), [](auto &g) {
            g.payee = QString("a");
            g.createdAt = qint64(1000);
            g.interestPercent = std::optional<double>();
            g.offsetDate = std::optional<qint64>(day(-1));
        });
        addCheque("B", "b1", 100, day(10));
        addCheque("B", "b2", 100, day(10));
        addChequeGroup("C", QString::fromUtf8("ب"), [](auto &g) {
            g.payee = QString("b");
            g.createdAt = qint64(2000);
            g.interestPercent = std::optional<double>(1.0);
            g.offsetDate = std::optional<qint64>(day(-2));
        });
        for (int i = 0; i < 3; ++i)
            addCheque("C", QStringLiteral("c%1").arg(i), 50, day(20));
    }
};

TEST_F(ChequeGroupSortTest, ListSortsAscendingAndDescending)
{
    // Expected ascending orders; for interest B, which has none, comes before C (1) and A (2).
    const std::vector<std::pair<ChequeGroupSortType, QStringList>> cases{
        {ChequeGroupSortType::createdDate, {"B", "C", "A"}}, {ChequeGroupSortType::raasDate, {"A", "B", "C"}},
        {ChequeGroupSortType::priceSum, {"C", "B", "A"}},    {ChequeGroupSortType::name, {"C", "A", "B"}},
        {ChequeGroupSortType::payee, {"B", "C", "A"}},       {ChequeGroupSortType::interest, {"B", "C", "A"}}};
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    for (const auto &[type, ascending] : cases) {
        SCOPED_TRACE(enumText(type).toStdString());
        EXPECT_EQ(ids(dao.getCheckGroupsWithChecks(std::nullopt, type, true)), ascending);
        // Descending must be the exact reverse of ascending.
        EXPECT_EQ(ids(dao.getCheckGroupsWithChecks(std::nullopt, type, false)), reversed(ascending));
    }
    // The Persian alphabet, not code points (ت U+062A comes before پ U+067E).
    EXPECT_LT(KorvelUtils::persianCompare(QString::fromUtf8("پ"), QString::fromUtf8("ت")), 0);
}

TEST_F(ChequeGroupSortTest, GridSortsAscendingAndDescending)
{
    // Offsets −3, −2, −1 order A, C, B; cheque counts 1, 2, 3 order A, B, C.
    const std::vector<std::pair<GridChequeGroupSortType, QStringList>> cases{
        {GridChequeGroupSortType::offset, {"A", "C", "B"}},      {GridChequeGroupSortType::raasDate, {"A", "B", "C"}},
        {GridChequeGroupSortType::chequeCount, {"A", "B", "C"}}, {GridChequeGroupSortType::priceSum, {"C", "B", "A"}},
        {GridChequeGroupSortType::name, {"C", "A", "B"}},        {GridChequeGroupSortType::payee, {"B", "C", "A"}},
        {GridChequeGroupSortType::createdAt, {"B", "C", "A"}},   {GridChequeGroupSortType::interest, {"B", "C", "A"}}};
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    for (const auto &[type, ascending] : cases) {
        SCOPED_TRACE(enumText(type).toStdString());
        // The grid is called with empty search text so only the sort decides the order.
        EXPECT_EQ(ids(dao.getGridCheckGroupsWithChecks("", type, true)), ascending);
        EXPECT_EQ(ids(dao.getGridCheckGroupsWithChecks("", type, false)), reversed(ascending));
    }
}

// --- ranges --------------------------------------------------------------------------------------

TEST_F(ChequeGroupSortTest, ListRangesAreInclusiveAndAnEmptyGroupHasRaasZero)
{
    // A group with no cheques, whose raas reads as 0 and sum as 0.
    addChequeGroup("E", "empty");
    // Midnight-based instant for day d, as the fixture's cheque dates use.
    auto at = [](int d) { return QDateTime::fromMSecsSinceEpoch(day(d)); };
    struct Case {
        const char *name;
        ChequeGroupListFilters filters;
        QStringList expected;
    };
    // Filters are raas range, sum range, count range and a fourth left empty; E's raas 0 passes
    // any upper bound and fails any lower one.
    const std::vector<Case> cases{
        {"raas to only keeps the empty group", {RangeModel<QDateTime>{std::nullopt, at(10)}, {}, {}, {}}, {"A", "B", "E"}},
        {"raas from drops it", {RangeModel<QDateTime>{at(5), std::nullopt}, {}, {}, {}}, {"A", "B", "C"}},
        {"raas both bounds inclusive", {RangeModel<QDateTime>{at(10), at(20)}, {}, {}, {}}, {"B", "C"}},
        {"open raas range", {RangeModel<QDateTime>{}, {}, {}, {}}, {"A", "B", "C", "E"}},
        {"sum", {{}, RangeModel<double>{150.0, 200.0}, {}, {}}, {"B", "C"}},
        {"count", {{}, {}, RangeModel<qint64>{2, std::nullopt}, {}}, {"B", "C"}},
        {"all must pass", {{}, RangeModel<double>{150.0, 300.0}, RangeModel<qint64>{std::nullopt, 2}, {}}, {"A", "B"}},
    };
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sorted(ids(dao.getCheckGroupsWithChecks(std::nullopt, std::nullopt, true, c.filters))), c.expected);
    }
}

TEST_F(ChequeGroupSortTest, GridRangesLetGroupsWithoutStartOrInterestPass)
{
    // N is advanced with no start and no interest, so neither the offset nor the interest range
    // can test it.
    addChequeGroup("N", "none", [](auto &g) {
        g.offsetDate = std::optional<qint64>();
        g.isAdvanced = true;
        g.interestPercent = std::optional<double>();
    });
    // F differs from the fixture's groups only by interest 5.
    addChequeGroup("F", "five", [](auto &g) { g.interestPercent = std::optional<double>(5.0); });
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    GridChequeGroupRanges r;
    // 1.5–10 keeps A (2) and F (5), drops C (1), and lets B and N through since they have no
    // interest.
    r.interestRange = {1.5, 10.0};
    EXPECT_EQ(sorted(ids(dao.getGridCheckGroupsWithChecks("", std::nullopt, true, r))), (QStringList{"A", "B", "F", "N"}));
    // With 6–10 no stored interest passes; only the two groups without one remain.
    r.interestRange = {6.0, 10.0};
    EXPECT_EQ(sorted(ids(dao.getGridCheckGroupsWithChecks("", std::nullopt, true, r))), (QStringList{"B", "N"}));
    r = {};
    // Offsets −2 and −1 keep C and B; N has no offset and passes.
    r.offsetDateRange = {QDateTime::fromMSecsSinceEpoch(day(-2)), QDateTime::fromMSecsSinceEpoch(day(-1))};
    EXPECT_EQ(sorted(ids(dao.getGridCheckGroupsWithChecks("", std::nullopt, true, r))), (QStringList{"B", "C", "N"}));
    r = {};
    // Counts 1–2 and sums from 200 keep A (1 cheque, 300) and B (2, 200); C has three cheques, N
    // and F none.
    r.chequeCountRange = {1, 2};
    r.priceSumRange = {200.0, std::nullopt};
    EXPECT_EQ(sorted(ids(dao.getGridCheckGroupsWithChecks("", std::nullopt, true, r))), (QStringList{"A", "B"}));
}

// --- order, copy, delete -------------------------------------------------------------------------

TEST_F(GroupDaoTest, MaxOrderCountsDeletedGroups)
{
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    // With no groups the maximum order is 0.
    EXPECT_EQ(dao.getMaxOrder(), 0.0);
    addChequeGroup("g", "g", [](auto &g) {
        g.order = 7.0;
        g.isDeleted = std::optional<bool>(true);
    });
    // The deleted group's order 7 still counts, so a new group's order stays above it.
    EXPECT_EQ(dao.getMaxOrder(), 7.0);
}

TEST_F(GroupDaoTest, CopyIsANewUnsynchronisedGroupWithTheLiveCheques)
{
    addMedia("m1");
    addChequeGroup("src", "Rent", [](auto &g) {
        g.mediaId = std::optional<QString>("m1");
        g.syncVer = std::optional<qint64>(4);
        g.order = 3.0;
        g.createdAt = qint64(1234);
        g.createdBy = QString("someone");
        g.interestPercent = std::optional<double>(2.5);
    });
    addCheque("src", "c1", 100, day(3), false, "first");
    addCheque("src", "c2", 200, day(4));
    addCheque("src", "dead", 300, day(5), true);
    // Gives every stored cheque sync_ver 9, so the copies' 0 shows it is reset rather than carried
    // over.
    db->update("UPDATE \"CheckDetails\" SET \"sync_ver\" = 9");
    // Moves the clock so the copy's stamp, now + 1, differs from the source's.
    now += 5000;

    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    const auto copyId = dao.copyWithCheques("src");
    ASSERT_TRUE(copyId.has_value());
    EXPECT_NE(*copyId, "src");
    const SqlRow g = raw("CheckGroups", *copyId);
    // The copy's name is the source's with " - کپی" added.
    EXPECT_EQ(g[u"name"], SqlValue(QString::fromUtf8("Rent - کپی")));
    // created_by is not carried over from the source's "someone".
    EXPECT_EQ(g[u"created_by"], SqlValue(QString("user-7")));
    EXPECT_EQ(g[u"sync_ver"], SqlValue(qint64(0)));
    EXPECT_EQ(g[u"changed_at"], SqlValue(now + 1));
    // created_at, order, media and interest are copied unchanged.
    EXPECT_EQ(g[u"created_at"], SqlValue(qint64(1234)));
    EXPECT_EQ(g[u"order"], SqlValue(3.0));
    EXPECT_EQ(g[u"media_id"], SqlValue(QString("m1")));
    EXPECT_EQ(g[u"interest_percent"], SqlValue(2.5));

    const ChequeGroupListModel copy = dao.getCheckGroupsWithChecksById(*copyId);
    // The deleted cheque is not copied.
    ASSERT_EQ(copy.cheques.size(), 2);
    for (const auto &c : copy.cheques) {
        // Each copied cheque gets a new uuid and points at the copy.
        EXPECT_FALSE(c.uuid == "c1" || c.uuid == "c2");
        EXPECT_EQ(c.checkGroupId, *copyId);
        EXPECT_EQ(c.syncVer, std::optional<qint64>(0));
    }
    // Copied cheques keep their source order, price and description.
    EXPECT_EQ(copy.cheques[0].price, 100);
    EXPECT_EQ(copy.cheques[0].description, "first");
    EXPECT_EQ(copy.cheques[1].price, 200);

    // A deleted or unknown group is not copied.
    addChequeGroup("dead", "dead", [](auto &g) { g.isDeleted = std::optional<bool>(true); });
    EXPECT_FALSE(dao.copyWithCheques("dead").has_value());
    // copyOne of an unknown id returns nothing; the count shows no row was added for either call.
    EXPECT_FALSE(dao.copyOne("unknown").has_value());
    EXPECT_EQ(count("CheckGroups"), 3);
}

TEST_F(GroupDaoTest, CopyAndDeleteOfAGroupWithItsChequesAreAllOrNothing)
{
    addChequeGroup("g", "g");
    addCheque("g", "c1", 100, day(3));
    CheckGroupDao dao;
    dao.raasDateOf = raasOf;

    // The trigger aborts any cheque insert, so the copy fails after its group row would be
    // written; the count shows that row is not kept.
    db->customStatement("CREATE TRIGGER no_copy BEFORE INSERT ON \"CheckDetails\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(dao.copyWithCheques("g"), std::exception);
    EXPECT_EQ(count("CheckGroups"), 1);

    // The trigger aborts cheque updates; the group's own soft delete is not kept either.
    db->customStatement("CREATE TRIGGER no_delete BEFORE UPDATE ON \"CheckDetails\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(dao.deleteWithCheques({"g"}), std::exception);
    EXPECT_EQ(count("CheckGroups", "\"is_deleted\" = 0"), 1);

    // One group that is not live fails the whole delete before the cheques.
    db->customStatement("DROP TRIGGER no_delete");
    // "unknown" has no live row, so the whole delete fails and neither g nor its cheque is marked.
    EXPECT_THROW(dao.deleteWithCheques({"g", "unknown"}), std::exception);
    EXPECT_EQ(count("CheckGroups", "\"is_deleted\" = 0"), 1);
    EXPECT_EQ(count("CheckDetails", "\"is_deleted\" = 0"), 1);
}

TEST_F(GroupDaoTest, DeleteMarksRowsWithoutRewritingThem)
{
    addChequeGroup("g1", "one", [](auto &g) {
        g.syncVer = std::optional<qint64>(5);
        g.imageUrl = QString("http://img");
    });
    addCheque("g1", "a", 1, day(1));
    addCheque("g1", "b", 2, day(2));
    addChequeGroup("g2", "two");
    addCheque("g2", "c", 3, day(3));
    addCheque("g2", "nullflag", 4, day(4));
    // A NULL flag on one cheque of g2; the delete leaves it NULL.
    db->update("UPDATE \"CheckDetails\" SET \"is_deleted\" = NULL WHERE \"uuid\" = 'nullflag'");
    addChequeGroup("g3", "kept");
    addCheque("g3", "d", 5, day(5));
    now += 1000;

    CheckGroupDao dao;
    dao.raasDateOf = raasOf;
    // The 3 matches the cheques a, b and c; nullflag, whose flag is NULL, is left untouched
    // (checked below).
    EXPECT_EQ(dao.deleteWithCheques({"g1", "g2"}), 3);
    const SqlRow g1 = raw("CheckGroups", "g1");
    EXPECT_EQ(g1[u"is_deleted"], SqlValue(qint64(1)));
    // The group's other columns are not rewritten by the delete.
    EXPECT_EQ(g1[u"sync_ver"], SqlValue(qint64(5)));
    EXPECT_EQ(g1[u"image_url"], SqlValue(QString("http://img")));
    EXPECT_EQ(g1[u"name"], SqlValue(QString("one")));
    const SqlRows stamps =
        db->select("SELECT DISTINCT \"changed_at\" FROM \"CheckDetails\" WHERE \"uuid\" IN ('a', 'b', 'c')");
    // All marked cheques share one stamp, above the clock.
    ASSERT_EQ(stamps.size(), 1u); // one shared stamp
    EXPECT_GT(stamps[0].integer(u"changed_at"), now);
    EXPECT_TRUE(isSqlNull(raw("CheckDetails", "nullflag")[u"is_deleted"]));
    EXPECT_EQ(raw("CheckDetails", "d")[u"is_deleted"], SqlValue(qint64(0)));

    // The multi-delete of the list marks the groups from their list models the same way.
    dao.deleteMany({dao.getCheckGroupsWithChecksById("g3").toEntity()});
    // Afterwards g3's image_url reads as the empty text.
    EXPECT_EQ(raw("CheckGroups", "g3")[u"image_url"], SqlValue(QString("")));

    // No uuids: no statement at all, even on a closed database.
    db->close();
    EXPECT_EQ(CheckDao(db).deleteByGroupIds({}), 0);
    EXPECT_EQ(dao.deleteWithCheques({}), 0);
}

// --- report column -------------------------------------------------------------------------------

TEST_F(GroupDaoTest, ReportRaasColumnReplacesUuidsWithRaasValues)
{
    addChequeGroup("g", "g", [](auto &g) { g.interestPercent = std::optional<double>(3.0); });
    addCheque("g", "c", 1000, day(30));
    addChequeGroup("nostart", "n", [](auto &g) { g.offsetDate = std::optional<qint64>(); });
    addCheque("nostart", "c2", 1000, day(30));
    addChequeGroup("empty", "e");

    // Rows naming a loadable group, an unknown id, null, a number, a group with no start and a
    // group with no cheques.
    std::vector<OrderedJson> rows{{{"name", "a"}, {"_raasCheck", "g"}},      {{"name", "b"}, {"_raasCheck", "unknown"}},
                                  {{"name", "c"}, {"_raasCheck", nullptr}},  {{"name", "d"}, {"_raasCheck", 5}},
                                  {{"name", "e"}, {"_raasCheck", "nostart"}}, {{"name", "f"}, {"_raasCheck", "empty"}}};
    // Replaces each row's _raasCheck value in place with a calculation object or null.
    CheckGroupDao::computedColumnRaasCheck(rows, RaasSettings::chequeRoundType(), RaasSettings::plusInterest());
    const OrderedJson &v = rows[0]["_raasCheck"];
    ASSERT_TRUE(v.is_object());
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it)
        keys.push_back(it.key());
    // The object's keys come in this fixed order, which the ordered JSON keeps.
    EXPECT_EQ(keys, (std::vector<std::string>{"dayCount", "headDate", "interestPercent", "totalPrice", "interest", "priceSum"}));
    EXPECT_EQ(v["dayCount"], 30.0);
    EXPECT_EQ(v["headDate"], day(30));
    // headDate is written as an integer, not a floating-point number.
    EXPECT_TRUE(v["headDate"].is_number_integer());
    EXPECT_EQ(v["interestPercent"], 3.0);
    EXPECT_EQ(v["totalPrice"], 1000.0);
    EXPECT_EQ(v["interest"], 30.0);
    // priceSum 1030 is totalPrice 1000 plus interest 30.
    EXPECT_EQ(v["priceSum"], 1030.0);
    // An unknown id, null, a non-text value and a group with no start all become null.
    for (int i : {1, 2, 3, 4})
        EXPECT_TRUE(rows[std::size_t(i)]["_raasCheck"].is_null()) << i;
    // A group without cheques still gets an object, with priceSum 0.
    EXPECT_EQ(rows[5]["_raasCheck"]["priceSum"], 0.0);
    // Columns other than _raasCheck are left as they were.
    EXPECT_EQ(rows[1]["name"], "b");

    // A row without a _raasCheck column is left exactly as it was.
    std::vector<OrderedJson> plain{{{"name", "x"}}};
    CheckGroupDao::computedColumnRaasCheck(plain, RaasSettings::chequeRoundType(), RaasSettings::plusInterest());
    EXPECT_EQ(plain[0], (OrderedJson{{"name", "x"}}));
}

// Passes every statement on and counts the reading ones.
class CountingReads final : public QueryExecutor {
public:
    // Holds references only: the wrapped executor and the counter must outlive this object.
    CountingReads(QueryExecutor &inner, int &reads) : _inner(inner), _reads(reads) {}
    SqlRows runSelect(const QString &sql, const SqlArgs &args) override { ++_reads; return _inner.runSelect(sql, args); }
    // A streamed read counts once per statement, not once per row it visits.
    qint64 runSelectEach(const QString &sql, const SqlArgs &args, const SqlRowVisitor &visit) override
    {
        ++_reads;
        return _inner.runSelectEach(sql, args, visit);
    }
    // Writes, batches and transactions pass through uncounted.
    qint64 runInsert(const QString &sql, const SqlArgs &args) override { return _inner.runInsert(sql, args); }
    qint64 runUpdate(const QString &sql, const SqlArgs &args) override { return _inner.runUpdate(sql, args); }
    qint64 runDelete(const QString &sql, const SqlArgs &args) override { return _inner.runDelete(sql, args); }
    void runCustom(const QString &sql, const SqlArgs &args) override { _inner.runCustom(sql, args); }
    void runBatched(const std::vector<BatchStatement> &statements) override { _inner.runBatched(statements); }
    void beginTransaction() override { _inner.beginTransaction(); }
    void commitTransaction() override { _inner.commitTransaction(); }
    void rollbackTransaction() override { _inner.rollbackTransaction(); }

private:
    QueryExecutor &_inner;
    int &_reads;
};

// A report names many groups, some several times: they are read together, in as many statements
// for forty groups as for one, and each row gets what a load of its group alone gives.
TEST_F(GroupDaoTest, ReportRaasColumnReadsAllGroupsTogether)
{
    std::vector<OrderedJson> rows;
    for (int g = 0; g < 40; ++g) {
        const QString id = QStringLiteral("g%1").arg(g);
        // Interest cycles 0–3 across groups.
        addChequeGroup(id, id, [g](auto &group) { group.interestPercent = std::optional<double>(g % 4); });
        // Group g has g % 5 + 1 cheques, the fourth of them deleted; prices and due days differ
        // per cheque.
        for (int c = 0; c <= g % 5; ++c)
            addCheque(id, QStringLiteral("%1-c%2").arg(id).arg(c), 1000.0 * (c + 1) + g, day(g + 7 * c), c == 3);
        rows.push_back({{"_raasCheck", id.toStdString()}});
        rows.push_back({{"_raasCheck", id.toStdString()}}); // named twice
    }
    // The deleted g7 must still get its object, as a load by id would give.
    db->update(QStringLiteral("UPDATE \"CheckGroups\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'g7'")); // still found, as by id

    int reads = 0;
    // Keeps the usual factory so it can be restored right after the counting connection is opened.
    const DatabaseConnection::InterceptorFactory usual = DatabaseConnection::interceptorFactory();
    DatabaseConnection::setInterceptorFactory(
        [&reads](QueryExecutor &inner) -> std::unique_ptr<QueryExecutor> { return std::make_unique<CountingReads>(inner, reads); });
    const auto counted = AppDatabase::forWorkspaceFolder(folder);
    // Runs a statement so the connection opens while the counting factory is still set.
    counted->select(QStringLiteral("SELECT 1")); // opened with the counting interceptor
    // Restores the usual factory; other connections, including db, are not counted.
    DatabaseConnection::setInterceptorFactory(usual);
    // Number of reads one computation over r makes on the counting connection.
    const auto readsFor = [&](std::vector<OrderedJson> &r) {
        const int before = reads;
        CheckGroupDao::computedColumnRaasCheck(r, RaasSettings::chequeRoundType(), RaasSettings::plusInterest(), counted);
        return reads - before;
    };
    std::vector<OrderedJson> one{rows.front()};
    const int forOne = readsFor(one);
    // Eighty rows naming forty groups take no more reads than one row naming one group.
    EXPECT_EQ(readsFor(rows), forOne);
    EXPECT_LE(forOne, 2);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows come in pairs, so row i names group i / 2.
        const QString id = QStringLiteral("g%1").arg(i / 2);
        // Reference values from a load of that group alone, with the same round type.
        const ChequeRaasCalculator calc(CheckGroupDao(db).getCheckGroupsWithChecksById(id), RaasSettings::chequeRoundType());
        const OrderedJson &v = rows[i]["_raasCheck"];
        ASSERT_TRUE(v.is_object()) << id.toStdString();
        EXPECT_EQ(v["headDate"], calc.headDate()) << id.toStdString();
        EXPECT_EQ(v["dayCount"], calc.dayCount()) << id.toStdString();
        EXPECT_EQ(v["totalPrice"], calc.totalPrice()) << id.toStdString();
        EXPECT_EQ(v["priceSum"], calc.getPriceSum(RaasSettings::plusInterest())) << id.toStdString();
    }
    counted->close();
}

TEST_F(GroupDaoTest, RaasSortOrRangeWithoutTheListsCalculationFails)
{
    addChequeGroup("A", "a");
    addCheque("A", "a1", 100, day(3));
    // No raasDateOf is given to this DAO.
    CheckGroupDao bare;
    // A raas sort needs the calculation and throws logic_error without it.
    EXPECT_THROW(bare.getCheckGroupsWithChecks(std::nullopt, ChequeGroupSortType::raasDate, true), std::logic_error);
    GridChequeGroupRanges ranges;
    ranges.raasDateRange.from = QDateTime::fromMSecsSinceEpoch(day(1));
    // A raas range on the grid throws the same way.
    EXPECT_THROW(bare.getGridCheckGroupsWithChecks("", std::nullopt, true, ranges), std::logic_error);
    // Queries that do not read the raas need none.
    EXPECT_EQ(bare.getGridCheckGroupsWithChecks("", GridChequeGroupSortType::priceSum, true).size(), 1u);
}
