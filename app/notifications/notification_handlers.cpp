/*
 * Connects push messages and local notifications to the app. Channels come from
 * NotificationChannels, which returns an override set through setPush or setLocal and otherwise
 * asks the host services; the clock and the poll interval can be replaced the same way.
 * startPushAndLocalNotifications runs the steps in the order the code needs: set up the push app
 * from the bundled JSON, start push handling, then create the local channel and listen for taps. A
 * push message that carries a notification is shown locally and stored. A tap opens any payload
 * link, waits until the navigator has left the startup pages, then opens the inbox.
 */
#include "notifications/notification_handlers.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroTimer>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "_core/handlers/url_launcher_handler.h"
#include "_core/handlers/catcher_handler.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "logger/zv_logger.h"
#include "notifications/notification_repository.h"
#include "platform/host_services.h"
#include "global/korvel_global.h"

namespace korvel {

namespace {

// The overrides live in function-local statics, so they start null and last for the whole process;
// null means the host's channel is used.
platform::PushMessagingChannel *&pushOverride()
{
    static platform::PushMessagingChannel *c = nullptr;
    return c;
}

platform::LocalNotificationsChannel *&localOverride()
{
    static platform::LocalNotificationsChannel *c = nullptr;
    return c;
}

// Empty by default, in which case nowMs uses the system clock.
std::function<qint64()> &clockFn()
{
    static std::function<qint64()> c;
    return c;
}

// The number of milliseconds openNotificationsScreen waits between attempts.
int &pollInterval()
{
    static int ms = 500;
    return ms;
}

// Each of these 14 keys goes into the options map, whether or not the JSON contains it.
const char *const kOptionKeys[] = {"apiKey",         "appId",          "messagingSenderId", "projectId",
                                   "authDomain",     "databaseURL",    "storageBucket",     "measurementId",
                                   "trackingId",     "deepLinkURLScheme", "androidClientId", "iosClientId",
                                   "iosBundleId",    "appGroupId"};

void verboseDebug(const QString &line)
{
    if (ZvLogger::verbose())
        qDebug().noquote() << line;
}

} // namespace

// ---- channels ----

platform::PushMessagingChannel *NotificationChannels::push()
{
    if (pushOverride())
        return pushOverride();
    auto *host = platform::HostServices::current();
    return host ? host->pushMessaging() : nullptr;
}

platform::LocalNotificationsChannel *NotificationChannels::local()
{
    if (localOverride())
        return localOverride();
    auto *host = platform::HostServices::current();
    // The host returns its local channel by reference, so any present host yields one; push, by
    // contrast, can be null even when a host exists.
    return host ? &host->localNotifications() : nullptr;
}

void NotificationChannels::setPush(platform::PushMessagingChannel *channel) { pushOverride() = channel; }
void NotificationChannels::setLocal(platform::LocalNotificationsChannel *channel) { localOverride() = channel; }
qint64 NotificationChannels::nowMs() { return clockFn() ? clockFn()() : QDateTime::currentMSecsSinceEpoch(); }
void NotificationChannels::setClock(std::function<qint64()> clock) { clockFn() = std::move(clock); }

// ---- push app ----

QString FirebaseServiceHandler::configAssetPath()
{
    return KitAssets::path(QStringLiteral("assets/firebase/firebaseconfig_windows.json"));
}

QMap<QString, QString> FirebaseServiceHandler::optionsFromJson(const QByteArray &json)
{
    // Invalid JSON makes the parser throw, and a valid value that is not an object is rejected
    // just below; both exceptions propagate to the caller.
    const auto doc = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size());
    if (!doc.is_object())
        throw std::runtime_error("the push configuration is not an object");
    QMap<QString, QString> options;
    for (const char *key : kOptionKeys) {
        const auto it = doc.find(key);
        // A missing key or a non-string value gives an empty string; for example, {"projectId": 5}
        // yields projectId = "".
        options.insert(QString::fromLatin1(key),
                       it != doc.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString());
    }
    return options;
}

// Does nothing if the push app already exists. Every failure, including a parse error, is caught
// and printed, so callers never see an exception and must check hasApp themselves, as start does.
void FirebaseServiceHandler::initServices()
{
    try {
        platform::PushMessagingChannel *push = NotificationChannels::push();
        if (push && push->hasApp())
            return;
        // The asset is read before the plugin is checked, so a missing asset is reported ahead of
        // a missing plugin.
        QFile f(configAssetPath());
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("the push configuration asset cannot be read");
        const QMap<QString, QString> options = optionsFromJson(f.readAll());
        if (!push)
            throw std::runtime_error("no push messaging plugin is registered");
        if (!push->initializeApp(options))
            throw std::runtime_error("the push app could not be set up");
    } catch (...) {
        qDebug().noquote() << QStringLiteral("⚠️ Firebase initialization error: ") + CatcherHandler::errorText(std::current_exception());
    }
}

