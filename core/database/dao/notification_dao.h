#pragma once
// Queries of the "Notifications" table besides the generic ones.
#include "database/dao/base_dao.h"
#include "database/tables/notification_entity_table.h"

namespace korvel {

class NotificationDao : public BaseDao<NotificationEntityTable> {
public:
    using BaseDao::BaseDao;

    // Whether a row of that uuid is stored, live or marked deleted.
    bool existsAnyState(const QString &uuid)
    {
        return !_db->select(QStringLiteral("SELECT \"uuid\" FROM \"Notifications\" WHERE \"uuid\" = ?"), {uuid}).empty();
    }
};

} // namespace korvel
