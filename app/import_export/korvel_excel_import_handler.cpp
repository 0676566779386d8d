#include "import_export/korvel_excel_import_handler.h"

#include <QWidget>

#include "_zv_shared/toast/korvel_toast.h"
#include "excel/excel_group_exchange.h"
#include "excel/excel_reader.h"
#include "_zv_shared/core/file_selection.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

platform::FileSelectorChannel *&selectorSlot()
{
    static platform::FileSelectorChannel *selector = nullptr;
    return selector;
}

std::optional<QString> pickWorkbook()
{
    return FileSelection::openOne(selectorSlot(), S::current().selectFile(),
                                  {{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}});
}

template <typename Model, typename Store>
KorvelExcelImportHandler::Outcome importFile(const QString &path, QWidget *context, Store store)
{
    ZvLogger::event(QStringLiteral("import started"), QStringLiteral("Excel"), {{QStringLiteral("file"), path}});
    const auto sheets =
        ExcelReader<Model>().readFile(path, Model::excelColumns(), Model::validate, Model::fromJson);
    if (sheets.isFailure()) {
        KorvelToast::showErrorToast(context, sheets.failure().message());
        return KorvelExcelImportHandler::Outcome::refused;
    }
    const Result<std::vector<QString>> stored = store(sheets.value());
    if (stored.isFailure()) {
        KorvelToast::showErrorToast(context, stored.failure().message());
        return KorvelExcelImportHandler::Outcome::notStored;
    }
    for (std::size_t i = 0; i < stored.value().size(); ++i)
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
    return importFile<ChequeExcelModel>(path, context, [](const auto &sheets) {
        // The default interest live now: changing the default later leaves imported groups alone.
        return ExcelGroupImporter::storeChequeSheets(sheets, KorvelGlobal::instance()->defaultInterest());
    });
}

KorvelExcelImportHandler::Outcome KorvelExcelImportHandler::importFactorsFile(const QString &path, QWidget *context)
{
    return importFile<FactorExcelModel>(path, context,
                                        [](const auto &sheets) { return ExcelGroupImporter::storeFactorSheets(sheets); });
}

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
