#pragma once
// Reads a workbook into records, one list per sheet: every sheet's row 1 is its header, each
// further row becomes a value map keyed by the layout's column keys, the record builder turns the
// map into a record and the row validator accepts or refuses it. All or nothing: one refused row,
// one unknown header or one unreadable part and no sheet is handed back.
//
// Columns are found by the title in their header cell, not by position, so a workbook whose
// columns were moved reads the same. Titles of either interface language are accepted.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "excel/excel_config.h"
#include "excel/xlsx_package.h"
#include "shared/failure_model.h"

namespace korvel {

// The record-independent part of the reader.
class ExcelReaderBase {
public:
    using SheetFilter = std::function<bool(const QString &sheetName)>;

    explicit ExcelReaderBase(ExcelConfig config = {}) : _config(config) {}
    const ExcelConfig &config() const { return _config; }

    // The workbook file's bytes; the size is looked at before anything is read.
    Result<QByteArray> readFileBytes(const QString &path) const;
    // The package's sheets as cells; the size is looked at before anything is inflated.
    Result<XlsxWorkbookCells> decode(const QByteArray &bytes) const;

    static std::optional<ExcelValue> castCellFromString(const ExcelColumn &column, const QString &text);
    static std::optional<ExcelValue> castCellFromDouble(const ExcelColumn &column, double value);
    static std::optional<ExcelValue> castCellFromInteger(const ExcelColumn &column, qint64 value);
    static std::optional<ExcelValue> castCellFromBoolean(const ExcelColumn &column, bool value);
    static std::optional<ExcelValue> castCell(const ExcelColumn &column, const XlsxCell &cell);

protected:
    // The data rows of one sheet, one at a time, each as the value map keyed by the layout's column
    // keys. The map is reused from row to row: its entries are overwritten or removed rather than
    // made anew, which saves the allocations of a fresh map per row.
    class SheetRows {
    public:
        // Maps the header (row 1). Throws ExcelReadError for a header cell that is no title of
        // the layout, or a title given twice.
        SheetRows(const XlsxWorkbookCells &workbook, const XlsxSheetCells &sheet, const std::vector<ExcelColumn> &layout);
        SheetRows(const SheetRows &) = delete; // holds iterators into its own map
        SheetRows &operator=(const SheetRows &) = delete;
        // Moves to the next row holding a value; false after the last. Throws ExcelReadError for a
        // value in a column without a title.
        bool next();
        // The 1-based number of the row in the sheet, the first data row being 2.
        int row() const { return _row; }
        const ExcelValueMap &values() const { return _values; }
        // At most this many data rows follow.
        std::size_t rowsAhead() const;

    private:
        std::optional<ExcelValue> cast(const ExcelColumn &column, const XlsxCellValue &cell) const;

        const XlsxWorkbookCells &_workbook;
        const XlsxSheetCells &_sheet;
        const std::vector<ExcelColumn> &_layout;
        std::size_t _next = 0;              // the first cell not read yet
        int _row = 0;
        std::vector<int> _columnOf;         // per sheet column, its layout column (-1 for none)
        std::vector<const XlsxCellValue *> _given; // per layout column, the current row's cell
        ExcelValueMap _values;
        std::vector<ExcelValueMap::iterator> _entry; // per layout column, its entry in _values
        std::vector<char> _present;
    };

    // The user-facing text of a refusal.
    static QString refusalText(const ExcelReadError &error);

    ExcelConfig _config;
};

template <typename T>
class ExcelReader : public ExcelReaderBase {
public:
    // (valid, message); the message is empty for a valid row. `row` is the 1-based row number
    // in the sheet, the first data row being 2.
    using RowValidator = std::function<std::pair<bool, QString>(const T &record, int row)>;
    using RecordBuilder = std::function<std::optional<T>(const ExcelValueMap &values)>;

    using ExcelReaderBase::ExcelReaderBase;

    Result<std::vector<ExcelSheet<T>>> readFile(const QString &path, const std::vector<ExcelColumn> &layout,
                                                const RowValidator &validator, const RecordBuilder &builder) const
    {
        const Result<QByteArray> bytes = readFileBytes(path);
        if (bytes.isFailure())
            return bytes.failure();
        return readBytes(bytes.value(), layout, validator, builder);
    }

    Result<std::vector<ExcelSheet<T>>> readBytes(const QByteArray &bytes, const std::vector<ExcelColumn> &layout,
                                                 const RowValidator &validator, const RecordBuilder &builder) const
    {
        const Result<XlsxWorkbookCells> workbook = decode(bytes);
        if (workbook.isFailure())
            return workbook.failure();
        return readSheets(workbook.value(), layout, validator, builder);
    }

    // The sheets `take` accepts (every sheet without one) of a decoded workbook: a workbook that
    // holds sheets of different layouts is decoded once and read a layout at a time.
    Result<std::vector<ExcelSheet<T>>> readSheets(const XlsxWorkbookCells &workbook, const std::vector<ExcelColumn> &layout,
                                                  const RowValidator &validator, const RecordBuilder &builder,
                                                  const SheetFilter &take = {}) const
    {
        try {
            std::vector<ExcelSheet<T>> result;
            result.reserve(workbook.sheets.size());
            for (const XlsxSheetCells &sheet : workbook.sheets) {
                if (take && !take(sheet.name))
                    continue;
                ExcelSheet<T> out;
                out.name = sheet.name;
                SheetRows rows(workbook, sheet, layout);
                out.rows.reserve(rows.rowsAhead());
                while (rows.next()) { // a blank line between rows is no record
                    std::optional<T> record = builder(rows.values());
                    if (!record)
                        return FailureModel(ExcelConfig::readErrorText);
                    const auto [valid, message] = validator(*record, rows.row());
                    if (!valid)
                        return FailureModel(message);
                    out.rows.push_back(std::move(*record));
                }
                result.push_back(std::move(out));
            }
            return result;
        } catch (const ExcelReadError &e) {
            return FailureModel(refusalText(e));
        } catch (const std::exception &e) {
            return FailureModel(ExcelConfig::readErrorText);
        }
    }
};

} // namespace korvel
