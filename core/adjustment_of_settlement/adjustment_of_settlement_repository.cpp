/*
 * Gives the settlement page the stored state of one cheque or invoice group. Each lookup first
 * checks that a group with the uuid exists and only then loads it with its rows, inside
 * catchToResult, so a DAO failure comes back in the Result.
 */
#include "adjustment_of_settlement/adjustment_of_settlement_repository.h"

#include "database/dao/check_group_dao.h"
#include "database/dao/invoice_group_dao.h"

namespace korvel {

Result<std::optional<ChequeGroupListModel>> AdjustmentOfSettlementRepository::storedChequeGroup(const QString &uuid) const
{
    return catchToResult([&]() -> std::optional<ChequeGroupListModel> {
        CheckGroupDao dao;
        // An unknown uuid yields nullopt rather than an empty group.
        if (!dao.getByIdString(uuid))
            return std::nullopt;
        return dao.getCheckGroupsWithChecksById(uuid);
    });
}

Result<std::optional<FactorGroupListModel>> AdjustmentOfSettlementRepository::storedFactorGroup(const QString &uuid) const
{
    return catchToResult([&]() -> std::optional<FactorGroupListModel> {
        InvoiceGroupDao dao;
        if (!dao.getByIdString(uuid))
            return std::nullopt;
        return dao.getFactorGroupsWithFactorsById(uuid);
    });
}

} // namespace korvel
