/*
 * Drives the inbox screen by calling NotificationRepository synchronously and mirroring each
 * outcome into a status. Each operation sets loading and emits, then sets failure or success and
 * emits again, so a listener sees both transitions. On success the local list changes and
 * notificationsChanged fires before the status turns to success.
 */
#include "notifications/notifications_controller.h"

#include <algorithm>

namespace korvel {

// fetchAll runs inside the constructor, so its signals fire before any connection made afterwards
// exists; a listener must read the getters.
NotificationsController::NotificationsController(QObject *parent) : QObject(parent) { fetchAll(); }

void NotificationsController::fetchAll()
{
    _fetchStatus = ApiStatus<Rows>::loading();
    emit fetchStatusChanged();
    auto result = _repository.getAllNotifications();
    if (result.isFailure()) {
        _fetchStatus = ApiStatus<Rows>::failure(result.failure());
    } else {
        _notifications = result.value();
        emit notificationsChanged();
        _fetchStatus = ApiStatus<Rows>::success(_notifications);
    }
    emit fetchStatusChanged();
}

void NotificationsController::deleteOne(const QString &uuid)
{
    _deleteOneStatus = ApiStatus<QString>::loading();
    emit deleteOneStatusChanged();
    const auto result = _repository.deleteNotification(uuid);
    if (result.isFailure()) {
        _deleteOneStatus = ApiStatus<QString>::failure(result.failure());
    } else {
        // Removes the row locally instead of refetching. A failure leaves the list as it was.
        std::erase_if(_notifications, [&](const NotificationModel &n) { return n.uuid == uuid; });
        emit notificationsChanged();
        _deleteOneStatus = ApiStatus<QString>::success(uuid);
    }
    emit deleteOneStatusChanged();
}

void NotificationsController::deleteAll()
{
    _deleteAllStatus = ApiStatus<bool>::loading();
    emit deleteAllStatusChanged();
    const auto result = _repository.deleteAllNotifications();
    if (result.isFailure()) {
        _deleteAllStatus = ApiStatus<bool>::failure(result.failure());
    } else {
        // The list is cleared locally without reading the table again.
        _notifications.clear();
        emit notificationsChanged();
        _deleteAllStatus = ApiStatus<bool>::success(true);
    }
    emit deleteAllStatusChanged();
}

} // namespace korvel
