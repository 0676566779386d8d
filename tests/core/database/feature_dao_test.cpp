// The feature data-access objects of media, print configuration, notifications and the operation log.
#include "database/dao/media_dao.h"
#include "database/dao/notification_dao.h"
#include "database/dao/operation_log_dao.h"
#include "database/dao/print_config_dao.h"
#include "database_fixture.h"

using namespace korvel;
using korvel::test::DatabaseTest;

namespace {

// Collects the uuids and sorts them, so each check compares sets of rows whatever order the DAO
// returns them in.
QStringList uuidsOf(const std::vector<MediaModel> &rows)
{
    QStringList ids;
    for (const auto &r : rows)
        ids << r.uuid;
    ids.sort();
    return ids;
}

} // namespace

// --- media -------------------------------------------------------------------------------------------

TEST_F(DatabaseTest, MediaQueriesSplitRowsByPathUrlAndLiveness)
{
    // uuid, is_deleted, url, file_path
    db->batch({{QStringLiteral("INSERT INTO \"Media\" (\"uuid\", \"is_deleted\", \"url\", \"file_path\") VALUES (?, ?, ?, ?)"),
                {{QString("both"), qint64(0), QString("http://u"), QString("/a/images/b.jpg")},
                 {QString("local"), qint64(0), QString(""), QString("/a/images/l.jpg")},
                 {QString("spaces"), qint64(0), QString("  "), QString("/a/images/s.jpg")},
                 {QString("remote"), qint64(0), QString("http://r"), std::monostate{}},
                 {QString("nulldel"), std::monostate{}, QString(""), QString("/a/images/n.jpg")},
                 {QString("deleted"), qint64(1), QString(""), QString("/a/images/d.jpg")},
                 {QString("emptypath"), qint64(0), QString(""), QString("")}}}});
    MediaDao dao;
    // Synced means live with a non-empty url; "spaces" counts because its url of two blanks is not
    // trimmed, and "nulldel" drops out because its url is empty.
    EXPECT_EQ(uuidsOf(dao.getAllSyncedMedias().value()), (QStringList{"both", "remote", "spaces"}));
    // Only "local" is live with an empty url and a non-empty file path. "nulldel" is excluded
    // because an is_deleted of NULL does not count as live. "emptypath" is excluded because its
    // path is the empty string.
    EXPECT_EQ(uuidsOf(dao.getAllUnsyncedMedias().value()), (QStringList{"local"}));
    // Images are the live rows with a non-empty file path; "remote" (NULL path) and "emptypath"
    // ("") are left out.
    EXPECT_EQ(uuidsOf(dao.getAllImages().value()), (QStringList{"both", "local", "spaces"}));
    // This query ignores is_deleted, so "deleted" and "nulldel" are listed alongside the live rows
    // that have a path.
    EXPECT_EQ(uuidsOf(dao.getAllWithLocalPath()), (QStringList{"both", "deleted", "local", "nulldel", "spaces"}));

    // Paths are rewritten by uuid, and a soft-deleted row is rewritten as well.
    dao.rebaseFilePaths({{"deleted", "/new/images/d.jpg"}, {"local", "/new/images/l.jpg"}});
    const SqlRow row = db->select("SELECT \"file_path\", \"changed_at\" FROM \"Media\" WHERE \"uuid\" = 'deleted'").at(0);
    EXPECT_EQ(row[u"file_path"], SqlValue(QString("/new/images/d.jpg")));
    EXPECT_EQ(row[u"changed_at"], SqlValue(qint64(0))); // a rebase is never a pending change
}

