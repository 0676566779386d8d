/*
 * Shows app notifications through the freedesktop Notifications service on the session bus, or,
 * when that service is unavailable, as a banner over the main window. delivery() makes that choice
 * once and caches it. show records each notification by id in _shown, which tap, the error
 * fallback and takeInitialTap all read. Desktop ids are mapped both ways, so a clicked default
 * action or a close signal leads back to the app's id. Taps from either path go through tap, which
 * calls every handler, or queues the notification when no handler is registered yet.
 */
#include "local_notifications_plugin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "runner_trace.h"

namespace korvel::runner {

namespace {
const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";
const QString kInterface = "org.freedesktop.Notifications";

bool desktopServiceAvailable(const QDBusConnection &bus)
{
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService);
}
} // namespace

NotificationBanner::NotificationBanner(QWidget *window)
    : QFrame(window), _title(new QLabel(this)), _body(new QLabel(this)), _hideTimer(new QTimer(this))
{
    // As a child of the main window, the banner stays inside it, and filtering the window's events
    // lets it follow resizes.
    setObjectName("korvelNotificationBanner");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _body->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_title);
    layout->addWidget(_body);
    _hideTimer->setSingleShot(true);
    connect(_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

QString NotificationBanner::title() const
{
    return _title->text();
}

QString NotificationBanner::body() const
{
    return _body->text();
}

void NotificationBanner::present(const platform::LocalNotification &notification)
{
    _id = notification.id;
    // Texts come from outside (push messages): never interpret them as rich text.
    _title->setTextFormat(Qt::PlainText);
    _body->setTextFormat(Qt::PlainText);
    _title->setText(notification.title);
    _body->setText(notification.body);
    place();
    show();
    raise();
    // Each present restarts the timer, so a newer notification gets the full kShowMs.
    _hideTimer->start(kShowMs);
}

void NotificationBanner::place()
{
    QWidget *window = parentWidget();
    const int margin = 16;
    // The width is at most 360 and shrinks to the window width less 16 on each side. A 300-wide
    // window gives 268 at x 16; a 1000-wide left-to-right window gives 360 at x 624.
    const int width = std::min(360, std::max(0, window->width() - 2 * margin));
    setFixedWidth(width);
    adjustSize();
    // At the top, on the side where reading starts.
    const int x = window->isRightToLeft() ? margin : window->width() - width - margin;
    move(x, margin);
}

void NotificationBanner::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release hides the banner and reports its id.
    if (event->button() == Qt::LeftButton) {
        hide();
        emit tapped(_id);
    }
}

bool NotificationBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return false;
}

LocalNotificationsPlugin::LocalNotificationsPlugin(QWidget *window, bool useDesktopService, QObject *parent)
    : QObject(parent), _window(window), _useDesktopService(useDesktopService)
{
}

LocalNotificationsPlugin::LocalNotificationsPlugin(QWidget *window, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), _window(window), _bus(bus)
{
}

platform::LocalNotificationsChannel::Delivery LocalNotificationsPlugin::delivery() const
{
    if (_delivery)
        return *_delivery;
    // The bus is picked on first use and the delivery result is cached, so later changes in the
    // service's presence are not seen.
    if (!_bus)
        _bus = _useDesktopService ? QDBusConnection::sessionBus() : QDBusConnection(QString());
    _delivery = desktopServiceAvailable(*_bus) ? Delivery::DesktopService : Delivery::InAppBanner;
    if (*_delivery == Delivery::DesktopService) {
        // The two signals are connected only on the call that first picks the desktop service.
        auto *self = const_cast<LocalNotificationsPlugin *>(this);
        _bus->connect(kService, kPath, kInterface, "ActionInvoked", self, SLOT(onActionInvoked(uint, QString)));
        _bus->connect(kService, kPath, kInterface, "NotificationClosed", self,
                      SLOT(onNotificationClosed(uint, uint)));
    }
    trace(QString("notifications through %1")
              .arg(*_delivery == Delivery::DesktopService ? "the desktop service" : "the in-app banner"));
    return *_delivery;
}

bool LocalNotificationsPlugin::initialize(const QList<platform::NotificationChannelSettings> &channels)
{
    for (const auto &channel : channels) {
        // An empty key ends the loop with false; the channels listed before it stay registered.
        if (channel.key.isEmpty())
            return false;
        _channels.insert(channel.key, channel);
    }
    return true;
}

