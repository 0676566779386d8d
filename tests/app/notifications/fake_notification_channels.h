/*
 * These fakes let notification tests drive the app's push and local notification code by hand.
 * `FakePushChannel` keeps each handler the app registers and returns fixed subscription ids; the
 * test then calls those handlers through `deliver`, `deliverInBackground` and `refreshToken`.
 * `FakeLocalChannel` records the channel settings it was initialized with and each notification it
 * was asked to show, and `tap` calls the handler the app registered. Both grant every permission
 * request and count the requests. `pushMessage` builds messages, and marks one as carrying a
 * notification only when a title or body is given.
 */
#pragma once
// Channels that deliver in the process what a push provider and the desktop's notification service
// would: tokens and messages emitted on demand, notifications recorded, taps made by the test.
#include <QList>
#include <QMap>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/local_notifications_channel.h"
#include "platform/push_messaging_channel.h"

namespace korvel::test {

// The app must register its handlers, usually during start-up, before the test delivers messages
// or refreshes the token.
class FakePushChannel : public platform::PushMessagingChannel {
public:
    bool hasApp() const override { return _app; }
    // Initialization always succeeds and keeps the options, and `hasApp` is true from then on.
    // Until then `hasApp` is false, and `appOptions` is empty.
    bool initializeApp(const QMap<QString, QString> &options) override
    {
        _options = options;
        _app = true;
        return true;
    }
    QMap<QString, QString> appOptions() const override { return _options; }
    QString token() override { return tokenValue; }
    // Each kind of handler gets a fixed id: 1 for token refresh, 2 for messages, 3 for opened-app
    // messages. `removeHandler` ignores every id, so a handler stays set once registered.
    platform::SubscriptionId onTokenRefresh(std::function<void(const QString &)> h,
                                            std::function<void(const QString &)> e) override
    {
        _refresh = std::move(h);
        _refreshError = std::move(e);
        return 1;
    }
    platform::SubscriptionId onMessage(std::function<void(const platform::PushMessage &)> h) override
    {
        _onMessage = std::move(h);
        return 2;
    }
    platform::SubscriptionId onMessageOpenedApp(std::function<void(const platform::PushMessage &)> h) override
    {
        _onOpened = std::move(h);
        return 3;
    }
    void removeHandler(platform::SubscriptionId) override {}
    void setBackgroundHandler(std::function<void(const platform::PushMessage &)> h) override { _background = std::move(h); }
    // Permission is always granted. `permissionRequests` lets a test check how many times it was
    // asked.
    bool requestPermission() override
    {
        ++permissionRequests;
        return true;
    }
    int permissionRequests = 0;

    // What the provider would do.
    void deliver(const platform::PushMessage &m) { _onMessage(m); }
    // These call the stored handler directly on the caller's thread. Calling one before the app
    // has registered that handler invokes an empty `std::function`, which throws
    // `std::bad_function_call`.
    void deliverInBackground(const platform::PushMessage &m) { _background(m); }
    void refreshToken(const QString &t) { _refresh(t); }
    // This is true only when the message, opened-app and background handlers are all set. Token
    // refresh is not part of it.
    bool listening() const { return bool(_onMessage) && bool(_onOpened) && bool(_background); }

    // This is the token the app reads. A test can change it before start-up.
    QString tokenValue = QStringLiteral("tok-secret-123");

private:
    bool _app = false;
    QMap<QString, QString> _options;
    std::function<void(const QString &)> _refresh, _refreshError;
    std::function<void(const platform::PushMessage &)> _onMessage, _onOpened, _background;
};

// `FakeLocalChannel` records instead of showing anything. It always reports that notifications are
// allowed and delivers as an in-app banner.
class FakeLocalChannel : public platform::LocalNotificationsChannel {
public:
    bool initialize(const QList<platform::NotificationChannelSettings> &channels) override
    {
        this->channels = channels;
        return true;
    }
    // With `refuseShow` set, `show` reports failure and does not record the notification.
    bool show(const platform::LocalNotification &n) override
    {
        if (refuseShow)
            return false;
        shown << n;
        return true;
    }
    platform::SubscriptionId onTap(std::function<void(const platform::LocalNotification &)> h) override
    {
        _tap = std::move(h);
        return 1;
    }
    // Any id clears the one tap handler.
    void removeTapHandler(platform::SubscriptionId) override { _tap = {}; }
    // The launch tap preset in `initialTap` is handed out once. `std::exchange` clears it, so a
    // second call returns `std::nullopt`.
    std::optional<platform::LocalNotification> takeInitialTap() override { return std::exchange(initialTap, std::nullopt); }
    bool isAllowed() const override { return true; }
    bool requestPermission() override
    {
        ++permissionRequests;
        return true;
    }
    int permissionRequests = 0;
    Delivery delivery() const override { return Delivery::InAppBanner; }

    // `tap` calls the registered handler directly. Like `deliver`, it throws
    // `std::bad_function_call` if no handler is set.
    void tap(const platform::LocalNotification &n) { _tap(n); }
    bool hasTapHandler() const { return bool(_tap); }

    QList<platform::NotificationChannelSettings> channels;
    QList<platform::LocalNotification> shown;
    std::optional<platform::LocalNotification> initialTap;
    bool refuseShow = false;

private:
    std::function<void(const platform::LocalNotification &)> _tap;
};

// `hasNotification` is set only when a title or body is present. For example, `pushMessage("d",
// std::nullopt, std::nullopt, {{"kind", "silent"}})` gives a data-only message with
// `hasNotification` false. A missing body stays `std::nullopt` here rather than becoming empty
// text.
inline platform::PushMessage pushMessage(const QString &id, std::optional<QString> title, std::optional<QString> body,
                                         QMap<QString, QString> data = {})
{
    platform::PushMessage m;
    m.messageId = id;
    m.hasNotification = title.has_value() || body.has_value();
    m.title = std::move(title);
    m.body = std::move(body);
    m.data = std::move(data);
    return m;
}

} // namespace korvel::test
