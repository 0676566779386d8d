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
    explicit ExcelReaderBase(ExcelConfig config = {}) : _config(config) {}
    const ExcelConfig &config() const { return _config; }

    // The workbook file's bytes; the size is looked at before anything is read.
    Result<QByteArray> readFileBytes(const QString &path) const;

    static std::optional<ExcelValue> castCellFromString(const ExcelColumn &column, const QString &text);
    static std::optional<ExcelValue> castCellFromDouble(const ExcelColumn &column, double value);
    static std::optional<ExcelValue> castCellFromInteger(const ExcelColumn &column, qint64 value);
    static std::optional<ExcelValue> castCellFromBoolean(const ExcelColumn &column, bool value);
    static std::optional<ExcelValue> castCell(const ExcelColumn &column, const XlsxCell &cell);

protected:
    // For each sheet column, the layout column its header names (-1 for a column without a
    // header). Throws ExcelReadError for a header that is no title of the layout, or a title
    // given twice.
    static std::vector<int> mapHeader(const std::vector<XlsxCell> &header, const std::vector<ExcelColumn> &layout);
    // The value map of one data row; throws ExcelReadError for a value in a column without a header.
    static ExcelValueMap rowValues(const std::vector<XlsxCell> &row, const std::vector<int> &columnOf,
                                   const std::vector<ExcelColumn> &layout);
    // The same into a map reused from row to row: its entries are overwritten or removed rather
    // than made anew, which saves the allocations of a fresh map per row.
    static void rowValuesInto(const std::vector<XlsxCell> &row, const std::vector<int> &columnOf,
                              const std::vector<ExcelColumn> &layout, ExcelValueMap &values);
    static bool isBlank(const std::vector<XlsxCell> &row);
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
        if (bytes.size() > _config.maxFileBytes)
            return FailureModel(ExcelConfig::fileTooLargeText);
        try {
            std::vector<ExcelSheet<T>> result;
            for (const XlsxSheetData &sheet : XlsxPackage::decode(bytes, _config)) {
                ExcelSheet<T> out;
                out.name = sheet.name;
                if (!sheet.rows.empty()) {
                    const std::vector<int> columnOf = mapHeader(sheet.rows.front(), layout);
                    out.rows.reserve(sheet.rows.size() - 1);
                    ExcelValueMap values;
                    for (std::size_t i = 1; i < sheet.rows.size(); ++i) {
                        if (isBlank(sheet.rows[i]))
                            continue; // a blank line between rows is no record
                        rowValuesInto(sheet.rows[i], columnOf, layout, values);
                        std::optional<T> record = builder(values);
                        if (!record)
                            return FailureModel(ExcelConfig::readErrorText);
                        const auto [valid, message] = validator(*record, int(i) + 1);
                        if (!valid)
                            return FailureModel(message);
                        out.rows.push_back(std::move(*record));
                    }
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
