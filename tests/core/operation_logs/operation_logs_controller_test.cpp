// The operation-log viewer's state over a real workspace database.
#include <gtest/gtest.h>

#include "account/permission_manager.h"
#include "core/database/database_fixture.h"
#include "database/table/table_ops.h"
#include "generated/l10n.h"
#include "operation_logs/operation_logs_controller.h"
#include "support/fake_backend.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Helpers that write log rows straight into the fixture database and build a controller over a
// repo and dao for that database.
class OperationLogsControllerTest : public DatabaseTest {
protected:
    // Builds an insert entity for the uuid, fills the fields the controller reads and runs the
    // table's insert statement; the table is always CheckGroups and the user name is derived from
    // the id, so u1 gives u1-name.
    void add(const QString &uuid, qint64 createdAt, const QString &op, const QString &user, bool success = true)
    {
        auto e = OperationLogEntityCompanion::insert(uuid);
        e.createdAt = createdAt;
        e.operation = op;
        e.tableAffected = QStringLiteral("CheckGroups");
        e.userId = user;
        e.userName = user + "-name";
        e.isSuccess = success;
        const SqlStatement st = TableOps<OperationLogEntityTable>::insertStatement(e);
        db->insert(st.sql, st.args);
    }
    // Each call makes a new controller with its own repo and dao over the same database, so a test
    // can see what a fresh view loads.
    std::unique_ptr<OperationLogsController> controller()
    {
        return std::make_unique<OperationLogsController>(
            std::make_shared<OperationLogRepo>(std::make_shared<OperationLogDao>(db)));
    }
    // Collects the uuids in list order, so whole result lists can be compared.
    static QStringList ids(const std::vector<OperationLogModel> &rows)
    {
        QStringList out;
        for (const auto &r : rows)
            out << r.uuid;
        return out;
    }
};

TEST_F(OperationLogsControllerTest, FiltersCountActorsAndPagesOfFifty)
{
    // Sixty inserts by u1 with zero-padded uuids i00 to i59 and times 1000 to 1059, plus two later
    // entries by u2, give 62 rows, which is more than one page of fifty.
    for (int i = 0; i < 60; ++i)
        add(QStringLiteral("i%1").arg(i, 2, 10, QLatin1Char('0')), 1000 + i, "insert", "u1");
    add("d", 5000, "softDelete", "u2", false);
    add("u", 5001, "update", "u2");
    auto c = controller();
    // awaitTask runs the coroutine to completion, so the state is read only after load has
    // finished.
    awaitTask([&]() -> QCoro::Task<bool> { co_await c->load(); co_return true; }());
    EXPECT_EQ(c->logs().size(), 50u);
    EXPECT_TRUE(c->hasMore());
    EXPECT_EQ(c->totalCount(), 62);
    // Two distinct users appear in the actor list with u2 first, and the newest entry, u at time
    // 5001, heads the first page.
    ASSERT_EQ(c->actors().size(), 2u);
    EXPECT_EQ(c->actors()[0].userId, QStringLiteral("u2"));
    EXPECT_EQ(c->logs().front().uuid, QStringLiteral("u"));

    // loadMore appends the remaining 12 rows, after which hasMore turns false.
    awaitTask([&]() -> QCoro::Task<bool> { co_await c->loadMore(); co_return true; }());
    EXPECT_EQ(c->logs().size(), 62u);
    EXPECT_FALSE(c->hasMore());

    OperationLogFilter f;
    // A delete_ filter matches the softDelete entry, and only-failures still keeps it because it
    // was added as failed; each active filter adds one to activeCount.
    f.operation = OperationLogType::delete_;
    awaitTask([&]() -> QCoro::Task<bool> { co_await c->applyFilter(f); co_return true; }());
    EXPECT_EQ(ids(c->logs()), QStringList({"d"}));
    EXPECT_EQ(c->filter().activeCount(), 1);
    awaitTask([&]() -> QCoro::Task<bool> { co_await c->toggleOnlyFailures(); co_return true; }());
    EXPECT_EQ(c->totalCount(), 1);
    EXPECT_EQ(c->filter().activeCount(), 2);
    // Clearing the filters empties the filter and brings back all 62 rows.
    awaitTask([&]() -> QCoro::Task<bool> { co_await c->clearFilters(); co_return true; }());
    EXPECT_TRUE(c->filter().isEmpty());
    EXPECT_EQ(c->totalCount(), 62);

    // userName does not take part in equality.
    OperationLogFilter a, b;
    a.userId = b.userId = QStringLiteral("u1");
    a.userName = QStringLiteral("x");
    EXPECT_EQ(a, b);
}

