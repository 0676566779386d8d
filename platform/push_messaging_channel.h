#pragma once
// Push messaging: the push app set up from its options, this installation's token, and the
// messages the push service delivers (while the application runs, when the user opened the
// application through one, and in the background). A runner without a push provider registers
// no channel; the application then runs without push messages.
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "platform/channel_subscription.h"

namespace korvel::platform {

struct PushMessage {
    QString messageId;
    // The notification part; a data-only message has none.
    std::optional<QString> title;
    std::optional<QString> body;
    bool hasNotification = false;
    QMap<QString, QString> data; // every value in its text form
};

class PushMessagingChannel {
public:
    virtual ~PushMessagingChannel() = default;

    // The push app: whether one exists, setting it up from its options (false on failure), and
    // the options it was set up with.
    virtual bool hasApp() const = 0;
    virtual bool initializeApp(const QMap<QString, QString> &options) = 0;
    virtual QMap<QString, QString> appOptions() const = 0;

    // This installation's token; throws std::runtime_error when the service cannot give one.
    virtual QString token() = 0;
    // Refreshed tokens, and errors of the refresh stream.
    virtual SubscriptionId onTokenRefresh(std::function<void(const QString &token)> handler,
                                          std::function<void(const QString &error)> onError) = 0;
    // Messages arriving while the application runs, and messages through which the user opened it.
    virtual SubscriptionId onMessage(std::function<void(const PushMessage &)> handler) = 0;
    virtual SubscriptionId onMessageOpenedApp(std::function<void(const PushMessage &)> handler) = 0;
    virtual void removeHandler(SubscriptionId id) = 0;
    // The handler the service runs for a message while the application is not in the foreground.
    virtual void setBackgroundHandler(std::function<void(const PushMessage &)> handler) = 0;

    // Asks the user's permission to notify; false when refused. Throws on failure.
    virtual bool requestPermission() = 0;
};

} // namespace korvel::platform
