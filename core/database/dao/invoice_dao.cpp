/*
 * Implements the invoice-row steps on the shared group_rows helpers, with invoice_group_id as the
 * column tying a row to its group. A copy takes the source row's companion form, gets a new uuid,
 * sync version 0 and a not-deleted flag, and is pointed at the target group before it is inserted.
 */
#include "database/dao/invoice_dao.h"

#include "database/dao/group_rows.h"

namespace korvel {

namespace {
constexpr const char *kParent = "invoice_group_id";
}

std::vector<InvoiceDetailsModel> InvoiceDao::findByParentId(const QString &groupUuid)
{
    return group_rows::findByParent<InvoiceDetailsEntityTable>(*_db, kParent, groupUuid);
}

std::optional<QString> InvoiceDao::copyOne(const QString &rowUuid, const QString &targetGroupUuid)
{
    const auto source = getByIdInt(rowUuid);
    // A uuid that getByIdInt does not find yields none and inserts nothing.
    if (!source)
        return std::nullopt;
    auto copy = group_rows::asCopy(source->toCompanion(), group_rows::newUuid());
    copy.invoiceGroupId = targetGroupUuid;
    return insertOne(copy);
}

qint64 InvoiceDao::copyByGroupId(const QString &sourceGroupUuid, const QString &targetGroupUuid)
{
    std::vector<InvoiceDetailsEntityCompanion> copies;
    for (const InvoiceDetailsModel &row : findByParentId(sourceGroupUuid)) {
        // findByParentId returns deleted rows too, so rows whose is_deleted is NULL or true are
        // skipped here.
        if (!group_rows::isLive(row))
            continue;
        auto copy = group_rows::asCopy(row.toCompanion(), group_rows::newUuid());
        copy.invoiceGroupId = targetGroupUuid;
        copies.push_back(std::move(copy));
    }
    // All copies go in through one insertMany call; the count returned is the number of copies
    // built.
    insertMany(copies);
    return qint64(copies.size());
}

qint64 InvoiceDao::deleteByGroupIds(const QStringList &groupUuids)
{
    return group_rows::markDeletedByParents(*this, kParent, groupUuids);
}

} // namespace korvel
