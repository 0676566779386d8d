#pragma once
// The stored print configuration. Its operations never throw: every error comes back as a
// FailureModel with the error's text as its one message.
#include "database/dao/base_dao.h"
#include "database/tables/print_config_entity_table.h"
#include "shared/failure_model.h"

#include <optional>

namespace korvel {

class PrintConfigDao : public BaseDao<PrintConfigEntityTable> {
public:
    using BaseDao::BaseDao;

    // The JSON form of the first live row in storage order; nothing when there is none.
    Result<std::optional<OrderedJson>> getConfig();
    // Inserts the row (uuid given) with a fresh stamp; returns its uuid.
    Result<QString> insertConfig(const PrintConfigEntityCompanion &row);
    // Replaces the row of the given uuid (absent columns back to their defaults, so the row is live
    // again with sync_ver 0); false when no row has that uuid.
    Result<bool> updateConfig(const PrintConfigEntityCompanion &row);
};

} // namespace korvel
