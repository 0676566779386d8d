/*
 * Defines the CheckDetails record and companion members through the shared table helpers.
 */
#include "database/tables/check_details_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(CheckDetailsEntityTable, CheckDetailsModel, CheckDetailsEntityCompanion)

} // namespace korvel