// ---- push handling ----

void NotificationHandler::start()
{
    platform::PushMessagingChannel *push = NotificationChannels::push();
    // Throws when setup did not produce an app; startPushAndLocalNotifications catches this and
    // skips the rest of the push part.
    if (!push || !push->hasApp())
        throw std::runtime_error("No Firebase App '[DEFAULT]' has been created");
    const QMap<QString, QString> o = push->appOptions();
    qDebug().noquote() << QStringLiteral("🔥 Firebase app options: projectId=") + o.value(QStringLiteral("projectId")) +
                              QStringLiteral(", senderId=") + o.value(QStringLiteral("messagingSenderId")) +
                              QStringLiteral(", appId=") + o.value(QStringLiteral("appId"));
    // The token is a credential of this installation: stored, never written to a log.
    const QString token = push->token();
    if (!token.isEmpty())
        KorvelGlobal::setFirebaseToken(token);
    // The first callback stores each non-empty refreshed token; the second only prints refresh
    // errors.
    push->onTokenRefresh(
        [](const QString &fresh) {
            if (!fresh.isEmpty())
                KorvelGlobal::setFirebaseToken(fresh);
        },
        [](const QString &error) { qDebug().noquote() << QStringLiteral("⚠️ onTokenRefresh error: ") + error; });
    const auto handle = [](const platform::PushMessage &m) {
        CatcherHandler::runInBackground(pushHandling(m), QStringLiteral("push handling"));
    };
    // Sets up the local channel before handling the message; any failure is logged only in verbose
    // mode.
    push->setBackgroundHandler([](const platform::PushMessage &m) {
        verboseDebug(QStringLiteral("korvelPrime: pushHandling: Background Called"));
        try {
            // The workspace and preferences are those of this process; only the channel needs
            // setting up before the message is handled.
            LocalNotificationHandler::initialize();
            CatcherHandler::runInBackground(pushHandling(m), QStringLiteral("push handling"));
        } catch (...) {
            verboseDebug(QStringLiteral("korvelPrime: pushHandling: Background Error: ") +
                         CatcherHandler::errorText(std::current_exception()));
        }
    });
    // Foreground messages and messages that opened the app go through the same handler.
    push->onMessage(handle);
    push->onMessageOpenedApp(handle);
}

void NotificationHandler::requestPermission()
{
    // The push and local channels are asked separately, so a push failure does not stop the local
    // request, and neither failure propagates.
    if (platform::PushMessagingChannel *push = NotificationChannels::push()) {
        try {
            push->requestPermission();
        } catch (...) {
            qDebug().noquote() << QStringLiteral("⚠️ FCM requestPermission error: ") + CatcherHandler::errorText(std::current_exception());
        }
    }
    if (platform::LocalNotificationsChannel *local = NotificationChannels::local()) {
        try {
            const bool allowed = local->requestPermission();
            verboseDebug(QStringLiteral("notification permission: %1").arg(allowed ? "granted" : "refused"));
        } catch (...) {
            verboseDebug(QStringLiteral("❌ Error requesting notification permission: ") +
                         CatcherHandler::errorText(std::current_exception()));
        }
    }
}

QCoro::Task<void> NotificationHandler::pushHandling(platform::PushMessage message)
{
    verboseDebug(QStringLiteral("pushHandling: Called"));
    // Data-only messages, which have no notification part, are neither shown nor stored.
    if (!message.hasNotification)
        co_return;
    // One timestamp feeds both localNotificationId and the stored receive time.
    const qint64 received = NotificationChannels::nowMs();
    const QString title = message.title.value_or(QString());
    const QString body = message.body.value_or(QString());
    // Shown first, stored second; a notification that cannot show is still kept in the inbox.
    LocalNotificationHandler::showSimpleNotification(body, message.data, title, localNotificationId(received));
    const auto stored = NotificationRepository().insertNotification(body, received, title, message.messageId);
    if (stored.isFailure())
        ZvLogger::warning(QStringLiteral("push message not stored"), QStringLiteral("App"), stored.failure().message());
    co_return;
}

// ---- local notifications ----

void LocalNotificationHandler::initialize()
{
    platform::LocalNotificationsChannel *local = NotificationChannels::local();
    try {
        if (!local)
            throw std::runtime_error("no local notifications plugin is registered");
        platform::NotificationChannelSettings channel;
        channel.key = QString::fromLatin1(channelKey);
        channel.name = QStringLiteral("Basic Notifications");
        channel.description = QStringLiteral("Notification channel for basic alerts");
        channel.highImportance = true;
        channel.sound = true;
        // Registers a single channel under channelKey, the same key that showSimpleNotification
        // puts on every notification.
        if (!local->initialize({channel}))
            throw std::runtime_error("the channel was refused");
        verboseDebug(QStringLiteral("local notifications initialised"));
    } catch (...) {
        verboseDebug(QStringLiteral("❌ Error initializing local notifications: ") + CatcherHandler::errorText(std::current_exception()));
    }
}

