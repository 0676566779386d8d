// libFuzzer entry: a workbook package as the import reads it (unzip, inflate, shared strings,
// styles, sheets), and every text cell it hands back.
#include <QByteArray>
#include <cstdint>

#include "excel/xlsx_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    korvel::ExcelConfig config;
    try {
        const korvel::XlsxWorkbookCells book = korvel::XlsxPackage::read(bytes, config);
        for (const korvel::XlsxSheetCells &sheet : book.sheets)
            for (const korvel::XlsxCellValue &cell : sheet.cells)
                if (cell.kind == korvel::XlsxCell::Kind::text || cell.kind == korvel::XlsxCell::Kind::formula
                    || cell.kind == korvel::XlsxCell::Kind::date)
                    (void)book.text(sheet, cell);
    } catch (const korvel::ExcelReadError &) {
    }
    return 0;
}
