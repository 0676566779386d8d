#pragma once
// Exports every cheque of every cheque group, or every invoice row of every invoice group, into a
// workbook (a zip of workbooks past 3000 rows) and hands it to the Downloads folder.
#include <QCoro/QCoroTask>

#include "excel/excel_config.h"

class QWidget;

namespace korvel {

class KorvelExcelExportHandler {
public:
    static const ExcelConfig &config();

    // Complete when the file is in Downloads (and its dialog closed), or after the toast that
    // says why not.
    static QCoro::Task<void> exportAllCheques(QWidget *context);
    static QCoro::Task<void> exportAllFactors(QWidget *context);

    // The sample workbook of the cheque or invoice import, written in the interface language and
    // handed to Downloads while the context is still shown.
    static QCoro::Task<void> saveChequeSampleToDownloads(QWidget *context);
    static QCoro::Task<void> saveFactorSampleToDownloads(QWidget *context);
};

} // namespace korvel
