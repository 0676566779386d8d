#pragma once
// The operation-log viewer's state: the entries of the mounted workspace loaded page by page
// (newest first), the filter in force, the count of matching entries and the users in the log.
// Reads go through OperationLogDao only; the clear marks this device's entries deleted and is
// allowed in a team workspace to its owner and admins only.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "account/current_member_model.h"
#include "database/dao/operation_log_dao.h"
#include "model/operation_log_type.h"
#include "shared/failure_model.h"

namespace korvel {

struct OperationLogFilter {
    std::optional<QString> userId;
    std::optional<QString> userName; // shown only; not part of equality
    std::optional<OperationLogType> operation;
    bool onlyFailures = false;

    bool isEmpty() const { return !userId && !operation && !onlyFailures; }
    bool isNotEmpty() const { return !isEmpty(); }
    // How many of the three parts are set (the filter button's badge).
    int activeCount() const { return (userId ? 1 : 0) + (operation ? 1 : 0) + (onlyFailures ? 1 : 0); }

    struct Changes {
        std::optional<QString> userId;
        std::optional<QString> userName;
        std::optional<OperationLogType> operation;
        std::optional<bool> onlyFailures;
        bool clearUser = false;
        bool clearOperation = false;
    };
    OperationLogFilter copyWith(const Changes &c) const;
    bool operator==(const OperationLogFilter &o) const
    {
        return userId == o.userId && operation == o.operation && onlyFailures == o.onlyFailures;
    }
};

class OperationLogRepo {
public:
    explicit OperationLogRepo(std::shared_ptr<OperationLogDao> dao) : _dao(std::move(dao)) {}
    std::vector<OperationLogModel> page(const OperationLogFilter &filter, int offset);
    qint64 countMatching(const OperationLogFilter &filter);
    std::vector<OperationLogActor> actors();
    qint64 clear();
    // None: no restriction; delete and softDelete go together.
    static QStringList _operationNames(std::optional<OperationLogType> operation);

private:
    std::shared_ptr<OperationLogDao> _dao;
};

class OperationLogsController : public QObject {
    Q_OBJECT
public:
    explicit OperationLogsController(std::shared_ptr<OperationLogRepo> repo, QObject *parent = nullptr);

    const std::vector<OperationLogModel> &logs() const { return _logs; }
    bool isLoading() const { return _isLoading; }
    bool isLoadingMore() const { return _isLoadingMore; }
    bool hasMore() const { return _hasMore; }
    const OperationLogFilter &filter() const { return _filter; }
    qint64 totalCount() const { return _totalCount; }
    const std::vector<OperationLogActor> &actors() const { return _actors; }

    void onInit();
    QCoro::Task<void> load();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> applyFilter(OperationLogFilter filter);
    QCoro::Task<void> clearFilters();
    QCoro::Task<void> toggleOnlyFailures();
    QCoro::Task<void> filterByUser();      // removes the user part
    QCoro::Task<void> filterByOperation(); // removes the operation part
    // Refused (false) when the current member may not clear this workspace's log.
    QCoro::Task<bool> clearLogs();

    // Personal workspace: anyone; team workspace: its owner and admins.
    static bool canClearLogs();
    static bool canClearLogs(bool teamWorkspace, const std::optional<CurrentMemberModel> &member);

signals:
    void changed();

private:
    std::shared_ptr<OperationLogRepo> _repo;
    std::vector<OperationLogModel> _logs;
    bool _isLoading = false;
    bool _isLoadingMore = false;
    bool _hasMore = true;
    OperationLogFilter _filter;
    qint64 _totalCount = 0;
    std::vector<OperationLogActor> _actors;
};

// Texts of an entry.
class OperationLogDisplay {
public:
    static QString title(const QString &operation, const QString &table);
    static QString _action(const QString &operation);
    static QString entityName(const QString &table);
    static QString byline(const QString &userLabel);
    static QString userLabel(const OperationLogModel &entry);
    static QString operationLabel(OperationLogType type);
    static bool isSameDay(qint64 a, qint64 b);
    // "Today", "Yesterday", else the Jalali date ("fa") or day/month/year; nowMs for tests.
    static QString dayGroup(qint64 createdAt, qint64 nowMs, const QString &language);
    static QString timeOf(qint64 ms);
};

// Builds the repository over the mounted workspace database and the controller over it, as a
// child of owner, and starts its first load. A failure (no workspace mounted, as while one is
// being switched) carries the database's message.
Result<OperationLogsController *> putOperationLogsController(QObject *owner);

} // namespace korvel
