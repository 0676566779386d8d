/*
 * Forwards each invoice-group entry point to GroupRepositoryBase instantiated for FactorGroupKind.
 * The only logic added here maps an edit onto the stored group row. Adding a bare group reuses the
 * with-rows insert with an empty row list.
 */
#include "factor_group/factor_repository.h"

#include "group_kind/group_repository_base.h"

namespace korvel {

namespace {

using Store = GroupRepositoryBase<FactorGroupKind>;

} // namespace

Result<QString> FactorRepository::addFactorGroup(const InvoiceGroupsEntityCompanion &group)
{
    return Store::addWithRows(group, {});
}

Result<void> FactorRepository::addFactors(const std::vector<InvoiceDetailsEntityCompanion> &factors)
{
    return Store::addRows(factors);
}

Result<FactorGroupListModel> FactorRepository::getFactorGroupById(const QString &uuid)
{
    return Store::getWithRows(uuid);
}

Result<QString> FactorRepository::addFactorGroupWithFactors(const InvoiceGroupsEntityCompanion &group,
                                                            const std::vector<InvoiceDetailsEntityCompanion> &factors,
                                                            const QString &pickedImage)
{
    return Store::addWithRows(group, factors, pickedImage);
}

Result<void> FactorRepository::editFactorGroupWithFactors(const GroupEdit &group, const std::vector<FactorEdit> &factors,
                                                          const QStringList &removedIds, qint64 nowMs)
{
    // The change carries the new media id and picked image; apply then copies only the edited
    // columns onto the stored row, leaving every other column as it was read.
    Store::GroupChange change;
    change.mediaId = group.mediaId;
    change.pickedImage = group.pickedImage;
    change.apply = [&group](InvoiceGroupsModel &g, const std::optional<QString> &mediaId) {
        g.name = group.name;
        g.payee = group.payee;
        g.description = group.description;
        g.colorLabel = group.colorLabel;
        g.colorId = group.colorId;
        g.discardWeight = group.discardWeight;
        // This mediaId is the one editWithRows hands in, not group.mediaId. Only when it is set do
        // the media uuid and image URL change, and a missing imageUrl then becomes an empty
        // string.
        if (mediaId) {
            g.mediaId = *mediaId;
            g.imageUrl = group.imageUrl.value_or(QString());
        }
    };
    return Store::editWithRows(group.uuid, change, factors, removedIds, nowMs);
}

} // namespace korvel