TEST_F(OperationLogsControllerTest, ClearMarksEntriesDeletedLocallyWithoutTouchingTheirChangeStamps)
{
    add("a", 1, "insert", "u1");
    add("b", 2, "update", "u1");
    // The largest change stamp before the clear is kept for comparison afterwards.
    const qint64 stampBefore = db->select("SELECT MAX(\"changed_at\") AS m FROM \"OperationLogs\"").at(0).integer(u"m");
    auto c = controller();
    PermissionManager::setCurrentMemberSource({});
    // The clear's task result is dereferenced to get the bool it returned.
    const bool cleared = *awaitTask(c->clearLogs());
    EXPECT_TRUE(cleared);
    // No live row remains, yet the largest changed_at is unchanged, so the clear marks rows
    // deleted without giving them new change stamps.
    EXPECT_EQ(count("OperationLogs", "\"is_deleted\" = 0"), 0);
    EXPECT_EQ(db->select("SELECT MAX(\"changed_at\") AS m FROM \"OperationLogs\"").at(0).integer(u"m"), stampBefore)
        << "the clear stays on this device";
    EXPECT_TRUE(c->logs().empty());
    EXPECT_EQ(c->totalCount(), 0);
}

TEST(OperationLogClearRightTest, PersonalWorkspaceAnyoneTeamWorkspaceOwnerAndAdminOnly)
{
    // Builds an optional member that carries only a role.
    const auto member = [](MemberRole role) {
        CurrentMemberModel m;
        m.role = role;
        return std::optional<CurrentMemberModel>(m);
    };
    // The first argument tells whether the workspace is a team one: outside a team anyone may
    // clear, even with no member, while in a team only admin and owner may and a missing member
    // may not.
    EXPECT_TRUE(OperationLogsController::canClearLogs(false, std::nullopt));
    EXPECT_TRUE(OperationLogsController::canClearLogs(false, member(MemberRole::member)));
    EXPECT_FALSE(OperationLogsController::canClearLogs(true, std::nullopt));
    EXPECT_FALSE(OperationLogsController::canClearLogs(true, member(MemberRole::member)));
    EXPECT_TRUE(OperationLogsController::canClearLogs(true, member(MemberRole::admin)));
    EXPECT_TRUE(OperationLogsController::canClearLogs(true, member(MemberRole::owner)));
}

TEST(OperationLogDisplayTest, TitlesLabelsAndDayHeaders)
{
    S::load(QStringLiteral("en"));
    // A title joins an action word with the table's readable name; an unknown operation on an
    // unknown table falls back to a generic text.
    EXPECT_EQ(OperationLogDisplay::title("insert", "CheckGroups"), QStringLiteral("Add check group"));
    EXPECT_EQ(OperationLogDisplay::title("softDelete", "InvoiceGroups"), QStringLiteral("Delete invoice group"));
    EXPECT_EQ(OperationLogDisplay::title("custom", "Other"), QStringLiteral("Edit record"));
    OperationLogModel guest;
    // With no user name set, the label depends on identitySource: device gives the guest label and
    // token gives Unknown.
    guest.identitySource = QStringLiteral("device");
    EXPECT_EQ(OperationLogDisplay::userLabel(guest), QStringLiteral("Guest user"));
    guest.identitySource = QStringLiteral("token");
    EXPECT_EQ(OperationLogDisplay::userLabel(guest), QStringLiteral("Unknown"));

    // now is just after midnight and lateYesterday is ten minutes before midnight on the previous
    // day, so they are twenty minutes apart yet fall on different days.
    const qint64 now = QDateTime(QDate(2026, 3, 25), QTime(0, 30)).toMSecsSinceEpoch();
    const qint64 lateYesterday = QDateTime(QDate(2026, 3, 24), QTime(23, 50)).toMSecsSinceEpoch();
    EXPECT_EQ(OperationLogDisplay::dayGroup(now, now, "en"), QStringLiteral("Today"));
    EXPECT_EQ(OperationLogDisplay::dayGroup(lateYesterday, now, "en"), QStringLiteral("Yesterday"));
    EXPECT_FALSE(OperationLogDisplay::isSameDay(now, lateYesterday));
    // An entry four days before now shows as day/month/year without zero padding in English, while
    // the fa form gives a different text that starts with 1 and a space.
    const qint64 older = QDateTime(QDate(2026, 3, 21), QTime(9, 5)).toMSecsSinceEpoch();
    EXPECT_EQ(OperationLogDisplay::dayGroup(older, now, "en"), QStringLiteral("21/3/2026"));
    EXPECT_TRUE(OperationLogDisplay::dayGroup(older, now, "fa").startsWith(QStringLiteral("1 ")));
    // timeOf pads hours and minutes to two digits, so 9:05 gives 09:05.
    EXPECT_EQ(OperationLogDisplay::timeOf(older), QStringLiteral("09:05"));
}

} // namespace
