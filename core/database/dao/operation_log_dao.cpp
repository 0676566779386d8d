/*
 * Builds the log viewer's SQL from one shared WHERE clause and its bound arguments, so the page
 * query and the count always filter alike. query adds ordering and paging, and countMatching wraps
 * the clause in a COUNT. getActors groups every entry by user. softTrimTo finds the time of the
 * first entry past the kept ones and soft-deletes from there back, while clearLocal marks every
 * live entry deleted without touching changed_at.
 */
#include "database/dao/operation_log_dao.h"

#include "database/dao/change_stamp.h"
#include "database/table/table_ops.h"

namespace korvel {

std::pair<QString, SqlArgs> OperationLogDao::predicate(bool onlyFailures, const QStringList &operations,
                                                        const QString &userId) const
{
    // The fixed IN list keeps only the four write operations; a caller's list is added as a second
    // IN, so a name outside these four matches nothing.
    QString where = QStringLiteral("\"is_deleted\" = ? AND \"operation\" IN (?, ?, ?, ?)");
    SqlArgs args{qint64(0), QString("insert"), QString("update"), QString("delete"), QString("softDelete")};
    if (!userId.isEmpty()) {
        where += QStringLiteral(" AND \"user_id\" = ?");
        args.push_back(userId);
    }
    if (!operations.isEmpty()) {
        QStringList marks;
        // One placeholder per name, with arguments in the same order: ["insert", "delete"] adds IN
        // (?, ?) and appends both names after any user id.
        for (const QString &op : operations) {
            marks << QStringLiteral("?");
            args.push_back(op);
        }
        where += QStringLiteral(" AND \"operation\" IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    // is_success = 0 keeps only the entries whose statement failed.
    if (onlyFailures) {
        where += QStringLiteral(" AND \"is_success\" = ?");
        args.push_back(qint64(0));
    }
    return {where, args};
}

std::vector<OperationLogModel> OperationLogDao::query(int offset, bool onlyFailures, const QStringList &operations,
                                                      const QString &userId)
{
    auto [where, args] = predicate(onlyFailures, operations, userId);
    // LIMIT and OFFSET come after the predicate's arguments, matching their placeholders; a
    // negative offset counts as 0, and offset 100 gives entries 101 to 150.
    args.push_back(qint64(pageSize));
    args.push_back(qint64(std::max(offset, 0)));
    const SqlRows rows = _db->select(
        QStringLiteral("SELECT * FROM \"OperationLogs\" WHERE %1 ORDER BY \"created_at\" DESC LIMIT ? OFFSET ?").arg(where),
        args);
    std::vector<OperationLogModel> out;
    out.reserve(rows.size());
    for (const SqlRow &row : rows)
        out.push_back(OperationLogModel::fromRow(row));
    return out;
}

qint64 OperationLogDao::countMatching(bool onlyFailures, const QStringList &operations, const QString &userId)
{
    const auto [where, args] = predicate(onlyFailures, operations, userId);
    // COUNT(*) always yields one row, so at(0) holds even when nothing matches.
    return _db->select(QStringLiteral("SELECT COUNT(*) AS \"n\" FROM \"OperationLogs\" WHERE %1").arg(where), args)
        .at(0)
        .integer(u"n");
}

std::vector<OperationLogActor> OperationLogDao::getActors()
{
    // With a single MAX() aggregate SQLite takes the bare columns from the row holding the maximum,
    // so user_name is that of the user's newest entry.
    const SqlRows rows = _db->select(QStringLiteral(
        "SELECT \"user_id\", \"user_name\", \"identity_source\", COUNT(*) AS \"op_count\", "
        "MAX(\"created_at\") AS \"last_seen\" FROM \"OperationLogs\" GROUP BY \"user_id\" ORDER BY \"last_seen\" DESC"));
    std::vector<OperationLogActor> out;
    for (const SqlRow &row : rows)
        out.push_back({row.text(u"user_id"), row.text(u"user_name"), row.integer(u"op_count")});
    return out;
}

qint64 OperationLogDao::softTrimTo(int keep)
{
    // OFFSET keep picks the (keep+1)th newest live entry as the boundary; keep 0 picks the newest,
    // so every live entry is trimmed, and a negative keep counts as 0.
    const SqlRows boundary = _db->select(
        QStringLiteral("SELECT \"created_at\" FROM \"OperationLogs\" WHERE \"is_deleted\" = ? "
                       "ORDER BY \"created_at\" DESC LIMIT 1 OFFSET ?"),
        {qint64(0), qint64(std::max(keep, 0))});
    // With at most `keep` live entries there is nothing to trim.
    if (boundary.empty())
        return 0;
    // Everything at or before the boundary's time goes, stamped with the current time: with times
    // 50, 40, 30, 20 and keep 2 the boundary is 30, so 30 and 20 are marked.
    return _db->update(QStringLiteral("UPDATE \"OperationLogs\" SET \"changed_at\" = ?, \"is_deleted\" = ? "
                                      "WHERE \"is_deleted\" = ? AND \"created_at\" <= ?"),
                       {ChangeStamp::nowMs(), qint64(1), qint64(0), boundary.front().integer(u"created_at")});
}

qint64 OperationLogDao::clearLocal()
{
    // Only is_deleted changes; changed_at is left as it was.
    return _db->update(QStringLiteral("UPDATE \"OperationLogs\" SET \"is_deleted\" = ? WHERE \"is_deleted\" = ?"),
                       {qint64(1), qint64(0)});
}

} // namespace korvel