// Returns true only when the channel accepted the notification; every exception is caught and
// turns into false.
bool LocalNotificationHandler::showSimpleNotification(const QString &body, const QMap<QString, QString> &payload,
                                                      const QString &title, int id)
{
    platform::LocalNotificationsChannel *local = NotificationChannels::local();
    try {
        if (!local)
            throw std::runtime_error("no local notifications plugin is registered");
        platform::LocalNotification n;
        n.id = id;
        n.channelKey = QString::fromLatin1(channelKey);
        n.title = title;
        n.body = body;
        n.payload = payload;
        if (!local->show(n))
            throw std::runtime_error("the notification was refused");
        verboseDebug(QStringLiteral("✅ Simple notification shown: ") + title);
        return true;
    } catch (...) {
        verboseDebug(QStringLiteral("❌ Error showing notification: ") + CatcherHandler::errorText(std::current_exception()));
        return false;
    }
}

void LocalNotificationHandler::setPollInterval(int ms) { pollInterval() = ms; }

bool LocalNotificationHandler::isStartupLocation(const QString &path)
{
    // Exact path matches only; while the current path is one of these, openNotificationsScreen
    // keeps waiting.
    return path == QLatin1String("/") || path == QLatin1String("/intro") || path == QLatin1String("/pinCode") ||
           path == QLatin1String("/fourDigitPin") || path == QLatin1String("/workspaceSwitching");
}

QCoro::Task<bool> LocalNotificationHandler::openNotificationsScreen()
{
    const QString inbox = QStringLiteral("/notifications");
    // Tries up to maxTries times, waiting pollInterval ms after each failed check. With the
    // default 500 ms, ten tries would give up after about 5 s.
    for (int attempt = 0; attempt < maxTries; ++attempt) {
        AppNavigator *nav = AppNavigator::root();
        // The location goes through QUrl so the query and fragment are dropped before the path is
        // compared. With no navigator the path is empty, which counts as not ready.
        const QString path = nav ? QUrl(nav->currentLocation()).path() : QString();
        if (nav && !path.isEmpty() && !isStartupLocation(path)) {
            // If the inbox is already the current page, no second copy is pushed and the result is
            // true.
            if (nav->currentName() != inbox)
                nav->pushNamed(inbox);
            // Reports whether the navigator actually ended up on the inbox after the push.
            co_return nav->currentName() == inbox;
        }
        // Each attempt awaits a fresh single-shot timer through QCoro, so the event loop keeps
        // running while it waits.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(pollInterval());
        co_await wait;
    }
    co_return false;
}

QCoro::Task<void> LocalNotificationHandler::onActionReceived(platform::LocalNotification notification)
{
    // A payload link comes from the message's sender: only a web address is opened.
    const QString link = notification.payload.value(QStringLiteral("url"));
    if (!link.isEmpty())
        UrlLauncherHandler::openWebLink(QUrl(link));
    // The inbox is opened whether or not the payload held a link.
    co_await openNotificationsScreen();
}

void LocalNotificationHandler::startActionListener()
{
    platform::LocalNotificationsChannel *local = NotificationChannels::local();
    try {
        if (!local)
            throw std::runtime_error("no local notifications plugin is registered");
        // Later taps go through this listener; the tap that launched the app, if there was one, is
        // taken once just below.
        local->onTap([](const platform::LocalNotification &n) {
            CatcherHandler::runInBackground(onActionReceived(n), QStringLiteral("notification tap"));
        });
        if (const auto initial = local->takeInitialTap())
            CatcherHandler::runInBackground(onActionReceived(*initial), QStringLiteral("notification tap"));
    } catch (...) {
        verboseDebug(QStringLiteral("❌ Error setting notification listeners: ") + CatcherHandler::errorText(std::current_exception()));
    }
}

// The local steps come after the try block, so they run even when push setup throws.
QCoro::Task<void> startPushAndLocalNotifications()
{
    // A missing push provider ends only the push part: the desktop shows local notifications and
    // reports their taps without one, so the channel and the tap listener are always set up.
    try {
        FirebaseServiceHandler::initServices();
        NotificationHandler::start();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Firebase - ") + CatcherHandler::errorText(std::current_exception());
    }
    LocalNotificationHandler::initialize();
    LocalNotificationHandler::startActionListener();
    co_return;
}

} // namespace korvel
