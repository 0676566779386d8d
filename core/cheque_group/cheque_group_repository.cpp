/*
 * Gives the cheque-group screens static entry points that all forward to GroupRepositoryBase
 * instantiated for ChequeGroupKind. The only logic of its own turns a ChequeGroupEdit into the
 * base's GroupChange, whose apply callback copies the user's fields onto the stored group row.
 */
#include "cheque_group/cheque_group_repository.h"

#include "group_kind/group_repository_base.h"

namespace korvel {

namespace {

using Store = GroupRepositoryBase<ChequeGroupKind>;

} // namespace

Result<QString> ChequeGroupRepository::addChequeGroup(const CheckGroupsEntityCompanion &group)
{
    // Adding a group alone is the same call as adding a group with rows, given an empty row list.
    return Store::addWithRows(group, {});
}

Result<void> ChequeGroupRepository::addCheques(const std::vector<CheckDetailsEntityCompanion> &cheques)
{
    return Store::addRows(cheques);
}

Result<ChequeGroupListModel> ChequeGroupRepository::getChequeById(const QString &uuid)
{
    return Store::getWithRows(uuid);
}

Result<QString> ChequeGroupRepository::addChequeGroupWithCheques(const CheckGroupsEntityCompanion &group,
                                                                 const std::vector<CheckDetailsEntityCompanion> &cheques,
                                                                 const QString &pickedImage)
{
    return Store::addWithRows(group, cheques, pickedImage);
}

Result<void> ChequeGroupRepository::editChequeGroupWithCheques(const QString &groupId, const ChequeGroupEdit &edit,
                                                              qint64 nowMs)
{
    Store::GroupChange change;
    change.mediaId = edit.mediaId;
    change.pickedImage = edit.pickedImage;
    // apply receives the media id the base settled on. With none, the stored media and image url
    // are left alone; with a uuid, the media is replaced; with an empty string, the media is
    // replaced and imageUrl is also cleared.
    change.apply = [&edit](CheckGroupsModel &row, const std::optional<QString> &mediaId) {
        row.name = edit.name;
        row.payee = edit.payee;
        row.description = edit.description;
        row.colorLabel = edit.colorLabel;
        row.colorId = edit.colorId;
        row.isAdvanced = edit.isAdvanced;
        row.interestPercent = edit.interestPercent;
        // An advanced group stores 0 as its start date whatever offsetDate holds.
        row.offsetDate = edit.isAdvanced ? 0 : edit.offsetDate;
        if (mediaId) {
            row.mediaId = *mediaId;
            if (mediaId->isEmpty())
                row.imageUrl.clear();
        }
    };
    // The lambda captures edit by reference, so change must not outlive this call. The cheque rows
    // and removed ids go to editWithRows apart from the group's columns.
    return Store::editWithRows(groupId, change, edit.cheques, edit.removedChequeIds, nowMs);
}

} // namespace korvel
