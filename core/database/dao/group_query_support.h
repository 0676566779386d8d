#pragma once
// What the cheque-group and invoice-group queries share: reading records by column position,
// the search pattern, range tests and the in-memory sort of loaded groups.
#include "utils/exact_decimal.h"
#include "database/sql/sql_value.h"
#include "database/table/table_ops.h"
#include "model/color_tag_type.h"
#include "model/range_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace korvel::group_query {

// "alias"."col", ... in the table's column order, so a record can be read back by position
// whatever the column order of the stored table is.
template <typename Table>
QString columnList(const QString &alias)
{
    QStringList parts;
    TableOps<Table>::forEachColumn(
        [&](const auto &c) { parts << quoteIdentifier(alias) + QLatin1Char('.') + quoteIdentifier(c.sqlName()); });
    return parts.join(QStringLiteral(", "));
}

template <typename Table>
int columnCount()
{
    return int(std::tuple_size_v<std::decay_t<decltype(Table::columns())>>);
}

template <typename Table>
int columnIndex(const char *sqlName)
{
    int index = 0, found = -1;
    TableOps<Table>::forEachColumn([&](const auto &c) {
        if (found < 0 && qstrcmp(c.name, sqlName) == 0)
            found = index;
        ++index;
    });
    return found;
}

// The record whose columns start at `first` in the row (the order of columnList). A NULL in a NOT
// NULL column or a value of the wrong kind throws DataFormatError.
template <typename Table>
typename Table::Record readRecordAt(const SqlRow &row, int first)
{
    typename Table::Record r;
    int i = first;
    TableOps<Table>::forEachColumn([&](const auto &c) {
        using C = std::decay_t<decltype(c)>;
        const SqlValue &v = row.at(i++);
        if constexpr (!C::nullable) {
            if (isSqlNull(v))
                throw DataFormatError("Null value read from the NOT NULL column " + std::string(Table::sqlName) + "." +
                                      c.name);
        }
        try {
            r.*(c.field) = FieldTraits<typename C::Field>::fromSql(v, EnumReadMode::FallbackFirst);
        } catch (const DataFormatError &e) {
            throw DataFormatError(std::string(Table::sqlName) + "." + c.name + ": " + e.what());
        }
    });
    return r;
}

// The LIKE pattern of a search text, bound as a parameter: none when the text is blank, otherwise
// "%", the lower-cased untrimmed text and "%". '%' and '_' in the text act as wildcards.
std::optional<QString> likePattern(const std::optional<QString> &searchText);

// "?, ?, ?" for n placeholders.
QString placeholders(qsizetype n);

// The colour names of a colour filter, without repeats.
QStringList colorNames(const QList<ColorTagType> &colors);

// True when the range is absent, open, or holds the value (bounds inclusive).
template <typename T>
bool passes(const std::optional<RangeModel<T>> &range, const T &value)
{
    return !range || range->contains(value);
}

inline std::optional<RangeModel<qint64>> toMsRange(const std::optional<RangeModel<QDateTime>> &range)
{
    if (!range)
        return std::nullopt;
    RangeModel<qint64> ms;
    if (range->from)
        ms.from = range->from->toMSecsSinceEpoch();
    if (range->to)
        ms.to = range->to->toMSecsSinceEpoch();
    return ms;
}

// The sum of the rows' prices as the user typed them (each read through its shortest decimal
// text), rounded once: 1000.1 three times is 3000.3, as the calculators give it.
template <typename Rows>
double exactPriceSum(const Rows &rows)
{
    exact::int128 sum = 0;
    int scale = 0;
    bool fits = true;
    for (const auto &row : rows) {
        const auto d = exact::smallDecimal(row.price);
        if (!d) {
            fits = false;
            break;
        }
        exact::int128 scaled = sum, term = d->mantissa;
        if (d->scale > scale) {
            fits = exact::mulChecked(sum, exact::pow10i(d->scale - scale), scaled);
            scale = d->scale;
        } else {
            fits = exact::mulChecked(term, exact::pow10i(scale - d->scale), term);
        }
        if (!fits || !exact::addChecked(scaled, term, sum)) {
            fits = false;
            break;
        }
    }
    if (fits)
        return exact::ratioToDouble(sum, exact::pow10i(scale));
    mpq_class exactSum;
    for (const auto &row : rows) {
        if (const auto q = exact::tryFromDouble(row.price))
            exactSum += *q;
        else
            return std::accumulate(rows.begin(), rows.end(), 0.0,
                                   [](double s, const auto &r) { return s + r.price; });
    }
    return exact::toDouble(exactSum);
}

// Reorders `items` by `less` applied to their indexes (ascending), or its reverse; not stable.
template <typename T, typename Less>
void sortByIndex(std::vector<T> &items, bool ascending, Less less)
{
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    if (ascending)
        std::sort(order.begin(), order.end(), [&](int a, int b) { return less(a, b); });
    else
        std::sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (int i : order)
        sorted.push_back(std::move(items[std::size_t(i)]));
    items = std::move(sorted);
}

} // namespace korvel::group_query
