/*
 * Stores and removes inbox rows through NotificationDao, wrapping each call in catchToResult so a
 * thrown error becomes a failure result. Insertion derives the row uuid from the message id first,
 * so a repeated id, live or deleted, returns its uuid without writing a second row.
 */
#include "notifications/notification_repository.h"

#include <QDateTime>
#include <QUuid>

#include "database/dao/notification_dao.h"
#include "media_store/uuid_utils.h"

namespace korvel {

namespace {

// The namespace of the names behind notification row ids.
const QUuid kPushMessageNamespace(QStringLiteral("{5b0f6d1e-3a7c-4f21-9d4e-6c2b8a91f0d3}"));

} // namespace

// With a fixed namespace, the same message id always yields the same uuid. An empty id has nothing
// to derive from, so each call gets a fresh uuid and such messages are never deduplicated.
QString NotificationRepository::uuidForMessage(const QString &messageId)
{
    if (messageId.isEmpty())
        return UuidUtils::generate();
    return QUuid::createUuidV5(kPushMessageNamespace, messageId).toString(QUuid::WithoutBraces);
}

Result<QString> NotificationRepository::insertNotification(const QString &body, qint64 timeMs, const QString &title,
                                                           const QString &messageId)
{
    return catchToResult([&] {
        NotificationDao dao;
        const QString uuid = uuidForMessage(messageId);
        // The existence check is skipped for an empty id, because its uuid was just generated.
        if (!messageId.isEmpty() && dao.existsAnyState(uuid))
            return uuid;
        NotificationEntityCompanion row;
        row.uuid = uuid;
        row.title = title;
        row.body = body;
        row.scheduledAt = timeMs;
        // notif_id takes the same time value as scheduled_at.
        row.notifId = timeMs;
        row.relatedItemId = std::optional<QString>();
        row.relatedItemType = std::optional<QString>();
        row.createdAt = QDateTime::currentMSecsSinceEpoch();
        row.isDeleted = false;
        row.syncVer = qint64(0);
        return dao.insertOne(row);
    });
}

Result<std::vector<NotificationModel>> NotificationRepository::getAllNotifications()
{
    return catchToResult([] { return NotificationDao().getAll(); });
}

Result<QString> NotificationRepository::deleteNotification(const QString &uuid)
{
    return catchToResult([&] { return NotificationDao().deleteById(uuid); });
}

Result<void> NotificationRepository::deleteAllNotifications()
{
    return catchToResult([] {
        NotificationDao dao;
        // Reads the live rows and passes them all to deleteMany in one call.
        dao.deleteMany(dao.getAll());
    });
}

} // namespace korvel