TEST_F(DatabaseTest, MediaFailuresComeBackAsValuesOrThrowAsDocumented)
{
    MediaDao dao;
    // With the table gone, every statement fails with SQLite's "no such table" error, which shows
    // how each method reports failure.
    db->customStatement("DROP TABLE \"Media\"");
    // List queries catch the error and return it as a failure value carrying exactly one message.
    const auto listed = dao.getAllImages();
    ASSERT_TRUE(listed.isFailure());
    EXPECT_EQ(listed.failure().messages.size(), 1);
    EXPECT_TRUE(listed.failure().message().contains("no such table"));
    // getAllWithLocalPath and a non-empty rebase let the exception escape instead.
    EXPECT_THROW(dao.getAllWithLocalPath(), std::exception);
    EXPECT_THROW(dao.rebaseFilePaths({{"a", "b"}}), std::exception);
    // An empty map runs no statement, so the missing table is never touched.
    EXPECT_NO_THROW(dao.rebaseFilePaths({})); // no statement at all
}

TEST_F(DatabaseTest, MarkUploadedStoresKeyAndUrlWithAFreshStamp)
{
    MediaDao dao;
    auto m = MediaEntityCompanion::insert();
    m.uuid = QStringLiteral("m");
    m.filePath = std::optional<QString>(QStringLiteral("/x/images/m.png"));
    dao.insertOne(m);
    const MediaModel stored = *dao.getByIdInt("m");

    // The result echoes the model passed in, not a re-read row, so its changedAt is the old one.
    const auto first = dao.markUploaded("key1", stored, "http://one");
    ASSERT_TRUE(first.isOk());
    EXPECT_EQ(first.value().changedAt, stored.changedAt); // the copy as given
    // A second upload replaces both key and url and leaves file_path as it was.
    const auto second = dao.markUploaded("key2", stored, "http://two");
    ASSERT_TRUE(second.isOk());
    const MediaModel now = *dao.getByIdInt("m");
    EXPECT_EQ(now.hollbexMediaKey, QString("key2"));
    EXPECT_EQ(now.url, "http://two");
    EXPECT_EQ(now.filePath, stored.filePath);
    // Greater-or-equal, because both stamps can fall in the same millisecond.
    EXPECT_GE(*now.changedAt, *stored.changedAt);

    // Unknown uuid: nothing written, still a success. Over-long URL: the integrity refusal as a failure.
    EXPECT_TRUE(dao.markUploaded("k", stored.copyWith([](MediaModel &x) { x.uuid = "ghost"; }), "u").isOk());
    // The unknown uuid updated nothing and inserted nothing, so there is still one row.
    EXPECT_EQ(count("Media"), 1);
    // 8001 characters is one over the url limit of 8000, so the integrity check refuses it and the
    // refusal comes back as a failure value.
    const auto refused = dao.markUploaded("k", stored, QString(8001, QLatin1Char('u')));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_TRUE(refused.failure().message().contains("• url: Must at most be 8000 characters long."));
}

// --- print configuration -------------------------------------------------------------------------------

