/*
 * Expands the shared table-method macro for the operation log table.
 */
#include "database/tables/operation_log_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(OperationLogEntityTable, OperationLogModel, OperationLogEntityCompanion)

} // namespace korvel
