// Push messages delivered through an in-process channel become a desktop notification and an inbox
// row; the token is stored and never logged; a tap opens "/notifications" once the start-up
// screens are passed; without a push provider local notifications still start. The
// inbox lists, deletes one and clears, each after a confirmation.
#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/handlers/url_launcher_handler.h"
#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "core/database/database_fixture.h"
#include "generated/l10n.h"
#include "intro/intro_controller.h"
#include "intro/intro_screen.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "app/notifications/fake_notification_channels.h"
#include "notifications/notification_handlers.h"
#include "notifications/notification_repository.h"
#include "notifications/notifications_controller.h"
#include "notifications/notifications_screen.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "support/timer_waits.h"
#include "support/visible_text.h"

// Waits for a condition (5 s at most) and fails the test when it does not come.
#define WAIT_UNTIL(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond

using namespace korvel;
using test::pushMessage;

namespace {

// The fixture installs the two fake channels, a clock that returns `now`, a 10 ms poll interval
// and a URL opener that records each URL instead of opening it. `TearDown` undoes each of these
// before the database fixture's own teardown.
class PushTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        ZvLogger::initLogger();
        // The stored token is cleared so each test starts with none, and the token tests see only
        // what start-up wrote.
        Korveltems().setFirebaseToken(QString());
        NotificationChannels::setPush(&push);
        NotificationChannels::setLocal(&local);
        // The clock reads `now` on every call, so a test that changes `now` changes the receive
        // time of later messages.
        NotificationChannels::setClock([this] { return now; });
        // The poll interval is 10 during tests and goes back to 500 in `TearDown`.
        LocalNotificationHandler::setPollInterval(10);
        // The opener records the URL and reports success. This lets the link tests count what was
        // opened without launching anything.
        UrlLauncherHandler::setOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
    }
    void TearDown() override
    {
        NotificationChannels::setPush(nullptr);
        NotificationChannels::setLocal(nullptr);
        NotificationChannels::setClock({});
        LocalNotificationHandler::setPollInterval(500);
        UrlLauncherHandler::setOpener({});
        // This drops any navigator a `TapTest` set as root, so no later test reaches a deleted
        // one.
        AppNavigator::setRoot(nullptr);
        DatabaseTest::TearDown();
    }
    // `startBlock` starts push and local notifications, then runs the event loop for up to 5
    // seconds until the coroutine finishes. A timeout fails only through the `ASSERT`, which
    // returns from this helper and not from the test.
    void startBlock()
    {
        bool done = false;
        QCoro::connect(startPushAndLocalNotifications(), qApp, [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    }
    // `deliver` counts the rows, hands the message to the push fake and waits up to 1 second for
    // the count to change. The result of the wait is ignored, so a message that adds no row costs
    // the full second but does not fail here.
    void deliver(const platform::PushMessage &m)
    {
        const int before = int(NotificationRepository().getAllNotifications().value().size());
        push.deliver(m);
        QTest::qWaitFor([&] { return int(NotificationRepository().getAllNotifications().value().size()) != before; }, 1000);
    }

    test::FakePushChannel push;
    test::FakeLocalChannel local;
    // The last five digits of this time are 12345, the id the first test expects.
    qint64 now = 1'700'000'012'345;
    QList<QUrl> opened;
};

TEST_F(PushTest, AMessageShowsANotificationAndLandsInTheInbox)
{
    startBlock();
    ASSERT_TRUE(push.listening());
    ASSERT_EQ(local.channels.size(), 1);
    EXPECT_EQ(local.channels[0].key, "basic_channel");
    EXPECT_EQ(local.channels[0].name, "Basic Notifications");
    EXPECT_EQ(local.channels[0].description, "Notification channel for basic alerts");
    EXPECT_TRUE(local.hasTapHandler());

    deliver(pushMessage("m1", QString("Cheques due"), QString("Three cheques fall due tomorrow"), {{"group", "7"}}));
    ASSERT_EQ(local.shown.size(), 1);
    const platform::LocalNotification &n = local.shown[0];
    // The id is the receive time modulo 100000. Here 1'700'000'012'345 gives 12345.
    EXPECT_EQ(n.id, 12345) << "the receive time's last five digits";
    EXPECT_EQ(n.channelKey, "basic_channel");
    EXPECT_EQ(n.title, "Cheques due");
    EXPECT_EQ(n.body, "Three cheques fall due tomorrow");
    EXPECT_EQ(n.payload.value("group"), "7");
    const auto rows = NotificationRepository().getAllNotifications().value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "Cheques due");
    // The inbox row keeps the full millisecond time, both as its id and as its time, not the
    // five-digit notification id.
    EXPECT_EQ(rows[0].notifId, now);
    EXPECT_EQ(rows[0].scheduledAt, now);

    // A message the service hands over while the window is in the background is handled alike.
    now += 1;
    // `now` was just advanced by one millisecond, so this background message gets its own receive
    // time. It must still end as a shown notification and a second row.
    push.deliverInBackground(pushMessage("m2", QString("Backup done"), QString("b")));
    WAIT_UNTIL(NotificationRepository().getAllNotifications().value().size() == 2u);
    EXPECT_EQ(local.shown.size(), 2);
}