TEST_F(DatabaseTest, PrintConfigReturnsFirstLiveRowAndNeverThrows)
{
    PrintConfigDao dao;
    // An empty table is a success holding no row, not a failure.
    auto empty = dao.getConfig();
    ASSERT_TRUE(empty.isOk());
    EXPECT_FALSE(empty.value().has_value());

    auto row = PrintConfigEntityCompanion::insert();
    row.uuid = QStringLiteral("p1");
    // The text is stored and read back as given; nothing here parses it as JSON.
    row.config = QStringLiteral("not json {");
    // insertConfig answers with the uuid of the row it wrote.
    EXPECT_EQ(dao.insertConfig(row).value(), "p1");
    row.uuid = QStringLiteral("p2");
    row.config = QStringLiteral("second");
    dao.insertConfig(row);

    // "p1" was inserted before "p2" and both are live, so the first live row is "p1"; the row is
    // read by column name.
    const auto got = dao.getConfig();
    ASSERT_TRUE(got.isOk() && got.value().has_value());
    EXPECT_EQ((*got.value())["config"], "not json {");
    EXPECT_EQ((*got.value())["uuid"], "p1");

    // Inserting "p2" again breaks the unique uuid and comes back as a one-message failure instead
    // of an exception.
    const auto conflict = dao.insertConfig(row);
    ASSERT_TRUE(conflict.isFailure());
    EXPECT_EQ(conflict.failure().messages.size(), 1);
    EXPECT_TRUE(conflict.failure().message().contains("UNIQUE"));

    // A soft-deleted row comes back to life with sync_ver 0 when it is replaced.
    db->update("UPDATE \"PrintConfig\" SET \"is_deleted\" = 1, \"sync_ver\" = 5 WHERE \"uuid\" = 'p1'");
    // An edit that sets only uuid and config; updateConfig itself resets is_deleted and sync_ver,
    // as the checks below show.
    auto edit = PrintConfigEntityCompanion{};
    edit.uuid = QStringLiteral("p1");
    // 9000 characters is accepted, so config has no length refusal like the 8000-character media
    // url.
    edit.config = QString(9000, QLatin1Char('c'));
    // true means a row with that uuid was found and replaced.
    EXPECT_TRUE(dao.updateConfig(edit).value());
    const SqlRow p1 = db->select("SELECT * FROM \"PrintConfig\" WHERE \"uuid\" = 'p1'").at(0);
    EXPECT_EQ(p1[u"is_deleted"], SqlValue(qint64(0)));
    EXPECT_EQ(p1[u"sync_ver"], SqlValue(qint64(0)));
    EXPECT_EQ(std::get<QString>(p1[u"config"]).size(), 9000);
    EXPECT_EQ(std::get<QString>(db->select("SELECT \"config\" FROM \"PrintConfig\" WHERE \"uuid\" = 'p2'").at(0)[u"config"]),
              "second");

    edit.uuid = QStringLiteral("none");
    // An unknown uuid gives false and creates no row, so the count stays at 2.
    EXPECT_FALSE(dao.updateConfig(edit).value());
    EXPECT_EQ(count("PrintConfig"), 2);
}

// --- notifications ---------------------------------------------------------------------------------------

TEST_F(DatabaseTest, NotificationInboxListsDeletesAndClears)
{
    NotificationDao dao;
    for (const char *id : {"n1", "n2", "n3"}) {
        auto n = NotificationEntityCompanion::insert();
        n.uuid = QString::fromLatin1(id);
        n.title = QString();
        n.body = QStringLiteral("b");
        n.relatedItemId = std::optional<QString>();
        dao.insertOne(n);
    }
    // deleteById answers with the uuid it removed.
    EXPECT_EQ(dao.deleteById("n2"), "n2");
    // getAll hides "n2" while its row remains in the table, as the count from deleteAll shows.
    const auto inbox = dao.getAll();
    ASSERT_EQ(inbox.size(), 2u);
    // An empty title is read back as "", and an absent related item stays absent.
    EXPECT_EQ(inbox[0].title, "");
    EXPECT_FALSE(inbox[0].relatedItemId.has_value());
    EXPECT_EQ(dao.deleteAll(), 3); // the deleted one too
}

// --- operation log ---------------------------------------------------------------------------------------

class OperationLogDaoTest : public DatabaseTest {
protected:
    // Writes a log row straight through the table's insert statement, bypassing the DAO and the
    // writer. userName defaults to the user id plus "-name".
    void add(const QString &uuid, qint64 createdAt, const QString &op, const QString &user, bool success = true,
             const QString &userName = QString())
    {
        auto e = OperationLogEntityCompanion::insert(uuid);
        e.createdAt = createdAt;
        e.operation = op;
        e.userId = user;
        e.userName = userName.isEmpty() ? user + "-name" : userName;
        e.isSuccess = success;
        const SqlStatement st = TableOps<OperationLogEntityTable>::insertStatement(e);
        db->insert(st.sql, st.args);
    }
    // Keeps the order the DAO returned, because the tests check newest-first ordering.
    static QStringList ids(const std::vector<OperationLogModel> &rows)
    {
        QStringList out;
        for (const auto &r : rows)
            out << r.uuid;
        return out;
    }
};

