#pragma once
// Local notifications through the desktop's notification service (org.freedesktop.Notifications
// on the session bus); where the session has none, a banner at the top of the main window.
#include <QDBusConnection>
#include <QFrame>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

#include "platform/local_notifications_channel.h"

class QLabel;

namespace korvel::runner {

// The in-window form of a notification: title and body; a click is a tap; it hides by itself.
class NotificationBanner final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShowMs = 8000;

    explicit NotificationBanner(QWidget *window);
    void present(const platform::LocalNotification &notification);
    int notificationId() const { return _id; }
    QString title() const;
    QString body() const;

signals:
    void tapped(int notificationId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *_title;
    QLabel *_body;
    QTimer *_hideTimer;
    int _id = 0;
};

class LocalNotificationsPlugin final : public QObject, public platform::LocalNotificationsChannel {
    Q_OBJECT
public:
    // `useDesktopService` false forces the banner (the desktop service is used only when present).
    // The session bus is asked whether the service runs when a notification first needs the
    // answer, not while the window is being made.
    explicit LocalNotificationsPlugin(QWidget *window, bool useDesktopService = true,
                                      QObject *parent = nullptr);
    // Over a given bus connection (the session bus by default).
    LocalNotificationsPlugin(QWidget *window, const QDBusConnection &bus, QObject *parent = nullptr);

    bool initialize(const QList<platform::NotificationChannelSettings> &channels) override;
    bool show(const platform::LocalNotification &notification) override;
    platform::SubscriptionId onTap(std::function<void(const platform::LocalNotification &)> handler) override;
    void removeTapHandler(platform::SubscriptionId id) override;
    std::optional<platform::LocalNotification> takeInitialTap() override;
    bool isAllowed() const override { return !_channels.isEmpty(); }
    bool requestPermission() override { return isAllowed(); }
    Delivery delivery() const override;

    NotificationBanner *banner() const { return _banner; }

private slots:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    void showOnDesktop(const platform::LocalNotification &notification);
    void showBanner(const platform::LocalNotification &notification);
    void tap(int notificationId);

    QPointer<QWidget> _window;
    // The bus and the way of delivery, settled on first use.
    bool _useDesktopService = true;
    mutable std::optional<QDBusConnection> _bus;
    mutable std::optional<Delivery> _delivery;
    QHash<QString, platform::NotificationChannelSettings> _channels;
    QHash<int, platform::LocalNotification> _shown;
    QHash<uint, int> _byServerId;
    QHash<int, uint> _serverIdOf;
    QList<platform::LocalNotification> _pendingTaps;
    QMap<platform::SubscriptionId, std::function<void(const platform::LocalNotification &)>> _tapHandlers;
    platform::SubscriptionId _nextId = 1;
    QPointer<NotificationBanner> _banner;
};

} // namespace korvel::runner
