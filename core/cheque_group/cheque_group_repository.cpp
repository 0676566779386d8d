#include "cheque_group/cheque_group_repository.h"

#include "database/dao/check_dao.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/created_by_stamp.h"

namespace korvel {

Result<QString> ChequeGroupRepository::addChequeGroup(const CheckGroupsEntityCompanion &group)
{
    return catchToResult([&] {
        CheckGroupDao dao;
        // Read and insert together, so two adds never take the same order.
        return dao.db().transaction([&] {
            CheckGroupsEntityCompanion row = group;
            row.order = dao.getMaxOrder() + 1;
            return dao.insertOne(CreatedByStamp::withCreatedBy(row));
        });
    });
}

Result<void> ChequeGroupRepository::addCheques(const std::vector<CheckDetailsEntityCompanion> &cheques)
{
    return catchToResult([&] { CheckDao().insertMany(cheques); });
}

} // namespace korvel
