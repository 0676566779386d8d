#pragma once
// Reads of the operation log for its viewer. Not a BaseDao: entries are never rewritten, only
// soft-deleted by the clear and by pruning. Operations throw the database's error.
#include "database/app_database.h"
#include "database/tables/operation_log_entity_table.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace korvel {

// One user of the log with the number of its entries.
struct OperationLogActor {
    QString userId;
    QString userName;
    qint64 operationCount = 0;

    bool operator==(const OperationLogActor &) const = default;
};

class OperationLogDao {
public:
    static constexpr int pageSize = 50;

    OperationLogDao() : _db(AppDatabase::appDB()) {}
    explicit OperationLogDao(std::shared_ptr<AppDatabase> db) : _db(std::move(db)) {}

    // Matching entries, newest first, at most pageSize, after skipping `offset` of them. An empty
    // set of operation names or an empty user id filters nothing.
    std::vector<OperationLogModel> query(int offset, bool onlyFailures, const QStringList &operations = {},
                                         const QString &userId = {});
    qint64 countMatching(bool onlyFailures, const QStringList &operations = {}, const QString &userId = {});
    // Every user of the log (deleted entries included) with the name of its newest entry, most
    // recently seen first.
    std::vector<OperationLogActor> getActors();
    // Soft-deletes every live entry but the `keep` newest (and those sharing the boundary entry's
    // time); returns how many.
    qint64 softTrimTo(int keep);
    // Marks every live entry deleted on this device only: the change stamps stay as they were, so
    // the sync does not carry the clear to the team's other devices. Returns how many.
    qint64 clearLocal();

private:
    std::pair<QString, SqlArgs> predicate(bool onlyFailures, const QStringList &operations, const QString &userId) const;
    std::shared_ptr<AppDatabase> _db;
};

} // namespace korvel