TEST_F(PushTest, NotificationIdsAreTheLastFiveDigitsOfTheReceiveTime)
{
    const struct {
        qint64 ms;
        int id;
    } cases[] = {{1'700'000'012'345, 12345}, {1'700'000'100'007, 7}, {1'700'000'099'999, 99999}, {100'000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(NotificationHandler::localNotificationId(c.ms), c.id) << c.ms;
    // Two messages in one millisecond: one id, two rows.
    startBlock();
    // Both messages arrive at the same `now`, so they share a notification id. They still make two
    // rows, so rows are not keyed by that id.
    deliver(pushMessage("a", QString("A"), QString("x")));
    deliver(pushMessage("b", QString("B"), QString("y")));
    ASSERT_EQ(local.shown.size(), 2);
    EXPECT_EQ(local.shown[0].id, local.shown[1].id);
    EXPECT_EQ(NotificationRepository().getAllNotifications().value().size(), 2u);
}

TEST_F(PushTest, DataOnlyMessagesAreIgnoredAndRedeliveriesStoreOneRow)
{
    startBlock();
    // The push fake is called directly here because `deliver` would wait a full second for a row
    // that never comes.
    push.deliver(pushMessage("d", std::nullopt, std::nullopt, {{"kind", "silent"}}));
    QApplication::processEvents();
    EXPECT_TRUE(local.shown.isEmpty());
    EXPECT_TRUE(NotificationRepository().getAllNotifications().value().empty());

    // The same message id arrives twice. Only one row may result.
    deliver(pushMessage("same", QString("T"), std::nullopt));
    push.deliver(pushMessage("same", QString("T"), std::nullopt));
    QApplication::processEvents();
    const auto rows = NotificationRepository().getAllNotifications().value();
    ASSERT_EQ(rows.size(), 1u);
    // A body passed as `std::nullopt` is stored as empty text.
    EXPECT_EQ(rows[0].body, "") << "an absent body is the empty text";
    // A notification that cannot be shown is still kept.
    local.refuseShow = true;
    // With `show` refusing, the message must still reach the inbox.
    deliver(pushMessage("kept", QString("K"), QString("b")));
    EXPECT_EQ(NotificationRepository().getAllNotifications().value().size(), 2u);
}

TEST_F(PushTest, TheTokenIsStoredFollowsRefreshesAndIsNeverLogged)
{
    startBlock();
    // Start-up stores the fake's token. A refresh replaces it, and an empty refresh leaves the
    // last one in place.
    EXPECT_EQ(Korveltems().firebaseToken(), "tok-secret-123");
    push.refreshToken("tok-secret-456");
    EXPECT_EQ(Korveltems().firebaseToken(), "tok-secret-456");
    push.refreshToken(QString());
    EXPECT_EQ(Korveltems().firebaseToken(), "tok-secret-456") << "an empty refresh keeps the stored token";
    // Every file under the log folder, including subfolders, is read back. None may contain the
    // token's common prefix.
    QDirIterator it(ZvLogger::logFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("tok-secret")) << f.fileName().toStdString();
    }
}

TEST_F(PushTest, WithoutAPushProviderLocalNotificationsStillStart)
{
    // This replaces the push fake installed by `SetUp`, so start-up runs with no push channel at
    // all.
    NotificationChannels::setPush(nullptr); // no host, no provider
    startBlock();
    ASSERT_EQ(local.channels.size(), 1) << "the local channel does not depend on push";
    EXPECT_EQ(local.channels[0].key, "basic_channel");
    EXPECT_TRUE(local.hasTapHandler());
    EXPECT_TRUE(Korveltems().firebaseToken().isEmpty());
}

// `TapTest` runs a real navigator over a stacked widget inside a shown window and sets it as root.
// The four-digit-pin route gets a blank page only if it is missing, because the route table is
// shared by every test.
class TapTest : public PushTest {
protected:
    void SetUp() override
    {
        PushTest::SetUp();
        RouteTable &t = RouteTable::router();
        for (const QString &r : {RouteNames::fourDigitPin})
            if (!t.contains(r))
                t.addRoute(r, {}, [](const RouteState &) { return new QWidget(); });
        window.resize(1200, 800);
        stack = new QStackedWidget(&window);
        stack->resize(window.size());
        nav = new AppNavigator(stack, t, &window);
        AppNavigator::setRoot(nav);
        window.show();
    }
    // The root is cleared before the navigator is deleted, and the navigator is deleted before the
    // stack it drives. Pending events are run before the push fixture's teardown.
    void TearDown() override
    {
        AppNavigator::setRoot(nullptr);
        delete nav;
        delete stack;
        QApplication::processEvents();
        PushTest::TearDown();
    }
    QWidget window;
    QStackedWidget *stack = nullptr;
    AppNavigator *nav = nullptr;
};

TEST_F(TapTest, ATapOpensTheInboxOnceTheLockScreenIsPassed)
{
    startBlock();
    nav->goNamed(RouteNames::fourDigitPin);
    local.tap({1, "basic_channel", "t", "b", {}});
    // Queued work is flushed, so a navigation the tap had scheduled would already show. The lock
    // route must still be current.
    ASSERT_TRUE(test::flushQueued());
    EXPECT_EQ(nav->currentName(), RouteNames::fourDigitPin) << "not over the lock screen";
    nav->goNamed(RouteNames::home);
    // Leaving the lock screen lets the held tap go through, and the inbox opens.
    WAIT_UNTIL((nav->currentName()) == (QStringLiteral("/notifications")));
    const int depth = nav->depth();
    // A tap while the inbox shows pushes nothing.
    local.tap({2, "basic_channel", "t", "b", {}});
    // Waiting 50 ms spans several 10 ms polls. The stack depth must stay the same because the
    // inbox is already showing.
    ASSERT_TRUE(test::waitPastDelay(50));
    EXPECT_EQ(nav->depth(), depth);
}

TEST_F(TapTest, ALaunchTapOpensTheInboxAndPayloadLinksOpenOnlyWhenWeb)
{
    nav->goNamed(RouteNames::home);
    // The launch tap is set before start-up, so start-up finds it through `takeInitialTap`. Its
    // web link must be opened, and the inbox shown.
    local.initialTap = platform::LocalNotification{1, "basic_channel", "t", "b", {{"url", "https://example.org/news"}}};
    startBlock();
    WAIT_UNTIL((nav->currentName()) == (QStringLiteral("/notifications")));
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.org/news")}));
    // Each non-web link goes straight to the action handler. The test waits for that call to
    // finish before trying the next one, and the opened list must still hold only the first link.
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "korvel://open", "smb://host/share"}) {
        bool done = false;
        QCoro::connect(LocalNotificationHandler::onActionReceived({3, "basic_channel", "t", "b", {{"url", bad}}}), qApp,
                       [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    }
    EXPECT_EQ(opened.size(), 1) << "no local file, script or other scheme is opened";
}

// ---- inbox screen ----

class InboxTest : public PushTest {
protected:
    // `show` returns the host, which owns the screen. The screen is given the controller's
    // address, so every test declares the controller before the host and the host is destroyed
    // first.
    std::unique_ptr<QWidget> show(NotificationsController &c)
    {
        auto host = std::make_unique<QWidget>();
        host->resize(900, 700);
        auto *screen = new NotificationsScreen(&c, host.get());
        screen->resize(host->size());
        host->show();
        QApplication::processEvents();
        return host;
    }
    NotificationsScreen *screenOf(QWidget *host) { return host->findChild<NotificationsScreen *>(); }
    // The confirm dialog of the most recently opened modal route is accepted. Both `ASSERT`s
    // return only from this helper.
    void confirmTopDialog(QWidget *host)
    {
        const auto routes = ModalRoute::openRoutes(host);
        ASSERT_FALSE(routes.isEmpty());
        auto *dialog = routes.last()->findChild<NotificationConfirmDialog *>();
        ASSERT_TRUE(dialog);
        dialog->buttons()->submitButton()->click();
        QApplication::processEvents();
    }
};

TEST_F(InboxTest, ListsRowsWithTheirTimeAndDeletesAfterConfirming)
{
    // English locale and strings are loaded so the texts can be compared word for word.
    KorvelGlobal::instance()->setAppLocale("en");
    S::load("en");
    // Five past nine in the morning, local time.
    const qint64 nineOhFive = QDateTime(QDate(2024, 7, 28), QTime(9, 5)).toMSecsSinceEpoch();
    NotificationRepository repo;
    repo.insertNotification("", nineOhFive, "Only a title", "1");
    repo.insertNotification("With a body", nineOhFive + 60'000, "Second", "2");
    NotificationsController c;
    auto host = show(c);
    NotificationsScreen *screen = screenOf(host.get());
    ASSERT_EQ(screen->rows().size(), 2);
    // `rows()[0]` is the first row inserted, the earlier one, whose body is empty.
    EXPECT_EQ(screen->rows()[0]->findChild<AppText *>("notificationTime")->text(), "09:05");
    EXPECT_FALSE(screen->rows()[0]->findChild<AppText *>("notificationBody")) << "an empty body shows the title alone";
    EXPECT_TRUE(screen->rows()[1]->findChild<AppText *>("notificationBody"));
    // The day heading must appear in its English form.
    EXPECT_TRUE(test::shownTexts(host.get()).contains("Sunday 2024/7/28"));
    ASSERT_TRUE(screen->deleteAllButton());

    screen->rows()[0]->findChild<QAbstractButton *>("deleteNotification")->click();
    QApplication::processEvents();
    const QStringList dialogTexts = test::shownTexts(ModalRoute::openRoutes(host.get()).last());
    EXPECT_TRUE(dialogTexts.contains("Are you sure you want to delete \"Only a title\"?")) << dialogTexts.join("|").toStdString();
    confirmTopDialog(host.get());
    ASSERT_EQ(screen->rows().size(), 1);
    // A fresh controller reads from the repository, which shows the deletion was stored and not
    // only taken off the screen.
    EXPECT_EQ(NotificationsController().notifications().size(), 1u) << "stays deleted when the inbox opens again";

    screen->deleteAllButton()->click();
    QApplication::processEvents();
    confirmTopDialog(host.get());
    EXPECT_TRUE(screen->rows().isEmpty());
    // Once the inbox is empty, `deleteAllButton` returns null, and the empty-list widget takes the
    // rows' place.
    EXPECT_FALSE(screen->deleteAllButton()) << "no Delete all on an empty inbox";
    EXPECT_TRUE(host->findChild<ListEmptyWidget *>("notificationsEmpty"));
    EXPECT_TRUE(NotificationsController().notifications().empty());
}

TEST_F(InboxTest, CancelKeepsTheRowAndAFailedReadOffersRetry)
{
    NotificationRepository().insertNotification("b", 1, "t", "1");
    NotificationsController c;
    auto host = show(c);
    screenOf(host.get())->rows()[0]->findChild<QAbstractButton *>("deleteNotification")->click();
    QApplication::processEvents();
    auto *dialog = ModalRoute::openRoutes(host.get()).last()->findChild<NotificationConfirmDialog *>();
    dialog->buttons()->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(screenOf(host.get())->rows().size(), 1);
    EXPECT_EQ(NotificationsController().notifications().size(), 1u);

    // With the database unpublished, a new controller's read fails. Its screen must then offer a
    // retry. The database is published again so the database fixture's teardown finds it.
    AppDatabase::unpublish();
    NotificationsController failing;
    auto other = show(failing);
    EXPECT_TRUE(failing.fetchStatus().isFailure());
    EXPECT_TRUE(other->findChild<RetryWidget *>());
    AppDatabase::publish(db, folder);
}

} // namespace

namespace {

// The introduction screen is built in an inner scope, so it is gone before `TearDown` removes the
// fake channels. Showing it asks both channels once, and hiding and showing it again asks neither
// a second time.
TEST_F(PushTest, TheIntroductionAsksForPermissionToNotifyOnceItIsShown)
{
    {
        IntroScreen screen;
        EXPECT_EQ(local.permissionRequests, 0) << "nothing is asked before the page shows";
        screen.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return local.permissionRequests == 1; }, 2000));
        EXPECT_EQ(push.permissionRequests, 1);
        screen.hide();
        screen.show();
        QApplication::processEvents();
        EXPECT_EQ(local.permissionRequests, 1) << "once per introduction";
    }
}

} // namespace
