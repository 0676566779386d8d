/*
 * Installs a callback into the app scaffold that starts one run for a page; run awaits the backup
 * handler's due check and, if the page still exists, shows a success or error toast, and nothing
 * for other outcomes.
 */
#include "settings/backup/automatic_backup_check.h"

#include <QPointer>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "backup/backup_handler.h"
#include "generated/l10n.h"

namespace korvel {

void AutomaticBackupCheck::install()
{
    // The returned task is discarded: the run continues on its own.
    AppScaffold::setBackupCheck([](QWidget *page) { (void)run(page); });
}

QCoro::Task<void> AutomaticBackupCheck::run(QWidget *page)
{
    QPointer<QWidget> shown(page);
    const BackupHandler::AutoOutcome outcome = co_await BackupHandler::instance().runAutomaticBackupIfDue();
    // The QPointer is null once the page was deleted during the await.
    if (!shown)
        co_return;
    if (outcome.result == BackupHandler::AutoResult::succeeded)
        KorvelToast::showSuccessToast(shown, S::current().backupSuccessfulShort());
    else if (outcome.result == BackupHandler::AutoResult::failed)
        KorvelToast::showErrorToast(shown, outcome.error);
}

} // namespace korvel
