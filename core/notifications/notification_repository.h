#pragma once
// The rows of the mounted workspace's "Notifications" table, the inbox of received push
// messages. Each operation returns a FailureModel with the error's text or its value; none throws.
// A message keeps one row however many devices of a team stored it: the row's uuid is derived
// from the message id, and clearing the inbox marks the rows deleted so a sync cannot bring them
// back.
#include <QString>
#include <vector>

#include "model/records/notification_model.h"
#include "shared/failure_model.h"

namespace korvel {

class NotificationRepository {
public:
    // The row uuid of a push message: a name-based UUID of its message id, the same on every
    // device; a random version-4 UUID when the message has no id.
    static QString uuidForMessage(const QString &messageId);

    // Inserts the row of a message handled at timeMs (scheduled_at and notif_id) unless the
    // message's row is already stored (live or deleted); returns the row's uuid either way.
    Result<QString> insertNotification(const QString &body, qint64 timeMs, const QString &title,
                                       const QString &messageId = QString());
    // Live rows in the table's stored order.
    Result<std::vector<NotificationModel>> getAllNotifications();
    // Marks the row deleted (a live row of that uuid must exist).
    Result<QString> deleteNotification(const QString &uuid);
    // Marks every live row deleted.
    Result<void> deleteAllNotifications();
};

} // namespace korvel
