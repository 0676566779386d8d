#pragma once
// The inbox screen's controller: the rows shown and the statuses of the fetch, of deleting one
// row and of deleting all. No widgets: the screen follows the change signals.
#include <QObject>
#include <QString>
#include <vector>

#include "model/records/notification_model.h"
#include "notifications/notification_repository.h"
#include "shared/api_status.h"

namespace korvel {

class NotificationsController : public QObject {
    Q_OBJECT
public:
    using Rows = std::vector<NotificationModel>;

    // Reads the rows once, at creation.
    explicit NotificationsController(QObject *parent = nullptr);

    const Rows &notifications() const { return _notifications; }
    const ApiStatus<Rows> &fetchStatus() const { return _fetchStatus; }
    const ApiStatus<QString> &deleteOneStatus() const { return _deleteOneStatus; }
    const ApiStatus<bool> &deleteAllStatus() const { return _deleteAllStatus; }

    void fetchAll();
    void deleteOne(const QString &uuid);
    void deleteAll();

signals:
    void notificationsChanged();
    void fetchStatusChanged();
    void deleteOneStatusChanged();
    void deleteAllStatusChanged();

private:
    NotificationRepository _repository;
    Rows _notifications;
    ApiStatus<Rows> _fetchStatus;
    ApiStatus<QString> _deleteOneStatus;
    ApiStatus<bool> _deleteAllStatus;
};

} // namespace korvel
