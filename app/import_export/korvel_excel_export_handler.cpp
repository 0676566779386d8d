/*
 * Runs the Excel exports and sample writes as coroutines: each makes a private temporary folder,
 * writes the workbook into it through ExcelGroupExporter, then awaits the copy into Downloads,
 * reporting failures as toasts given the context. The context is held through a QPointer, so a
 * widget destroyed during the await is not used afterwards. The four public entry points only
 * choose cheques or invoices. The temporary folder lives until the coroutine ends, after the copy
 * has been awaited.
 */
#include "import_export/korvel_excel_export_handler.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>
#include <QWidget>

#include "_zv_shared/core/global_utils.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "excel/excel_group_exchange.h"
#include "generated/l10n.h"
#include "logger/zv_logger.h"
#include "media_store/uuid_utils.h"
#include "utils/ui_language.h"

namespace korvel {

namespace {

// A folder of this run's own (mode 0700) for the files it writes before they are copied to
// Downloads: a shared folder would let two runs (two users, two test programs) write and read
// the same name at once. Removed, with what it holds, when the run ends.
std::unique_ptr<QTemporaryDir> runFolder()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("korvel-excel-XXXXXX")));
    // A folder that cannot be made yields null, which each caller turns into an error toast before
    // writing anything.
    if (!dir->isValid())
        return nullptr;
    return dir;
}

QCoro::Task<void> exportAll(QWidget *context, bool cheques)
{
    QPointer<QWidget> guard(context);
    // The folder is held for the coroutine's whole life: QTemporaryDir removes it on destruction,
    // so it has to outlast the awaited copy below.
    const std::unique_ptr<QTemporaryDir> dir = runFolder();
    if (!dir) {
        KorvelToast::showErrorToast(guard);
        co_return;
    }
    const QString folder = dir->path();
    const QString language = currentUiLanguage();
    const qint64 now = UtcTimestamp::nowMs();
    const Result<ExcelGroupExporter::Export> exported = cheques
                                                            ? ExcelGroupExporter::exportAllCheques(folder, language, now)
                                                            : ExcelGroupExporter::exportAllFactors(folder, language, now);
    if (exported.isFailure()) {
        KorvelToast::showErrorToast(guard, exported.failure().message());
        co_return;
    }
    // An empty store is a warning, not a failure, and nothing is copied.
    if (exported.value().outcome == ExcelGroupExporter::Outcome::noGroups) {
        KorvelToast::showWarningToast(guard, cheques ? S::current().noChequesRegistered()
                                                     : S::current().noFactorsRegistered());
        co_return;
    }
    const Result<QString> saved = co_await GlobalUtils::saveInDownloadFolderInWindows(exported.value().file, guard);
    // The failure toast is skipped when the context went away during the await.
    if (saved.isFailure() && guard)
        KorvelToast::showErrorToast(guard, saved.failure().message());
}

QCoro::Task<void> saveSample(QWidget *context, bool cheques)
{
    QPointer<QWidget> guard(context);
    const std::unique_ptr<QTemporaryDir> dir = runFolder();
    if (!dir) {
        KorvelToast::showErrorToast(guard);
        co_return;
    }
    const Result<QString> written =
        cheques ? ExcelGroupExporter::writeChequeSample(dir->path(), currentUiLanguage(), UtcTimestamp::nowMs())
                : ExcelGroupExporter::writeFactorSample(dir->path(), currentUiLanguage(), UtcTimestamp::nowMs());
    if (written.isFailure()) {
        KorvelToast::showErrorToast(guard);
        co_return;
    }
    // Unlike the exports, the sample also stops when the context is only hidden, not just when it
    // is destroyed.
    if (!guard || !guard->isVisible())
        co_return; // the sheet was closed meanwhile
    const Result<QString> saved = co_await GlobalUtils::saveInDownloadFolderInWindows(written.value(), guard);
    if (saved.isFailure() && guard)
        KorvelToast::showErrorToast(guard);
}

} // namespace

const ExcelConfig &KorvelExcelExportHandler::config()
{
    // A function-local static, built on the first call and shared by every caller after it.
    static const ExcelConfig shared;
    return shared;
}

QCoro::Task<void> KorvelExcelExportHandler::exportAllCheques(QWidget *context)
{
    return exportAll(context, true);
}

QCoro::Task<void> KorvelExcelExportHandler::exportAllFactors(QWidget *context)
{
    return exportAll(context, false);
}

QCoro::Task<void> KorvelExcelExportHandler::saveChequeSampleToDownloads(QWidget *context)
{
    return saveSample(context, true);
}

QCoro::Task<void> KorvelExcelExportHandler::saveFactorSampleToDownloads(QWidget *context)
{
    return saveSample(context, false);
}

} // namespace korvel
