#pragma once
// "Notifications": the inbox of received push messages.
#include "database/table/syncable_entity.h"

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

class NotificationEntityTable : public TableBase<NotificationEntityTable> {
public:
    using Record = NotificationModel;
    using Companion = NotificationEntityCompanion;
    static constexpr const char *sqlName = "Notifications";
    static constexpr const char *recordName = "NotificationModel";
    static constexpr const char *companionName = "NotificationEntityCompanion";
    using TableBase::TableBase;

    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        static const auto cols = std::tuple_cat(
            syncableColumns<R, C>(),
            std::make_tuple(
                column("title", "title", ColumnKind::Text, &R::title, &C::title, QString()),
                column("body", "body", ColumnKind::Text, &R::body, &C::body, QString()),
                column("scheduled_at", "scheduledAt", ColumnKind::Integer, &R::scheduledAt, &C::scheduledAt, qint64(0)),
                column("notif_id", "notifId", ColumnKind::Integer, &R::notifId, &C::notifId, qint64(0)),
                column("related_item_id", "relatedItemId", ColumnKind::Text, &R::relatedItemId, &C::relatedItemId),
                column("related_item_type", "relatedItemType", ColumnKind::Text, &R::relatedItemType, &C::relatedItemType),
                column("created_at", "createdAt", ColumnKind::Integer, &R::createdAt, &C::createdAt, qint64(0))));
        return cols;
    }
};

} // namespace korvel
