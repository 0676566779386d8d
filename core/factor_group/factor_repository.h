#pragma once
// The invoice-group entry points the screens and the sample data call: never throw, every
// failure comes back as a FailureModel with the error's text.
#include "database/tables/invoice_details_entity_table.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "shared/failure_model.h"

#include <vector>

namespace korvel {

class FactorRepository {
public:
    // Inserts the group stamped with its creator, its order as given; returns its uuid.
    static Result<QString> addFactorGroup(const InvoiceGroupsEntityCompanion &group);
    // Inserts the invoice rows in one batch: all or none.
    static Result<void> addFactors(const std::vector<InvoiceDetailsEntityCompanion> &factors);
};

} // namespace korvel
