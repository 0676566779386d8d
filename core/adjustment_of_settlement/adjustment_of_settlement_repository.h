#pragma once
// The list queries of both kinds of group for the settlement page, through the cheque and invoice
// group list repositories, and the stored state of a group the page holds, so a group edited or
// deleted elsewhere is shown as it is stored. Never throws.
#include "cheque_group/cheque_group_list/cheque_group_list_repository.h"
#include "factor_group/factor_group_list_repository.h"

#include <optional>

namespace korvel {

class AdjustmentOfSettlementRepository : public ChequeGroupListRepository, public FactorGroupListRepository {
public:
    // The live group of that uuid with its live rows; none when it is deleted or unknown.
    Result<std::optional<ChequeGroupListModel>> storedChequeGroup(const QString &uuid) const;
    Result<std::optional<FactorGroupListModel>> storedFactorGroup(const QString &uuid) const;
};

} // namespace korvel
