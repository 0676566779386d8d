/*
 * Defines the InvoiceDetails record and companion members through the shared table helpers.
 */
#include "database/tables/invoice_details_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(InvoiceDetailsEntityTable, InvoiceDetailsModel, InvoiceDetailsEntityCompanion)

} // namespace korvel
