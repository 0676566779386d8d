/*
 * A received push message as a full record and as a companion of Value slots for partial writes,
 * both carrying the shared sync columns.
 */
#pragma once
// "Notifications": the inbox of received push messages.
#include "model/records/record_support.h"
#include <QString>
#include <optional>

namespace korvel {

struct NotificationEntityCompanion;

struct NotificationModel {
    KORVEL_SYNCABLE_FIELDS
    QString uuid;
    QString title;
    QString body;
    qint64 scheduledAt = 0;
    qint64 notifId = 0;
    // The item a message points to, by id and type; both are optional, so a message may point to
    // nothing.
    std::optional<QString> relatedItemId;
    std::optional<QString> relatedItemType;
    qint64 createdAt = 0;

    KORVEL_RECORD_METHODS(NotificationModel, NotificationEntityCompanion)
};

struct NotificationEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> uuid;
    Value<QString> title;
    Value<QString> body;
    Value<qint64> scheduledAt;
    Value<qint64> notifId;
    Value<std::optional<QString>> relatedItemId;
    Value<std::optional<QString>> relatedItemType;
    Value<qint64> createdAt;

    KORVEL_COMPANION_METHODS(NotificationEntityCompanion)
    static NotificationEntityCompanion insert() { return {}; }
};

} // namespace korvel