bool LocalNotificationsPlugin::show(const platform::LocalNotification &notification)
{
    if (!_channels.contains(notification.channelKey))
        return false;
    // The notification is recorded before delivery so that the error fallback and later taps can
    // find it; showing the same id again replaces the record.
    _shown.insert(notification.id, notification);
    if (delivery() == Delivery::DesktopService) {
        showOnDesktop(notification);
        return true;
    }
    if (!_window)
        return false;
    showBanner(notification);
    return true;
}

void LocalNotificationsPlugin::showBanner(const platform::LocalNotification &notification)
{
    if (!_window)
        return;
    if (!_banner) {
        _banner = new NotificationBanner(_window);
        connect(_banner, &NotificationBanner::tapped, this, &LocalNotificationsPlugin::tap);
    }
    _banner->present(notification);
}

void LocalNotificationsPlugin::showOnDesktop(const platform::LocalNotification &notification)
{
    const auto &channel = _channels[notification.channelKey];
    QVariantMap hints;
    // In the Notifications specification, urgency 2 is critical and 1 is normal.
    hints.insert("urgency", QVariant::fromValue<uchar>(channel.highImportance ? 2 : 1));
    if (!channel.sound)
        hints.insert("suppress-sound", true);
    // The arguments follow Notify's order: app name; replaces id (this notification's earlier
    // server id, or 0 for a new one); icon; summary; body; actions as key/label pairs, with
    // "default" for a click; hints; and -1 to leave the timeout to the server.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // The body may hold markup on some desktops: the text is shown as it is.
    call << QString("Korvel") << _serverIdOf.value(notification.id, 0u) << QString()
         << notification.title << notification.body.toHtmlEscaped()
         << QStringList{"default", notification.title} << hints << int(-1);
    // Never block the event loop on the desktop service; its answer maps the ids.
    auto *watcher = new QDBusPendingCallWatcher(_bus->asyncCall(call, 5000), this);
    const int id = notification.id;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        // On error the notification falls back to the banner, if its record still exists.
        if (reply.isError()) {
            trace("desktop notification failed: " + reply.error().message());
            if (_shown.contains(id))
                showBanner(_shown.value(id));
            return;
        }
        // A replaced notification may get a new server id, so the old reverse entry is dropped
        // before the new pair is stored.
        _byServerId.remove(_serverIdOf.value(id));
        _byServerId.insert(reply.value(), id);
        _serverIdOf.insert(id, reply.value());
    });
}

void LocalNotificationsPlugin::onActionInvoked(uint serverId, const QString &actionKey)
{
    // Only the default action counts as a tap, and server ids this plugin did not record are
    // ignored.
    if (actionKey == "default" && _byServerId.contains(serverId))
        tap(_byServerId.value(serverId));
}

void LocalNotificationsPlugin::onNotificationClosed(uint serverId, uint)
{
    // take gives 0 for an unknown server id. The forward entry is removed only when it still
    // points at this server id, so a newer replacement survives.
    const int id = _byServerId.take(serverId);
    if (_serverIdOf.value(id) == serverId)
        _serverIdOf.remove(id);
}

void LocalNotificationsPlugin::tap(int notificationId)
{
    if (!_shown.contains(notificationId))
        return;
    const auto notification = _shown.value(notificationId);
    trace(QString("notification tapped: %1").arg(notificationId));
    if (_tapHandlers.isEmpty()) {
        // Kept for the app's start-up, which asks for the tap that opened it.
        _pendingTaps.append(notification);
        return;
    }
    // The handlers run on a copy, so one of them may remove itself during the loop.
    const auto handlers = _tapHandlers;
    for (const auto &handler : handlers)
        handler(notification);
}

platform::SubscriptionId LocalNotificationsPlugin::onTap(
    std::function<void(const platform::LocalNotification &)> handler)
{
    const auto id = _nextId++;
    _tapHandlers.insert(id, std::move(handler));
    return id;
}

void LocalNotificationsPlugin::removeTapHandler(platform::SubscriptionId id)
{
    _tapHandlers.remove(id);
}

std::optional<platform::LocalNotification> LocalNotificationsPlugin::takeInitialTap()
{
    if (_pendingTaps.isEmpty())
        return std::nullopt;
    // Queued taps come out oldest first, one per call.
    return _pendingTaps.takeFirst();
}

} // namespace korvel::runner
