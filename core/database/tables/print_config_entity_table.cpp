/*
 * Expands the shared table-method macro for the print configuration table.
 */
#include "database/tables/print_config_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(PrintConfigEntityTable, PrintConfig, PrintConfigEntityCompanion)

} // namespace korvel