// The first argument of query is a row offset, not a page number: offset 10 over four listed rows
// is empty.
TEST_F(OperationLogDaoTest, QueryFiltersPagesAndCounts)
{
    add("a", 1, "insert", "u1");
    add("b", 2, "update", "u2", false);
    add("c", 3, "softDelete", "u1", false);
    add("d", 4, "delete", "u2");
    add("e", 5, "select", "u1"); // not an operation the viewer shows
    OperationLogDao dao;

    struct Case {
        bool failures;
        QStringList ops;
        QString user;
        QStringList expected;
    };
    // With no filter, "e" (select) is still hidden and the rest come newest first by created_at.
    // failures=true keeps only unsuccessful rows. The user filter keeps u1's "c" and "a". The last
    // case needs a failed insert by u1, and there is none.
    const std::vector<Case> cases{
        {false, {}, {}, {"d", "c", "b", "a"}},
        {true, {}, {}, {"c", "b"}},
        {false, {"delete", "softDelete"}, {}, {"d", "c"}},
        {false, {}, "u1", {"c", "a"}},
        {true, {"insert"}, "u1", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ids(dao.query(0, c.failures, c.ops, c.user)), c.expected) << c.ops.join(",").toStdString();
        // countMatching applies the same filters as query, so it equals the number of rows listed
        // whenever all of them fit on one page.
        EXPECT_EQ(dao.countMatching(c.failures, c.ops, c.user), c.expected.size());
    }
    EXPECT_TRUE(dao.query(10, false).empty());
}

TEST_F(OperationLogDaoTest, PagesHoldFiftyNewestFirst)
{
    std::vector<BatchStatement> batch;
    // created_at runs from 1000 to 1119, so "e119" is the newest.
    for (int i = 0; i < 120; ++i)
        add(QStringLiteral("e%1").arg(i), 1000 + i, "insert", "u");
    OperationLogDao dao;
    const auto first = dao.query(0, false);
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(first.front().uuid, "e119");
    // Offset 100 of 120 rows leaves the last 20, fewer than a full page.
    EXPECT_EQ(dao.query(100, false).size(), 20u);
}

TEST_F(OperationLogDaoTest, ClearKeepsActorsAndTrimsAtTheBoundaryTime)
{
    add("a", 10, "insert", "u1", true, "old name");
    add("b", 20, "update", "u2");
    add("c", 30, "update", "u1", true, "new name");
    add("d", 30, "insert", "u2");
    OperationLogDao dao;

    // Keeping 1 sets the boundary at time 30, and every row at or before it goes, so all four are
    // trimmed.
    EXPECT_EQ(dao.softTrimTo(1), 4); // d and c share the newest time: both go with the boundary
    // Nothing is live any more, so a second trim removes 0.
    EXPECT_EQ(dao.softTrimTo(0), 0);
    EXPECT_TRUE(dao.query(0, false).empty());
    EXPECT_EQ(dao.countMatching(false), 0);

    // Actors still count the soft-deleted rows (2 each, 4 in all).
    const auto actors = dao.getActors();
    ASSERT_EQ(actors.size(), 2u);
    EXPECT_EQ(actors[0].operationCount + actors[1].operationCount, 4);
    const auto &u1 = actors[0].userId == "u1" ? actors[0] : actors[1];
    // The name comes from the actor's newest entry, at time 30, not the one at time 10.
    EXPECT_EQ(u1.userName, "new name");
    EXPECT_EQ(u1.operationCount, 2);
}

TEST_F(OperationLogDaoTest, TrimKeepsTheNewestEntries)
{
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("e%1").arg(i), 100 + i, "insert", "u");
    OperationLogDao dao;
    // All five times differ, so keeping 3 trims exactly e0 and e1.
    EXPECT_EQ(dao.softTrimTo(3), 2);
    EXPECT_EQ(ids(dao.query(0, false)), (QStringList{"e4", "e3", "e2"}));
}
