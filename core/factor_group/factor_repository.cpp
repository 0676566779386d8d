#include "factor_group/factor_repository.h"

#include "media_store/media_repo.h"

#include "database/dao/created_by_stamp.h"
#include "database/dao/invoice_dao.h"
#include "database/dao/invoice_group_dao.h"
#include "database/dao/group_rows.h"
#include "utils/korvel_utils.h"

#include <QHash>
#include <QSet>

namespace korvel {

Result<QString> FactorRepository::addFactorGroup(const InvoiceGroupsEntityCompanion &group)
{
    return catchToResult([&] { return InvoiceGroupDao().insertOne(CreatedByStamp::withCreatedBy(group)); });
}

Result<void> FactorRepository::addFactors(const std::vector<InvoiceDetailsEntityCompanion> &factors)
{
    return catchToResult([&] { InvoiceDao().insertMany(factors); });
}

Result<FactorGroupListModel> FactorRepository::getFactorGroupById(const QString &uuid)
{
    return catchToResult([&] { return InvoiceGroupDao().getFactorGroupsWithFactorsById(uuid); });
}

Result<QString> FactorRepository::addFactorGroupWithFactors(const InvoiceGroupsEntityCompanion &group,
                                                            const std::vector<InvoiceDetailsEntityCompanion> &factors,
                                                            const QString &pickedImage)
{
    return catchToResult([&] {
        InvoiceGroupDao groups;
        return groups.db().transaction([&] {
            InvoiceGroupsEntityCompanion row = group;
            if (!pickedImage.isEmpty())
                row.mediaId = std::optional<QString>(MediaRepo::forMountedWorkspace().attach(pickedImage));
            const QString uuid = groups.insertOne(CreatedByStamp::withCreatedBy(row));
            InvoiceDao(AppDatabase::appDB()).insertMany(factors);
            return uuid;
        });
    });
}

namespace {

bool sameRow(const InvoiceDetailsModel &stored, const FactorRepository::FactorEdit &edit, qint64 day)
{
    return stored.price == edit.price && stored.date == day && stored.settlementDuration == edit.settlementDuration &&
           stored.settlementType == edit.settlementType && stored.description == edit.description;
}

} // namespace

Result<void> FactorRepository::editFactorGroupWithFactors(const GroupEdit &group, const std::vector<FactorEdit> &factors)
{
    return catchToResult([&] {
        InvoiceGroupDao groups;
        InvoiceDao rows(AppDatabase::appDB());
        groups.db().transaction([&] {
            const std::optional<InvoiceGroupsModel> stored = groups.getByIdString(group.uuid);
            if (!stored)
                throw DatabaseStateError(
                    QStringLiteral("The invoice group \"%1\" no longer exists.").arg(group.uuid).toStdString());
            std::optional<QString> mediaId = group.mediaId;
            if (!group.pickedImage.isEmpty())
                mediaId = MediaRepo::forMountedWorkspace().attach(group.pickedImage);
            const InvoiceGroupsModel edited = stored->copyWith([&](InvoiceGroupsModel &g) {
                g.name = group.name;
                g.payee = group.payee;
                g.description = group.description;
                g.colorLabel = group.colorLabel;
                g.colorId = group.colorId;
                g.discardWeight = group.discardWeight;
                if (mediaId) {
                    g.mediaId = *mediaId;
                    g.imageUrl = group.imageUrl.value_or(QString());
                }
            });
            groups.updateOne(edited);

            QHash<QString, InvoiceDetailsModel> live;
            for (const InvoiceDetailsModel &r : rows.findByParentId(group.uuid))
                if (!r.isDeleted.value_or(false))
                    live.insert(r.uuid, r);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            std::vector<InvoiceDetailsEntityCompanion> inserts;
            QSet<QString> kept;
            for (const FactorEdit &f : factors) {
                const qint64 day = KorvelUtils::get12OfDay(f.date);
                const auto it = f.id ? live.constFind(*f.id) : live.constEnd();
                if (it != live.constEnd()) {
                    kept.insert(it->uuid);
                    if (sameRow(*it, f, day))
                        continue;
                    rows.updateOne(it->copyWith([&](InvoiceDetailsModel &r) {
                        r.price = f.price;
                        r.date = day;
                        r.settlementDuration = f.settlementDuration;
                        r.settlementType = f.settlementType;
                        r.description = f.description;
                    }));
                    continue;
                }
                auto c = InvoiceDetailsEntityCompanion::insert();
                c.uuid = group_rows::newUuid();
                c.invoiceGroupId = group.uuid;
                c.price = f.price;
                c.date = day;
                c.settlementDuration = f.settlementDuration;
                c.settlementType = f.settlementType;
                c.createdAt = now;
                c.description = f.description;
                inserts.push_back(c);
            }
            rows.insertMany(inserts);
            std::vector<InvoiceDetailsModel> removed;
            for (const InvoiceDetailsModel &r : std::as_const(live))
                if (!kept.contains(r.uuid))
                    removed.push_back(r);
            rows.deleteMany(removed);
        });
    });
}

} // namespace korvel
