#include "excel/excel_reader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "logger/zv_logger.h"
#include "utils/korvel_utils.h"

namespace korvel {

namespace {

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

std::optional<ExcelValue> orDefault(const ExcelColumn &column)
{
    if (column.defaultWhenEmpty)
        return defaultOf(column.type);
    return std::nullopt;
}

} // namespace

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

std::optional<ExcelValue> ExcelReaderBase::castCellFromString(const ExcelColumn &column, const QString &text)
{
    if (text.isEmpty() || text == u"-")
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
    case ExcelColumnType::boolType:
        return text == u"true" || text == u"excel has value" || text == u"excel is value";
    case ExcelColumnType::textType: break;
    }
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

std::vector<int> ExcelReaderBase::mapHeader(const std::vector<XlsxCell> &header, const std::vector<ExcelColumn> &layout)
{
    static const ExcelColumn asText{QString(), QString(), ExcelColumnType::textType, false, {}};
    std::vector<int> columnOf(header.size(), -1);
    std::vector<bool> taken(layout.size(), false);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::optional<ExcelValue> value = castCell(asText, header[i]);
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
        columnOf[i] = found;
    }
    return columnOf;
}

ExcelValueMap ExcelReaderBase::rowValues(const std::vector<XlsxCell> &row, const std::vector<int> &columnOf,
                                         const std::vector<ExcelColumn> &layout)
{
    ExcelValueMap values;
    rowValuesInto(row, columnOf, layout, values);
    return values;
}

void ExcelReaderBase::rowValuesInto(const std::vector<XlsxCell> &row, const std::vector<int> &columnOf,
                                    const std::vector<ExcelColumn> &layout, ExcelValueMap &values)
{
    // Which layout column each sheet cell gives; a layout column no cell gives has no value.
    thread_local std::vector<const XlsxCell *> given;
    given.assign(layout.size(), nullptr);
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].kind == XlsxCell::Kind::empty)
            continue;
        if (i >= columnOf.size() || columnOf[i] < 0)
            throw ExcelReadError(ExcelReadError::Kind::malformed, "a value in a column without a title");
        given[std::size_t(columnOf[i])] = &row[i];
    }
    for (std::size_t c = 0; c < layout.size(); ++c) {
        const ExcelColumn &column = layout[c];
        std::optional<ExcelValue> v = given[c] ? castCell(column, *given[c]) : std::nullopt;
        if (v) {
            const auto it = values.find(column.key);
            if (it != values.end())
                it->second = std::move(*v);
            else
                values.emplace(column.key, std::move(*v));
        } else {
            values.erase(column.key);
        }
    }
}

bool ExcelReaderBase::isBlank(const std::vector<XlsxCell> &row)
{
    return std::all_of(row.begin(), row.end(), [](const XlsxCell &c) { return c.kind == XlsxCell::Kind::empty; });
}

QString ExcelReaderBase::refusalText(const ExcelReadError &error)
{
    if (error.kind() == ExcelReadError::Kind::tooManyRows)
        return ExcelConfig::tooManyRowsText;
    ZvLogger::warning(QStringLiteral("workbook refused"), QStringLiteral("Excel"), QString::fromUtf8(error.what()));
    return ExcelConfig::readErrorText;
}

} // namespace korvel
