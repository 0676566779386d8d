// The operation-log viewer over a mounted workspace database: day groups, filter chips and the
// confirmed clear.
#include <QTest>
#include <gtest/gtest.h>

#include "_zv_shared/widgets/app_text.h"
#include "database/app_database.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "core/database/database_fixture.h"
#include "database/table/table_ops.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/operation_logs/operation_logs_screen.h"

using namespace korvel;

namespace {

// Fixture over the database test base, which supplies db and the count helper; every test here
// starts in English so tile titles, day headers and the count text compare against English
// strings.
class OperationLogsScreenTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Both the string table and the app locale are set to English, since "Today", "3 items"
        // and the tile titles below are English texts.
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
    }
    // Inserts one operation-log row into the fixture database through the table's own insert
    // statement, with a fixed affected table and user; success defaults to true.
    void add(const QString &uuid, qint64 createdAt, const QString &op, bool success = true)
    {
        auto e = OperationLogEntityCompanion::insert(uuid);
        e.createdAt = createdAt;
        e.operation = op;
        e.tableAffected = QStringLiteral("InvoiceGroups");
        e.userId = QStringLiteral("u1");
        e.userName = QStringLiteral("Sara");
        e.isSuccess = success;
        // A successful row carries no error, a failed one carries an error text.
        e.error = success ? std::nullopt : std::optional<QString>(QStringLiteral("disk full"));
        const SqlStatement st = TableOps<OperationLogEntityTable>::insertStatement(e);
        db->insert(st.sql, st.args);
    }
};

TEST_F(OperationLogsScreenTest, GroupsByDayFiltersWithChipsAndClearsAfterConfirmation)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Two days before now, so this row falls in a day group of its own while b and c share
    // today's; the test expects two day headers.
    add("a", now - 2 * 86'400'000LL, "insert");
    // The only failed row, one second before now, and the one the failures-only filter keeps.
    add("b", now - 1000, "update", false);
    add("c", now, "delete");
    QWidget window;
    window.resize(1100, 800);
    auto *screen = new OperationLogsScreen(&window);
    screen->resize(window.size());
    window.show();
    // The screen fills its list asynchronously, so the test waits for all three tiles before
    // comparing anything.
    QTRY_COMPARE(screen->tileTitles().size(), 3);
    // Newest first: c (delete), b (update), a (insert), each titled from its operation and the
    // affected table.
    EXPECT_EQ(screen->tileTitles(),
              QStringList({"Delete invoice group", "Edit invoice group", "Add invoice group"}));
    EXPECT_EQ(screen->dayHeaders().first(), QStringLiteral("Today"));
    EXPECT_EQ(screen->dayHeaders().size(), 2);
    EXPECT_EQ(screen->countText(), QStringLiteral("3 items"));

    QCoreApplication::processEvents();
    // The toggle returns a task; connecting it to the screen with an empty callback starts it
    // without waiting here, hence the QTRY below.
    QCoro::connect(screen->controller()->toggleOnlyFailures(), screen, [] {});
    QTRY_COMPARE(screen->tileTitles(), QStringList({"Edit invoice group"}));
    EXPECT_EQ(screen->chipTexts(), QStringList({"Failures only"}));
    // One active filter shows as a badge of "1" on the filter button.
    EXPECT_EQ(screen->filterButton()->badgeText(), QStringLiteral("1"));

    // Only opens the confirmation; the count just after proves no row is touched until the confirm
    // button is clicked.
    screen->_confirmClear();
    ModalRoute *dialog = ModalRoute::openRoutes(&window).value(0);
    ASSERT_NE(dialog, nullptr);
    // Rows are counted by is_deleted, so the clear is seen as rows marked deleted rather than rows
    // removed.
    EXPECT_EQ(count("OperationLogs", "\"is_deleted\" = 0"), 3) << "nothing goes before the confirmation";
    auto *confirm = dialog->findChild<QAbstractButton *>(QStringLiteral("confirmClear"));
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    // After the click every row is marked deleted, and the list empties once it reloads.
    QTRY_COMPARE(count("OperationLogs", "\"is_deleted\" = 0"), qint64(0));
    QTRY_VERIFY(screen->tileTitles().isEmpty());
}

// A filter set during one visit must not reach the next: each screen makes its own controller and
// destroys it with itself.
TEST_F(OperationLogsScreenTest, EachVisitHasAControllerOfItsOwnThatEndsWithThePage)
{
    add("a", QDateTime::currentMSecsSinceEpoch(), "insert");
    // QPointer turns null when the controller is destroyed, which is how the test sees it go with
    // its page.
    QPointer<OperationLogsController> first;
    {
        OperationLogsScreen screen;
        first = screen.controller();
        ASSERT_TRUE(first);
        QCoro::connect(first->toggleOnlyFailures(), &screen, [] {});
        // Waits for the toggle to take effect before the screen leaves scope.
        QTRY_VERIFY(first->filter().onlyFailures);
    }
    EXPECT_FALSE(first) << "the controller went with its page";
    OperationLogsScreen again;
    ASSERT_TRUE(again.controller());
    EXPECT_TRUE(again.controller()->filter().isEmpty()) << "the next visit starts afresh";
}

TEST_F(OperationLogsScreenTest, WithoutAWorkspaceThePageShowsTheDatabasesMessage)
{
    // With no published database the screen is built without a controller and shows a message
    // instead.
    AppDatabase::unpublish();
    OperationLogsScreen screen;
    EXPECT_EQ(screen.controller(), nullptr);
    QStringList texts;
    for (AppText *t : screen.findChildren<AppText *>())
        texts << t->text();
    // Exactly one text carries that phrase; on failure every shown text is printed, joined by "|".
    EXPECT_TRUE(texts.filter(QStringLiteral("before a workspace was mounted")).size() == 1) << texts.join(u'|').toStdString();
    // Publishes the fixture's database and folder again, so the fixture finds it mounted as it
    // left it.
    AppDatabase::publish(db, folder);
}

} // namespace
