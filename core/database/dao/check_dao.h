#pragma once
// The cheque-side steps of copying and deleting cheque groups.
#include "database/dao/base_dao.h"
#include "database/tables/check_details_entity_table.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

class CheckDao : public BaseDao<CheckDetailsEntityTable> {
public:
    using BaseDao::BaseDao;

    // Every cheque of the group, deleted ones included, in database order.
    std::vector<CheckDetailsModel> findByParentId(const QString &groupUuid);

    // Inserts a copy of the live cheque into the target group under a new uuid, with a fresh
    // stamp and sync version 0; none when the cheque is not live.
    std::optional<QString> copyOne(const QString &chequeUuid, const QString &targetGroupUuid);

    // Copies the source group's live cheques into the target group in one batch; returns the
    // number copied.
    qint64 copyByGroupId(const QString &sourceGroupUuid, const QString &targetGroupUuid);

    // Marks the live cheques of the groups deleted with one shared stamp (is_deleted and
    // changed_at only); returns how many. An empty list runs no statement.
    qint64 deleteByGroupIds(const QStringList &groupUuids);
};

} // namespace korvel
