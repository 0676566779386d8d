/*
 * Expands the shared table-method macro for the notifications table.
 */
#include "database/tables/notification_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(NotificationEntityTable, NotificationModel, NotificationEntityCompanion)

} // namespace korvel
