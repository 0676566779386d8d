/*
 * Describes the notifications table to the generic table layer: its SQL name, its record and
 * companion type names, and its column tuple. Each column maps an SQL column and a field name to a
 * record member and a companion member.
 */
#pragma once
// "Notifications": the inbox of received push messages.
#include "database/table/syncable_entity.h"
#include "model/records/notification_model.h"

namespace korvel {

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
        // The syncable columns lead. scheduled_at, notif_id and created_at default to 0, and title
        // and body default to empty text. related_item_id and related_item_type are the only
        // columns without a default. The tuple is built on the first call and reused afterwards.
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
