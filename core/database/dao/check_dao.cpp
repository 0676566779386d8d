/*
 * Implements the cheque-side steps by handing the group column check_group_id to the shared
 * group_rows helpers and inserting copies through the base inserts.
 */
#include "database/dao/check_dao.h"

#include "database/dao/group_rows.h"

namespace korvel {

namespace {
constexpr const char *kParent = "check_group_id";
}

std::vector<CheckDetailsModel> CheckDao::findByParentId(const QString &groupUuid)
{
    return group_rows::findByParent<CheckDetailsEntityTable>(*_db, kParent, groupUuid);
}

std::optional<QString> CheckDao::copyOne(const QString &chequeUuid, const QString &targetGroupUuid)
{
    // getByIdInt finds only live rows, so a deleted or unknown cheque gives none and nothing is
    // inserted.
    const auto source = getByIdInt(chequeUuid);
    if (!source)
        return std::nullopt;
    auto copy = group_rows::asCopy(source->toCompanion(), group_rows::newUuid());
    copy.checkGroupId = targetGroupUuid;
    return insertOne(copy);
}

qint64 CheckDao::copyByGroupId(const QString &sourceGroupUuid, const QString &targetGroupUuid)
{
    std::vector<CheckDetailsEntityCompanion> copies;
    for (const CheckDetailsModel &cheque : findByParentId(sourceGroupUuid)) {
        // findByParentId also returns deleted cheques, and they are skipped here.
        if (!group_rows::isLive(cheque))
            continue;
        auto copy = group_rows::asCopy(cheque.toCompanion(), group_rows::newUuid());
        copy.checkGroupId = targetGroupUuid;
        copies.push_back(std::move(copy));
    }
    // An empty list makes insertMany return at once, and the result is 0.
    insertMany(copies);
    return qint64(copies.size());
}

qint64 CheckDao::deleteByGroupIds(const QStringList &groupUuids)
{
    return group_rows::markDeletedByParents(*this, kParent, groupUuids);
}

} // namespace korvel
