#pragma once
// The invoice-row steps of copying and deleting invoice groups.
#include "database/dao/base_dao.h"
#include "database/tables/invoice_details_entity_table.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

class InvoiceDao : public BaseDao<InvoiceDetailsEntityTable> {
public:
    using BaseDao::BaseDao;

    // Every invoice row of the group, deleted ones included, in database order.
    std::vector<InvoiceDetailsModel> findByParentId(const QString &groupUuid);

    // Inserts a copy of the live row into the target group under a new uuid, with a fresh stamp
    // and sync version 0; none when the row is not live.
    std::optional<QString> copyOne(const QString &rowUuid, const QString &targetGroupUuid);

    // Copies the source group's live rows into the target group in one batch; returns how many.
    qint64 copyByGroupId(const QString &sourceGroupUuid, const QString &targetGroupUuid);

    // Marks the live rows of the groups deleted with one shared stamp (is_deleted and changed_at
    // only); returns how many. An empty list runs no statement.
    qint64 deleteByGroupIds(const QStringList &groupUuids);
};

} // namespace korvel
