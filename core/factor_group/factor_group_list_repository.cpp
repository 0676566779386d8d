#include "factor_group/factor_group_list_repository.h"

#include "database/dao/invoice_group_dao.h"

#include "global/raas_settings.h"
#include "generated/l10n.h"

namespace korvel {

QString FactorGroupListRepository::copyMissingMessage() { return S::current().somethingWentWrong(); }


namespace {
// The lists sort and filter by raas with the user's rounding and month length, as the page shows it.
InvoiceGroupDao listDao()
{
    InvoiceGroupDao dao;
    dao.raasOptions = RaasSettings::factorOptions();
    return dao;
}
} // namespace

Result<std::vector<FactorGroupListModel>> FactorGroupListRepository::getAllFactorGroups(
    bool ascending, const std::optional<QString> &title, std::optional<FactorGroupSortType> sortType,
    const FactorGroupListFilters &filters) const
{
    return catchToResult([&] { return listDao().getFactorGroupsWithFactors(title, sortType, ascending, filters); });
}

Result<std::vector<FactorGroupListModel>> FactorGroupListRepository::getAllGridFactorGroups(
    const RangeModel<qint64> &factorCountRange, bool ascending, const RangeModel<double> &priceSumRange,
    const RangeModel<QDateTime> &raasDateRange, std::optional<FactorGroupGridSortType> sortType,
    const QString &searchText) const
{
    return catchToResult([&] {
        return listDao().getFactorGroupsGridWithFactors(factorCountRange, ascending, priceSumRange, raasDateRange,
                                                                sortType, searchText);
    });
}

Result<FactorGroupListModel> FactorGroupListRepository::copyFactorGroup(const QString &uuid) const
{
    try {
        InvoiceGroupDao dao;
        const std::optional<QString> copy = dao.copyWithFactors(uuid);
        if (!copy)
            return FailureModel(copyMissingMessage());
        return dao.getFactorGroupsWithFactorsById(*copy);
    } catch (const std::exception &e) {
        return FailureModel::fromException(e);
    }
}

Result<QString> FactorGroupListRepository::deleteGroupById(const QString &uuid) const
{
    return catchToResult([&] {
        InvoiceGroupDao().deleteWithFactors({uuid});
        return uuid;
    });
}

Result<FactorGroupDeleteOutcome> FactorGroupListRepository::deleteManyGroupsById(const QStringList &uuids) const
{
    try {
        InvoiceGroupDao dao;
        FactorGroupDeleteOutcome outcome;
        for (const QString &uuid : uuids) {
            try {
                dao.deleteWithFactors({uuid});
                outcome.deleted << uuid;
            } catch (const std::exception &e) {
                outcome.failed << uuid;
                outcome.failureMessages << QString::fromUtf8(e.what());
            }
        }
        return outcome;
    } catch (const std::exception &e) {
        return FailureModel::fromException(e);
    }
}

} // namespace korvel
