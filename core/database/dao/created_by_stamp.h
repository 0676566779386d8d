#pragma once
// Fills created_by of cheque-group and invoice-group partial rows with the acting user's id.
#include "database/operation_log_identity.h"

#include <optional>

namespace korvel {

struct CreatedByStamp {
    // Gives created_by the acting user's id unless the row already gives a non-empty one (force:
    // always). An acting identity without a user id leaves the row unchanged.
    template <typename Companion>
    static Companion withCreatedBy(const Companion &row, bool force = false)
    {
        if (!force && row.createdBy.present() && !row.createdBy.value().isEmpty())
            return row;
        const QString userId = OperationLogIdentity::resolve().userId;
        if (userId.isEmpty())
            return row;
        Companion stamped = row;
        stamped.createdBy = userId;
        return stamped;
    }

    // Keeps the stored creator on an edit that replaces the row.
    template <typename Companion, typename Record>
    static Companion preserveCreatedBy(const Companion &row, const std::optional<Record> &stored)
    {
        if (!stored || stored->createdBy.isEmpty())
            return row;
        Companion kept = row;
        kept.createdBy = stored->createdBy;
        return kept;
    }
};

} // namespace korvel
