/*
 * Holds the filter, paging and texts of the operation-log screen. OperationLogRepo turns a filter
 * into DAO queries. The controller loads the first page, the matching count and the actor list
 * together, appends further pages by offset, and reloads from scratch when the filter changes or
 * the log is cleared. Queued log writes are flushed before each full load and before clearing.
 * OperationLogDisplay supplies the localized titles, bylines and day groups, and
 * putOperationLogsController builds the repository on the app database and starts the first load.
 */
#include "operation_logs/operation_logs_controller.h"

#include <QDateTime>

#include "account/permission_manager.h"
#include "database/app_database.h"
#include "database/operation_log_writer.h"
#include "generated/l10n.h"
#include "utils/jalali_date.h"
#include "workspace/workspace_manager.h"
#include "utils/date_time_utils.h"

namespace korvel {

OperationLogFilter OperationLogFilter::copyWith(const Changes &c) const
{
    OperationLogFilter f = *this;
    // clearUser wins over a userId or userName given in the same change, and clearOperation
    // likewise beats operation. onlyFailures changes only when it is given.
    if (c.clearUser) {
        f.userId.reset();
        f.userName.reset();
    } else {
        if (c.userId)
            f.userId = c.userId;
        if (c.userName)
            f.userName = c.userName;
    }
    if (c.clearOperation)
        f.operation.reset();
    else if (c.operation)
        f.operation = c.operation;
    if (c.onlyFailures)
        f.onlyFailures = *c.onlyFailures;
    return f;
}

QStringList OperationLogRepo::_operationNames(std::optional<OperationLogType> operation)
{
    if (!operation)
        return {};
    // Hard and soft deletes are filtered as one operation, so either type matches rows logged
    // under both names. Without an operation the list is empty.
    if (*operation == OperationLogType::delete_ || *operation == OperationLogType::softDelete)
        return {QStringLiteral("delete"), QStringLiteral("softDelete")};
    return {enumName(*operation)};
}

std::vector<OperationLogModel> OperationLogRepo::page(const OperationLogFilter &f, int offset)
{
    // A missing user is passed to the DAO as an empty string.
    return _dao->query(offset, f.onlyFailures, _operationNames(f.operation), f.userId.value_or(QString()));
}

qint64 OperationLogRepo::countMatching(const OperationLogFilter &f)
{
    return _dao->countMatching(f.onlyFailures, _operationNames(f.operation), f.userId.value_or(QString()));
}

std::vector<OperationLogActor> OperationLogRepo::actors()
{
    return _dao->getActors();
}

qint64 OperationLogRepo::clear()
{
    return _dao->clearLocal();
}

OperationLogsController::OperationLogsController(std::shared_ptr<OperationLogRepo> repo, QObject *parent)
    : QObject(parent), _repo(std::move(repo))
{
}

void OperationLogsController::onInit()
{
    // Starts the load task and connects its completion to a no-op, so onInit returns without
    // waiting.
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> OperationLogsController::load()
{
    _isLoading = true;
    emit changed();
    // The guard's destructor clears the flag and emits on every exit from the coroutine, including
    // an exception thrown by the flush or the repository.
    struct Done {
        OperationLogsController *c;
        ~Done()
        {
            c->_isLoading = false;
            emit c->changed();
        }
    } done{this};
    // Flushing first puts entries still queued in the writer into this page and into the count.
    OperationLogWriter::instance().flush();
    auto page = _repo->page(_filter, 0);
    const qint64 count = _repo->countMatching(_filter);
    auto actors = _repo->actors();
    // A full page means more may follow; a shorter page, including an empty one, ends paging.
    _hasMore = page.size() == std::size_t(OperationLogDao::pageSize);
    _logs = std::move(page);
    _totalCount = count;
    _actors = std::move(actors);
    co_return;
}

QCoro::Task<void> OperationLogsController::loadMore()
{
    // Refuses while either load runs or after a short page, so no page is fetched twice or past
    // the end.
    if (_isLoadingMore || _isLoading || !_hasMore)
        co_return;
    _isLoadingMore = true;
    emit changed();
    struct Done {
        OperationLogsController *c;
        ~Done()
        {
            c->_isLoadingMore = false;
            emit c->changed();
        }
    } done{this};
    // The offset is the number of rows already held, so the next page starts right after them.
    auto page = _repo->page(_filter, int(_logs.size()));
    _hasMore = page.size() == std::size_t(OperationLogDao::pageSize);
    for (auto &e : page)
        _logs.push_back(std::move(e));
    co_return;
}

QCoro::Task<void> OperationLogsController::applyFilter(OperationLogFilter filter)
{
    // An equal filter keeps the current list and runs no query.
    if (filter == _filter)
        co_return;
    _filter = std::move(filter);
    // Emptied before load, so the changed signal that load emits at its start shows no rows from
    // the old filter.
    _logs.clear();
    _hasMore = true;
    co_await load();
}

QCoro::Task<void> OperationLogsController::clearFilters()
{
    co_await applyFilter(OperationLogFilter{});
}

QCoro::Task<void> OperationLogsController::toggleOnlyFailures()
{
    OperationLogFilter::Changes c;
    c.onlyFailures = !_filter.onlyFailures;
    co_await applyFilter(_filter.copyWith(c));
}

// Removes the user restriction and reloads; when no user was set, the filter stays equal and
// nothing happens.
QCoro::Task<void> OperationLogsController::filterByUser()
{
    OperationLogFilter::Changes c;
    c.clearUser = true;
    co_await applyFilter(_filter.copyWith(c));
}

// Same as filterByUser, for the operation restriction.
QCoro::Task<void> OperationLogsController::filterByOperation()
{
    OperationLogFilter::Changes c;
    c.clearOperation = true;
    co_await applyFilter(_filter.copyWith(c));
}

// Only a current licensed workspace counts as a team; with no manager or no workspace, the logs
// may be cleared.
bool OperationLogsController::canClearLogs()
{
    const WorkspaceManager *manager = WorkspaceManager::instanceOrNull();
    const bool team = manager && manager->current() && manager->current()->kind == WorkspaceKind::licensed;
    return canClearLogs(team, PermissionManager::currentMember());
}

bool OperationLogsController::canClearLogs(bool teamWorkspace, const std::optional<CurrentMemberModel> &member)
{
    if (!teamWorkspace)
        return true;
    // A team's log is the team's record: nobody signed in, or a plain member, may not clear it.
    return member && (member->role == MemberRole::owner || member->role == MemberRole::admin);
}

// Refuses without touching anything when not allowed. The flush before clear makes queued entries
// get cleared too, and the emptied state is announced before the reload.
QCoro::Task<bool> OperationLogsController::clearLogs()
{
    if (!canClearLogs())
        co_return false;
    OperationLogWriter::instance().flush();
    _repo->clear();
    _logs.clear();
    _totalCount = 0;
    _hasMore = false;
    emit changed();
    co_await load();
    co_return true;
}

// ---- texts ----

QString OperationLogDisplay::_action(const QString &operation)
{
    const S &s = S::current();
    // insert is an add, both delete names are a delete, and any other operation is an edit.
    if (operation == QLatin1String("insert"))
        return s.actionAdd();
    if (operation == QLatin1String("delete") || operation == QLatin1String("softDelete"))
        return s.actionDelete();
    return s.actionEdit();
}

// An unknown table name falls back to the unknown-entity text rather than showing the raw name.
QString OperationLogDisplay::entityName(const QString &table)
{
    const S &s = S::current();
    if (table == QLatin1String("CheckDetails")) return s.entityCheck();
    if (table == QLatin1String("CheckGroups")) return s.entityCheckGroup();
    if (table == QLatin1String("InvoiceDetails")) return s.entityInvoice();
    if (table == QLatin1String("InvoiceGroups")) return s.entityInvoiceGroup();
    if (table == QLatin1String("Media")) return s.entityImage();
    if (table == QLatin1String("Notifications")) return s.entityNotification();
    if (table == QLatin1String("PrintConfig")) return s.entityPrintConfig();
    return s.entityUnknown();
}

QString OperationLogDisplay::title(const QString &operation, const QString &table)
{
    return _action(operation) + QLatin1Char(' ') + entityName(table);
}

QString OperationLogDisplay::byline(const QString &userLabel)
{
    return S::current().logByUser(userLabel);
}

// Uses the stored name first. Without one, rows logged under a device identity read as guest and
// all others as unknown.
QString OperationLogDisplay::userLabel(const OperationLogModel &e)
{
    if (!e.userName.isEmpty())
        return e.userName;
    if (e.identitySource == QLatin1String("device"))
        return S::current().logGuestUser();
    return S::current().logUnknownUser();
}

QString OperationLogDisplay::operationLabel(OperationLogType type)
{
    // The default maps every other type to edit, matching _action.
    switch (type) {
    case OperationLogType::insert: return S::current().actionAdd();
    case OperationLogType::delete_:
    case OperationLogType::softDelete: return S::current().actionDelete();
    default: return S::current().actionEdit();
    }
}

// Compares local calendar dates, so two moments a minute apart across midnight fall on different
// days.
bool OperationLogDisplay::isSameDay(qint64 a, qint64 b)
{
    return QDateTime::fromMSecsSinceEpoch(a).date() == QDateTime::fromMSecsSinceEpoch(b).date();
}

// Counts local calendar days, so 23:59 yesterday against 00:01 today is 1 day, "yesterday". Two or
// more days, or a future day giving a negative count, falls to the formatted date.
QString OperationLogDisplay::dayGroup(qint64 createdAt, qint64 nowMs, const QString &language)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(createdAt).date();
    const qint64 days = day.daysTo(QDateTime::fromMSecsSinceEpoch(nowMs).date());
    if (days == 0)
        return S::current().today();
    if (days == 1)
        return S::current().yesterday();
    return DateTimeUtils::getDayMonthYearFormat(day, language);
}

QString OperationLogDisplay::timeOf(qint64 ms)
{
    // Uses a 24-hour clock with leading zeros, for example "09:05".
    return QDateTime::fromMSecsSinceEpoch(ms).time().toString(QStringLiteral("HH:mm"));
}

// A failure to build the DAO on the app database comes back as a failure instead of throwing. On
// success, owner parents the controller through QObject, and onInit starts the first load.
Result<OperationLogsController *> putOperationLogsController(QObject *owner)
{
    Result<std::shared_ptr<OperationLogRepo>> repo = catchToResult([] {
        return std::make_shared<OperationLogRepo>(std::make_shared<OperationLogDao>(AppDatabase::appDB()));
    });
    if (repo.isFailure())
        return repo.failure();
    auto *vm = new OperationLogsController(std::move(repo).value(), owner);
    vm->onInit();
    return vm;
}

} // namespace korvel
