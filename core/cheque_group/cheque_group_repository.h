#pragma once
// The cheque-group entry points the screens and the sample data call: never throw, every failure
// comes back as a FailureModel with the error's text.
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "shared/failure_model.h"

#include <vector>

namespace korvel {

class ChequeGroupRepository {
public:
    // Inserts the group as the last in order (highest stored order + 1, deleted groups counted),
    // stamped with its creator; returns its uuid.
    static Result<QString> addChequeGroup(const CheckGroupsEntityCompanion &group);
    // Inserts the cheques in one batch: all or none.
    static Result<void> addCheques(const std::vector<CheckDetailsEntityCompanion> &cheques);
};

} // namespace korvel
