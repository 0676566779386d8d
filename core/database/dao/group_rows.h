#pragma once
// The detail-row steps shared by the cheque and invoice data-access objects: read a group's rows,
// copy live rows into another group, mark a group's rows deleted.
#include "database/dao/base_dao.h"
#include "database/dao/group_query_support.h"

#include <QUuid>

namespace korvel::group_rows {

inline QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A copy is a new row that was never synchronised.
template <typename Companion>
Companion asCopy(Companion row, const QString &uuid)
{
    row.uuid = uuid;
    row.syncVer = std::optional<qint64>(0);
    row.isDeleted = std::optional<bool>(false);
    return row;
}

template <typename Table>
std::vector<typename Table::Record> findByParent(AppDatabase &db, const char *parentColumn, const QString &groupUuid)
{
    static const QString sqlHead = QStringLiteral("SELECT ") + group_query::columnList<Table>(QStringLiteral("d")) +
                                   QStringLiteral(" FROM ") + quoteIdentifier(QString::fromLatin1(Table::sqlName)) +
                                   QStringLiteral(" AS \"d\" WHERE \"d\".");
    const SqlRows rows =
        db.select(sqlHead + quoteIdentifier(QString::fromLatin1(parentColumn)) + QStringLiteral(" = ?"), {groupUuid});
    std::vector<typename Table::Record> out;
    out.reserve(rows.size());
    for (const SqlRow &row : rows)
        out.push_back(group_query::readRecordAt<Table>(row, 0));
    return out;
}

// Live as the generic reads count it: is_deleted = 0 (NULL is not live).
template <typename Record>
bool isLive(const Record &r)
{
    return r.isDeleted.has_value() && !*r.isDeleted;
}

template <typename Table>
qint64 markDeletedByParents(BaseDao<Table> &dao, const char *parentColumn, const QStringList &groupUuids)
{
    if (groupUuids.isEmpty())
        return 0;
    SqlArgs args{qint64(1), dao.getSystemChangeAt2()};
    for (const QString &uuid : groupUuids)
        args.push_back(uuid);
    args.push_back(qint64(0));
    return dao.db().update(QStringLiteral("UPDATE %1 SET \"is_deleted\" = ?, \"changed_at\" = ? WHERE %2 IN (%3) "
                                          "AND \"is_deleted\" = ?")
                               .arg(quoteIdentifier(dao.tableName()), quoteIdentifier(QString::fromLatin1(parentColumn)),
                                    group_query::placeholders(groupUuids.size())),
                           args);
}

} // namespace korvel::group_rows
