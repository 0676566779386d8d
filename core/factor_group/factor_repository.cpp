#include "factor_group/factor_repository.h"

#include "database/dao/created_by_stamp.h"
#include "database/dao/invoice_dao.h"
#include "database/dao/invoice_group_dao.h"

namespace korvel {

Result<QString> FactorRepository::addFactorGroup(const InvoiceGroupsEntityCompanion &group)
{
    return catchToResult([&] { return InvoiceGroupDao().insertOne(CreatedByStamp::withCreatedBy(group)); });
}

Result<void> FactorRepository::addFactors(const std::vector<InvoiceDetailsEntityCompanion> &factors)
{
    return catchToResult([&] { InvoiceDao().insertMany(factors); });
}

} // namespace korvel
