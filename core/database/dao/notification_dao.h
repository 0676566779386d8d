#pragma once
// The notification inbox: the generic operations only (getAll, insertOne, deleteById, deleteAll).
#include "database/dao/base_dao.h"
#include "database/tables/notification_entity_table.h"

namespace korvel {

class NotificationDao : public BaseDao<NotificationEntityTable> {
public:
    using BaseDao::BaseDao;
};

} // namespace korvel
