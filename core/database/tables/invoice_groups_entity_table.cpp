/*
 * Expands the shared table-method macro for the invoice groups table.
 */
#include "database/tables/invoice_groups_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(InvoiceGroupsEntityTable, InvoiceGroupsModel, InvoiceGroupsEntityCompanion)

} // namespace korvel
