#include "cheque_group/cheque_group_repository.h"

#include "media_store/media_repo.h"

#include "database/dao/check_dao.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/created_by_stamp.h"
#include "database/dao/group_rows.h"
#include "database/sql/database_errors.h"

#include <QHash>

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

Result<ChequeGroupListModel> ChequeGroupRepository::getChequeById(const QString &uuid)
{
    return catchToResult([&] {
        CheckGroupDao dao;
        if (!dao.getByIdString(uuid))
            throw DatabaseStateError(QStringLiteral("No element: the cheque group \"%1\" does not exist.").arg(uuid).toStdString());
        return dao.getCheckGroupsWithChecksById(uuid);
    });
}

Result<QString> ChequeGroupRepository::addChequeGroupWithCheques(const CheckGroupsEntityCompanion &group,
                                                                 const std::vector<CheckDetailsEntityCompanion> &cheques,
                                                                 const QString &pickedImage)
{
    return catchToResult([&] {
        CheckGroupDao dao;
        return dao.db().transaction([&] {
            CheckGroupsEntityCompanion row = group;
            if (!pickedImage.isEmpty())
                row.mediaId = std::optional<QString>(MediaRepo::forMountedWorkspace().attach(pickedImage));
            row.order = dao.getMaxOrder() + 1;
            const QString id = dao.insertOne(CreatedByStamp::withCreatedBy(row));
            std::vector<CheckDetailsEntityCompanion> rows = cheques;
            for (auto &c : rows)
                c.checkGroupId = id;
            CheckDao().insertMany(rows);
            return id;
        });
    });
}

Result<void> ChequeGroupRepository::editChequeGroupWithCheques(const QString &groupId, const ChequeGroupEdit &edit,
                                                              qint64 nowMs)
{
    return catchToResult([&] {
        CheckGroupDao dao;
        dao.db().transaction([&] {
            const auto stored = dao.getByIdString(groupId);
            if (!stored)
                throw DatabaseStateError(
                    QStringLiteral("The cheque group \"%1\" has been deleted; the edit was not saved.").arg(groupId).toStdString());
            CheckGroupsModel row = *stored;
            row.name = edit.name;
            row.payee = edit.payee;
            row.description = edit.description;
            row.colorLabel = edit.colorLabel;
            row.colorId = edit.colorId;
            row.isAdvanced = edit.isAdvanced;
            row.interestPercent = edit.interestPercent;
            row.offsetDate = edit.isAdvanced ? 0 : edit.offsetDate;
            std::optional<QString> mediaId = edit.mediaId;
            if (!edit.pickedImage.isEmpty())
                mediaId = MediaRepo::forMountedWorkspace().attach(edit.pickedImage);
            if (mediaId) {
                row.mediaId = *mediaId;
                if (mediaId->isEmpty())
                    row.imageUrl.clear();
            }
            dao.updateOne(row);

            CheckDao cheques;
            QHash<QString, CheckDetailsModel> storedCheques;
            for (const auto &c : cheques.findByParentId(groupId))
                if (!c.isDeleted.value_or(false))
                    storedCheques.insert(c.uuid, c);

            std::vector<CheckDetailsEntityCompanion> inserts;
            for (const auto &c : edit.cheques) {
                const auto it = c.id.isEmpty() ? storedCheques.cend() : storedCheques.constFind(c.id);
                if (it != storedCheques.cend()) {
                    const CheckDetailsModel &old = *it;
                    if (old.price == c.price && old.date == c.date && old.offsetDate == c.offsetDate &&
                        old.description == c.description)
                        continue; // unchanged: its stamp, version and creation time stay
                    CheckDetailsModel changed = old;
                    changed.price = c.price;
                    changed.date = c.date;
                    changed.offsetDate = c.offsetDate;
                    changed.description = c.description;
                    cheques.updateOne(changed);
                    continue;
                }
                auto n = CheckDetailsEntityCompanion::insert();
                // A row whose stored cheque vanished meanwhile is stored again as a new cheque.
                n.uuid = group_rows::newUuid();
                n.checkGroupId = groupId;
                n.price = c.price;
                n.date = c.date;
                n.offsetDate = c.offsetDate;
                n.description = c.description;
                n.createdAt = nowMs;
                n.isActive = true;
                inserts.push_back(n);
            }
            cheques.insertMany(inserts);

            std::vector<CheckDetailsModel> removed;
            for (const QString &id : edit.removedChequeIds)
                if (storedCheques.contains(id))
                    removed.push_back(storedCheques.value(id));
            cheques.deleteMany(removed);
        });
    });
}

} // namespace korvel
