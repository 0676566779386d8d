#pragma once
// Push messages become desktop notifications and inbox rows. FirebaseServiceHandler sets the push
// app up from "assets/firebase/firebaseconfig_windows.json"; NotificationHandler stores the push
// token (never logging it) and handles arriving messages; LocalNotificationHandler owns the local
// notifications: the one channel, showing, taps (which open "/notifications") and permission.
// The channels come from the host the app module was started by; tests set their own.
#include <QMap>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>

#include "platform/local_notifications_channel.h"
#include "platform/push_messaging_channel.h"

namespace korvel {

// The channels the handlers use: the recorded host's unless replaced (tests, background runs).
class NotificationChannels {
public:
    static platform::PushMessagingChannel *push();
    static platform::LocalNotificationsChannel *local();
    static void setPush(platform::PushMessagingChannel *channel);
    static void setLocal(platform::LocalNotificationsChannel *channel);
    // The clock of the receive time, epoch ms; replaceable for tests.
    static qint64 nowMs();
    static void setClock(std::function<qint64()> clock);
};

class FirebaseServiceHandler {
public:
    // Sets the push app up once from the configuration asset; never throws.
    static void initServices();
    // The 14 option members of the configuration text; a missing member is the empty text.
    static QMap<QString, QString> optionsFromJson(const QByteArray &json);
    static QString configAssetPath();
};

class NotificationHandler {
public:
    // Obtains and stores the token, follows refreshes, registers the message handlers. Throws
    // when there is no push app.
    static void start();
    // Asks the push service, then the local facility, for permission; never throws.
    static void requestPermission();
    // One message: shown and stored when it has a notification part, else ignored.
    static QCoro::Task<void> pushHandling(platform::PushMessage message);
    // The local notification's id for a receive time: its last five decimal digits.
    static int localNotificationId(qint64 receivedMs) { return int(receivedMs % 100000); }
};

class LocalNotificationHandler {
public:
    static constexpr const char *channelKey = "basic_channel";
    // Declares the channel; never throws.
    static void initialize();
    // Registers the tap handler and opens the inbox when the application was launched from a
    // notification; never throws.
    static void startActionListener();
    // Shows one notification; false when it could not be shown. Never throws.
    static bool showSimpleNotification(const QString &body, const QMap<QString, QString> &payload,
                                       const QString &title, int id);
    // What a tap does: a web link in the payload ("url") opens in the browser when it is http or
    // https; then the inbox opens once the start-up screens are passed.
    static QCoro::Task<void> onActionReceived(platform::LocalNotification notification);
    // Waits for a page other than the start-up screens (up to tries × intervalMs), then pushes
    // "/notifications" unless it is already shown. True when the inbox is shown at the end.
    static QCoro::Task<bool> openNotificationsScreen();
    // The readiness check's location and the wait between tries; replaceable for tests.
    static void setPollInterval(int ms);
    static constexpr int maxTries = 60;
    static bool isStartupLocation(const QString &path);
};

// The start-up block: the push app and the push handler, whose first failure (no push provider)
// ends the push part and goes only to the debug output; then the local channel and the tap
// listener, which never depend on push.
QCoro::Task<void> startPushAndLocalNotifications();

} // namespace korvel
