// Local notifications through a desktop notification service on a private session bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "_core/handlers/url_launcher_handler.h"
#include "host_window.h"
#include "notifications/notification_handlers.h"
#include "plugins/local_notifications_plugin.h"

namespace korvel::runner {
namespace {

// Answers Notify as a notification daemon does and records what it was asked to show.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as received: the replaced id, the texts, the action list and the urgency
    // hint.
    struct Shown {
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        int urgency;
    };
    QList<Shown> shown;
    uint nextId = 100;

public slots:
    // The parameters follow the freedesktop Notify signature, and the unnamed ones are ignored.
    uint Notify(const QString &, uint replacesId, const QString &, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int)
    {
        shown << Shown{replacesId, summary, body, actions, hints.value("urgency").toInt()};
        // A nonzero replace id is returned as it came in. Otherwise ids are handed out from 100
        // upward, which is why the tests expect 100.
        return replacesId ? replacesId : nextId++;
    }
};

// Starts a private dbus-daemon per test and exports the fake notification server on it, so the
// tests never touch the user's session bus.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "no dbus-daemon on this machine";
        // With --print-address=1 the daemon writes its bus address to standard output, and the
        // first line read is that address.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Two named connections make client and server separate peers on the bus.
        client = QDBusConnection::connectToBus(address, "korvel-client");
        server = QDBusConnection::connectToBus(address, "korvel-server");
        ASSERT_TRUE(client.isConnected());
        ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &fake,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("korvel-client");
        QDBusConnection::disconnectFromBus("korvel-server");
        daemon.kill();
        daemon.waitForFinished(3000);
    }
    // Sends ActionInvoked from the server's connection with the "default" action for the given
    // server id.
    void invokeAction(uint serverId)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << serverId << QString("default");
        server.send(signal);
    }

    QProcess daemon;
    FakeNotificationServer fake;
    // Connections start with an empty name and are replaced in SetUp.
    QDBusConnection client{QString()};
    QDBusConnection server{QString()};
};

// The first show goes through the service, and the body arrives HTML-escaped. Repeating id 7
// passes server id 100 as the id to replace, and an action on 100 turns into a tap for
// notification 7.
TEST_F(PrivateBus, ShowsThroughTheServiceReplacesBySameIdAndTurnsActionsIntoTaps)
{
    HostWindow window;
    LocalNotificationsPlugin notifications(&window, client);
    ASSERT_EQ(notifications.delivery(), platform::LocalNotificationsChannel::Delivery::DesktopService);
    notifications.initialize({{"basic_channel", "Basic Notifications", "", true, true}});
    QList<platform::LocalNotification> taps;
    notifications.onTap([&](const platform::LocalNotification &n) { taps << n; });

    ASSERT_TRUE(notifications.show({7, "basic_channel", "Cheque due", "<b>3 cheques</b>", {{"k", "v"}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 1; }, 3000));
    EXPECT_EQ(fake.shown[0].summary, "Cheque due");
    EXPECT_EQ(fake.shown[0].body, "&lt;b&gt;3 cheques&lt;/b&gt;");
    EXPECT_EQ(fake.shown[0].urgency, 2);
    EXPECT_EQ(fake.shown[0].actions.first(), "default");
    EXPECT_EQ(notifications.banner(), nullptr);

    // The same id again replaces the shown notification once the first answer has come (the
    // plugin drops its call watcher when the answer is in).
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.findChildren<QDBusPendingCallWatcher *>().isEmpty(); }, 3000));
    notifications.show({7, "basic_channel", "Cheque due", "4 cheques", {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 2; }, 3000));
    EXPECT_EQ(fake.shown[1].replaces, 100u);

    // Signals from one sender arrive in order: once ours has come, the stray one was handled.
    invokeAction(999); // not ours
    // Id 999 maps to no notification, so exactly one tap must come from the two signals.
    invokeAction(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taps.isEmpty(); }, 3000));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps[0].id, 7);
    EXPECT_EQ(taps[0].body, "4 cheques");
}

// When the service fails, the plugin falls back to its in-window banner. The window is shown so
// the banner can become visible.
TEST_F(PrivateBus, AServiceThatFailsFallsBackToTheBanner)
{
    HostWindow window;
    window.show();
    LocalNotificationsPlugin notifications(&window, client);
    notifications.initialize({{"basic_channel", "Basic Notifications", "", true, true}});
    // The service name stays registered but has no object behind it, so the Notify call returns an
    // error instead of timing out.
    server.unregisterObject("/org/freedesktop/Notifications"); // the name stays, the calls fail
    ASSERT_TRUE(notifications.show({1, "basic_channel", "Title", "Body", {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.banner() && notifications.banner()->isVisible(); }, 6000));
    EXPECT_EQ(notifications.banner()->title(), "Title");
}

// Runs the app-level path: startup with no push provider, a simple notification shown through the
// service, and its url payload opened when the notification is clicked.
TEST_F(PrivateBus, WithoutAPushProviderTheAppsNotificationsGoThroughTheServiceAndTheirTapsArrive)
{
    HostWindow window;
    LocalNotificationsPlugin notifications(&window, client);
    NotificationChannels::setPush(nullptr); // the runner registers no push provider
    NotificationChannels::setLocal(&notifications);
    // This and the lines above set shared static state, which the last lines of the test put back.
    LocalNotificationHandler::setPollInterval(1); // no navigator here: the inbox wait ends quickly
    QList<QUrl> opened;
    UrlLauncherHandler::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });

    bool started = false;
    QCoro::connect(startPushAndLocalNotifications(), qApp, [&] { started = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 3000));
    EXPECT_TRUE(LocalNotificationHandler::showSimpleNotification(
        "Two cheques fall due today", {{"url", "https://example.invalid/due"}}, "Due today", 42));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 1; }, 3000));
    EXPECT_EQ(fake.shown[0].summary, "Due today");
    EXPECT_EQ(fake.shown[0].body, "Two cheques fall due today");

    // The app's tap listener is registered on the desktop service: a click reaches it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.findChildren<QDBusPendingCallWatcher *>().isEmpty(); }, 3000));
    invokeAction(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
    EXPECT_EQ(opened.first(), QUrl("https://example.invalid/due"));

    // Restores the local channel, poll interval and opener so later tests do not see this test's
    // objects.
    NotificationChannels::setLocal(nullptr);
    LocalNotificationHandler::setPollInterval(500);
    UrlLauncherHandler::setOpener({});
}

} // namespace
} // namespace korvel::runner

#include "notifications_desktop_service_test.moc"
