/*
 * Turns a workbook's bytes into typed cell values for the reader. readFileBytes and decode check
 * the size before anything is loaded or inflated. The castCell family converts one cell of any
 * kind into the value a layout column's type wants. SheetRows maps a sheet's header row to layout
 * columns once; next() then fills one reused value map, keeping an iterator per layout column into
 * it, so each row overwrites, swaps or erases entries instead of building a new map. refusalText
 * turns package refusals into the texts the user sees.
 */
#include "excel/excel_reader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "logger/zv_logger.h"
#include "utils/korvel_utils.h"

namespace korvel {

namespace {

// The zero of each column type: 0.0, 0, false, or an empty text; text falls out of the switch to
// the empty QString.
ExcelValue defaultOf(ExcelColumnType type)
{
    switch (type) {
    case ExcelColumnType::doubleType: return 0.0;
    case ExcelColumnType::intType: return qint64(0);
    case ExcelColumnType::boolType: return false;
    case ExcelColumnType::textType: break;
    }
    return QString();
}

// The value an empty or unreadable cell gets: the type's zero when the column asks for one,
// otherwise none, so the column's key is left out of the row's value map.
std::optional<ExcelValue> orDefault(const ExcelColumn &column)
{
    if (column.defaultWhenEmpty)
        return defaultOf(column.type);
    return std::nullopt;
}

} // namespace

// Existence, kind and size are checked through QFileInfo before opening, so an oversized file is
// refused unread; a missing path or a folder gives the read-error text.
Result<QByteArray> ExcelReaderBase::readFileBytes(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return FailureModel(ExcelConfig::readErrorText);
    if (info.size() > _config.maxFileBytes)
        return FailureModel(ExcelConfig::fileTooLargeText);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FailureModel(ExcelConfig::readErrorText);
    // Read one byte more than allowed, so a file that grew since the size check is still refused.
    QByteArray bytes = file.read(_config.maxFileBytes + 1);
    if (bytes.size() > _config.maxFileBytes)
        return FailureModel(ExcelConfig::fileTooLargeText);
    return bytes;
}

// Bytes passed straight to readBytes never went through readFileBytes, so the limit is checked
// here too. Any exception other than ExcelReadError becomes the plain read-error text.
Result<XlsxWorkbookCells> ExcelReaderBase::decode(const QByteArray &bytes) const
{
    if (bytes.size() > _config.maxFileBytes)
        return FailureModel(ExcelConfig::fileTooLargeText);
    try {
        return XlsxPackage::read(bytes, _config);
    } catch (const ExcelReadError &e) {
        return FailureModel(refusalText(e));
    } catch (const std::exception &) {
        return FailureModel(ExcelConfig::readErrorText);
    }
}

// A lone "-" counts as a blank cell. Example: " 12.5 " in a double column trims to 12.5; "abc" or
// a text that parses to infinity gives the column's default or none.
std::optional<ExcelValue> ExcelReaderBase::castCellFromString(const ExcelColumn &column, const QString &text)
{
    if (text.isEmpty() || (text.size() == 1 && text.front() == u'-'))
        return orDefault(column);
    bool ok = false;
    switch (column.type) {
    case ExcelColumnType::doubleType: {
        const double v = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
        return orDefault(column);
    }
    case ExcelColumnType::intType: {
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (ok)
            return v;
        return orDefault(column);
    }
    // Only these exact, case-sensitive texts give true; any other text, "TRUE" included, gives
    // false rather than none.
    case ExcelColumnType::boolType:
        return text == u"true" || text == u"excel has value" || text == u"excel is value";
    case ExcelColumnType::textType: break;
    }
    // A text column keeps its text as written, without trimming.
    return text;
}

std::optional<ExcelValue> ExcelReaderBase::castCellFromDouble(const ExcelColumn &column, double value)
{
    switch (column.type) {
    case ExcelColumnType::doubleType: return value;
    case ExcelColumnType::intType:
        // A whole number only: cutting 2.5 days to 2 would store a term nobody wrote.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18 || std::trunc(value) != value)
            return orDefault(column);
        return qint64(value);
    case ExcelColumnType::boolType: return value == 1.0;
    case ExcelColumnType::textType: break;
    }
    return KorvelUtils::plainNumberText(value);
}

std::optional<ExcelValue> ExcelReaderBase::castCellFromInteger(const ExcelColumn &column, qint64 value)
{
    switch (column.type) {
    case ExcelColumnType::doubleType: return double(value);
    case ExcelColumnType::intType: return value;
    // Only 1 is true; 0, 2 and -1 are all false.
    case ExcelColumnType::boolType: return value == 1;
    case ExcelColumnType::textType: break;
    }
    return QString::number(value);
}

std::optional<ExcelValue> ExcelReaderBase::castCellFromBoolean(const ExcelColumn &column, bool value)
{
    switch (column.type) {
    // A TRUE/FALSE cell is no amount and no term: taken as 1 or 0 it would store a wrong row.
    case ExcelColumnType::doubleType:
    case ExcelColumnType::intType: return orDefault(column);
    case ExcelColumnType::boolType: return value;
    case ExcelColumnType::textType: break;
    }
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Text, formula and date cells are all read through their text, so a date cell reaches a column as
// its text form.
std::optional<ExcelValue> ExcelReaderBase::castCell(const ExcelColumn &column, const XlsxCell &cell)
{
    switch (cell.kind) {
    case XlsxCell::Kind::empty: return std::nullopt;
    case XlsxCell::Kind::text:
    case XlsxCell::Kind::formula:
    case XlsxCell::Kind::date: return castCellFromString(column, cell.text);
    case XlsxCell::Kind::floating: return castCellFromDouble(column, cell.number);
    case XlsxCell::Kind::integer: return castCellFromInteger(column, cell.integer);
    case XlsxCell::Kind::boolean: return castCellFromBoolean(column, cell.flag);
    }
    return std::nullopt;
}

ExcelReaderBase::SheetRows::SheetRows(const XlsxWorkbookCells &workbook, const XlsxSheetCells &sheet,
                                      const std::vector<ExcelColumn> &layout)
    : _workbook(workbook), _sheet(sheet), _layout(layout), _given(layout.size(), nullptr),
      _entry(layout.size()), _present(layout.size(), 0)
{
    // This throwaway column has no default, so an empty or "-" header cell casts to none and is
    // skipped.
    static const ExcelColumn asText{QString(), QString(), ExcelColumnType::textType, false, {}};
    // Each column holds its own entry of the value map, so no two may share a key.
    for (std::size_t c = 0; c < layout.size(); ++c)
        for (std::size_t d = 0; d < c; ++d)
            if (layout[c].key == layout[d].key)
                throw std::logic_error("a layout gives one key twice");
    // One flag per layout column, so a title and another title of that same column cannot both
    // appear.
    std::vector<bool> taken(layout.size(), false);
    const std::vector<XlsxCellValue> &cells = sheet.cells;
    // Cells come in row order: the loop stops at the first cell past row 1, and that is where
    // next() starts. A layout column with no header is allowed and simply never gets a value.
    for (; _next < cells.size() && cells[_next].row == 1; ++_next) {
        const XlsxCellValue &cell = cells[_next];
        const std::optional<ExcelValue> value = cast(asText, cell);
        if (!value)
            continue;
        const QString title = std::get<QString>(*value).trimmed();
        int found = -1;
        for (std::size_t c = 0; c < layout.size() && found < 0; ++c)
            if (layout[c].title == title || layout[c].otherTitles.contains(title))
                found = int(c);
        if (found < 0)
            throw ExcelReadError(ExcelReadError::Kind::malformed, "unknown column title");
        if (taken[std::size_t(found)])
            throw ExcelReadError(ExcelReadError::Kind::malformed, "a column title appears twice");
        taken[std::size_t(found)] = true;
        // _columnOf grows to the highest titled sheet column; gaps stay -1, and next() refuses any
        // cell found in them.
        if (_columnOf.size() <= std::size_t(cell.column))
            _columnOf.resize(std::size_t(cell.column) + 1, -1);
        _columnOf[std::size_t(cell.column)] = found;
    }
}

// The span from the next cell's row to the last cell's row, blank rows included, so it is an upper
// bound for reserving. Example: next cell in row 2, last cell in row 11 gives 10.
std::size_t ExcelReaderBase::SheetRows::rowsAhead() const
{
    const std::vector<XlsxCellValue> &cells = _sheet.cells;
    return _next < cells.size() ? std::size_t(cells.back().row - cells[_next].row + 1) : 0;
}

// Like castCell, but a cell's text comes from the workbook's shared string table when it has an
// index there, otherwise from the sheet's own text.
std::optional<ExcelValue> ExcelReaderBase::SheetRows::cast(const ExcelColumn &column, const XlsxCellValue &cell) const
{
    switch (cell.kind) {
    case XlsxCell::Kind::empty: return std::nullopt;
    case XlsxCell::Kind::text:
    case XlsxCell::Kind::formula:
    case XlsxCell::Kind::date:
        if (cell.shared >= 0)
            return castCellFromString(column, _workbook.sharedString(std::size_t(cell.shared)));
        return castCellFromString(column, _workbook.text(_sheet, cell));
    case XlsxCell::Kind::floating: return castCellFromDouble(column, cell.number);
    case XlsxCell::Kind::integer: return castCellFromInteger(column, cell.integer);
    case XlsxCell::Kind::boolean: return castCellFromBoolean(column, cell.flag);
    }
    return std::nullopt;
}

// Takes every cell of the next row that has cells; rows without cells are never visited, so a
// blank line gives no record.
bool ExcelReaderBase::SheetRows::next()
{
    const std::vector<XlsxCellValue> &cells = _sheet.cells;
    if (_next >= cells.size())
        return false;
    // Which layout column each cell of the row gives; a layout column no cell gives has no value.
    _row = cells[_next].row;
    std::fill(_given.begin(), _given.end(), nullptr);
    for (; _next < cells.size() && cells[_next].row == _row; ++_next) {
        const XlsxCellValue &cell = cells[_next];
        const std::size_t column = std::size_t(cell.column);
        // Any cell in an untitled column refuses the sheet, whatever its kind.
        if (column >= _columnOf.size() || _columnOf[column] < 0)
            throw ExcelReadError(ExcelReadError::Kind::malformed, "a value in a column without a title");
        _given[std::size_t(_columnOf[column])] = &cell;
    }
    for (std::size_t c = 0; c < _layout.size(); ++c) {
        // A text column given the same shared string as in the row before (an offset date every
        // cheque of a sheet shares) keeps its entry: the value would be that very string again.
        if (_given[c] && _given[c]->shared >= 0 && _present[c] && _layout[c].type == ExcelColumnType::textType) {
            const QString &text = _workbook.sharedString(std::size_t(_given[c]->shared));
            const QString *held = std::get_if<QString>(&_entry[c]->second);
            // The skip needs the held text to be that same shared data, and neither empty nor "-",
            // since those cast to a default or none instead of the text.
            if (held && !text.isEmpty() && !(text.size() == 1 && text.front() == u'-') && held->isSharedWith(text)
                && held->constData() == text.constData() && held->size() == text.size())
                continue;
        }
        std::optional<ExcelValue> v = _given[c] ? cast(_layout[c], *_given[c]) : std::nullopt;
        // A value for a column already in the map is written over its entry, which keeps _entry[c]
        // pointing at it.
        if (v) {
            if (_present[c]) {
                ExcelValue &slot = _entry[c]->second;
                // Most columns keep their type from row to row: assigned in place, without the
                // variant's general assignment.
                if (slot.index() == v->index()) {
                    if (double *d = std::get_if<double>(&slot))
                        *d = std::get<double>(*v);
                    else if (qint64 *i = std::get_if<qint64>(&slot))
                        *i = std::get<qint64>(*v);
                    else if (bool *b = std::get_if<bool>(&slot))
                        *b = std::get<bool>(*v);
                    else
                        std::get<QString>(slot).swap(std::get<QString>(*v));
                } else {
                    slot = std::move(*v);
                }
            } else {
                // The returned iterator is kept, so later rows reach this entry without looking up
                // its key.
                _entry[c] = _values.insert_or_assign(_layout[c].key, std::move(*v)).first;
                _present[c] = 1;
            }
        } else if (_present[c]) {
            _values.erase(_entry[c]);
            _present[c] = 0;
        }
    }
    return true;
}

// Only too many rows has its own text; every other refusal is logged with its detail and shown as
// the general read error.
QString ExcelReaderBase::refusalText(const ExcelReadError &error)
{
    if (error.kind() == ExcelReadError::Kind::tooManyRows)
        return ExcelConfig::tooManyRowsText;
    ZvLogger::warning(QStringLiteral("workbook refused"), QStringLiteral("Excel"), QString::fromUtf8(error.what()));
    return ExcelConfig::readErrorText;
}

} // namespace korvel
