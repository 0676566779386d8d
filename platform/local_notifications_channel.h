#pragma once
// Local notifications. Shown through the desktop's notification service when the session has one,
// otherwise as a banner inside the main window; a click on either counts as a tap.
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "platform/channel_subscription.h"

namespace korvel::platform {

struct NotificationChannelSettings {
    QString key;         // e.g. "basic_channel"
    QString name;
    QString description;
    bool highImportance = true;
    bool sound = true;
};

struct LocalNotification {
    int id = 0;
    QString channelKey;
    QString title;
    QString body;
    QMap<QString, QString> payload;
};

class LocalNotificationsChannel {
public:
    enum class Delivery { DesktopService, InAppBanner };

    virtual ~LocalNotificationsChannel() = default;

    // Declares the channels a notification may name. False when a channel is malformed (empty
    // key); earlier channels stay.
    virtual bool initialize(const QList<NotificationChannelSettings> &channels) = 0;

    // Shows one notification; a later one with the same id replaces it. False when its channel
    // was not declared or nothing could show it.
    virtual bool show(const LocalNotification &notification) = 0;

    // Taps on notifications of this process.
    virtual SubscriptionId onTap(std::function<void(const LocalNotification &)> handler) = 0;
    virtual void removeTapHandler(SubscriptionId id) = 0;

    // The tap that happened before any tap handler was registered, removed from the pending taps.
    virtual std::optional<LocalNotification> takeInitialTap() = 0;

    // Desktop notifications need no grant on this platform: allowed once initialised.
    virtual bool isAllowed() const = 0;
    virtual bool requestPermission() = 0;

    virtual Delivery delivery() const = 0;
};

} // namespace korvel::platform
