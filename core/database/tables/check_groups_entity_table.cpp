/*
 * Defines the CheckGroups record and companion members through the shared table helpers.
 */
#include "database/tables/check_groups_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(CheckGroupsEntityTable, CheckGroupsModel, CheckGroupsEntityCompanion)

} // namespace korvel
