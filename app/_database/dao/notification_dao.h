#pragma once
// The notification inbox: the generic operations only (getAll, insertOne, deleteById, deleteAll).
#include "_database/dao/base_dao.h"
#include "_database/tables/notification_entity_table.h"

namespace korvel {

class NotificationDao : public BaseDao<NotificationEntityTable> {
public:
    using BaseDao::BaseDao;
};

} // namespace korvel
