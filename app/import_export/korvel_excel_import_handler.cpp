/*
 * Imports cheque or invoice groups from a workbook. The read* entry points ask for one .xlsx file
 * in the Downloads folder, and the import*File entry points run the shared importFile template
 * with a reader and a store step. importFile logs the start, reads the groups and stores them. The
 * first failure becomes an error toast and an Outcome; a success shows one or more success toasts.
 * The file selector passed to FileSelection is kept in a function-local static that
 * setFileSelector replaces.
 */
#include "import_export/korvel_excel_import_handler.h"

#include <QWidget>

#include "_zv_shared/core/global_utils.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "excel/excel_group_exchange.h"
#include "_zv_shared/core/file_selection.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

// A function-local static, so pickWorkbook and setFileSelector share one pointer. It starts null
// and is handed to FileSelection::openOne on every pick.
platform::FileSelectorChannel *&selectorSlot()
{
    static platform::FileSelectorChannel *selector = nullptr;
    return selector;
}

// An empty optional means no file was chosen, and the read* callers turn that into
// Outcome::cancelled without any toast.
std::optional<QString> pickWorkbook()
{
    // Downloads, where the exports and the sample workbooks are saved.
    return FileSelection::openOne(selectorSlot(), S::current().selectFile(),
                                  {{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}}, GlobalUtils::downloadsFolder());
}

// Read turns a path into a Result of groups, and Store turns those groups into a Result holding a
// list of strings, so the cheque and invoice imports share one flow while keeping their group
// types apart. A read failure gives refused and a store failure gives notStored, each after an
// error toast with the failure's message.
template <typename Read, typename Store>
KorvelExcelImportHandler::Outcome importFile(const QString &path, QWidget *context, Read read, Store store)
{
    ZvLogger::event(QStringLiteral("import started"), QStringLiteral("Excel"), {{QStringLiteral("file"), path}});
    const auto groups = read(path);
    if (groups.isFailure()) {
        KorvelToast::showErrorToast(context, groups.failure().message());
        return KorvelExcelImportHandler::Outcome::refused;
    }
    const Result<std::vector<QString>> stored = store(groups.value());
    if (stored.isFailure()) {
        KorvelToast::showErrorToast(context, stored.failure().message());
        return KorvelExcelImportHandler::Outcome::notStored;
    }
    // A plain workbook says so once per sheet; an export of this program, holding a whole
    // ledger of groups, once.
    const bool described =
        std::any_of(groups.value().begin(), groups.value().end(), [](const auto &g) { return g.described; });
    // For example, a plain workbook whose store step returns three strings gets three success
    // toasts, but only one if any read group is described. An empty list from a plain workbook
    // shows none.
    const std::size_t toasts = described ? 1 : stored.value().size();
    for (std::size_t i = 0; i < toasts; ++i)
        KorvelToast::showSuccessToast(context, S::current().excelImportSuccess());
    return KorvelExcelImportHandler::Outcome::stored;
}

} // namespace

void KorvelExcelImportHandler::setFileSelector(platform::FileSelectorChannel *selector)
{
    selectorSlot() = selector;
}

KorvelExcelImportHandler::Outcome KorvelExcelImportHandler::importChequesFile(const QString &path, QWidget *context)
{
    return importFile(
        path, context, [](const QString &file) { return ExcelGroupWorkbook::readCheques(file); },
        [](const auto &groups) {
            // The default interest live now, for groups the workbook gives none: changing the
            // default later leaves imported groups alone.
            return ExcelGroupImporter::storeChequeGroups(groups, KorvelGlobal::instance()->defaultInterest());
        });
}

KorvelExcelImportHandler::Outcome KorvelExcelImportHandler::importFactorsFile(const QString &path, QWidget *context)
{
    return importFile(
        path, context, [](const QString &file) { return ExcelGroupWorkbook::readFactors(file); },
        [](const auto &groups) { return ExcelGroupImporter::storeFactorGroups(groups); });
}

// The dialog and the import both run synchronously, so the Outcome already reflects the whole
// import.
KorvelExcelImportHandler::Outcome KorvelExcelImportHandler::readChequesExcel(QWidget *context)
{
    const std::optional<QString> path = pickWorkbook();
    return path ? importChequesFile(*path, context) : Outcome::cancelled;
}

KorvelExcelImportHandler::Outcome KorvelExcelImportHandler::readFactorsExcel(QWidget *context)
{
    const std::optional<QString> path = pickWorkbook();
    return path ? importFactorsFile(*path, context) : Outcome::cancelled;
}

} // namespace korvel
