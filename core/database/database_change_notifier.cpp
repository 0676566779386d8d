/*
 * One static notifier serves every database; notifyWrite emits tablesChanged unless the operation
 * log writer is inside its unlogged scope.
 */
#include "database/database_change_notifier.h"

#include "database/operation_log_writer.h"

namespace korvel {

DatabaseChangeNotifier *DatabaseChangeNotifier::instance()
{
    static DatabaseChangeNotifier notifier;
    return &notifier;
}

void DatabaseChangeNotifier::notifyWrite(const AppDatabase *db)
{
    if (OperationLogWriter::instance().inUnloggedScope())
        return;
    emit instance()->tablesChanged(db);
}

} // namespace korvel
