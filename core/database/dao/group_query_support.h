#pragma once
// What the cheque-group and invoice-group queries share: reading records by column position,
// the search pattern, range tests and the in-memory sort of loaded groups.
#include "utils/exact_decimal.h"
#include "database/sql/sql_cursor.h"
#include "model/sql_value.h"
#include "database/table/table_ops.h"
#include "model/color_tag_type.h"
#include "model/range_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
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

// A cell read straight from the statement as FieldTraits<T>::fromSql reads its SqlValue: the usual
// storage class of the field is read in place, anything else goes through the generic reading.
template <typename T>
T readCell(const SqlCursor &row, int i, SqlCellType type)
{
    if constexpr (IsOptional<T>::value) {
        if (type == SqlCellType::null)
            return std::nullopt;
        return readCell<typename IsOptional<T>::Inner>(row, i, type);
    } else {
        if constexpr (std::is_same_v<T, QString>) {
            if (type == SqlCellType::text)
                return row.text(i);
        } else if constexpr (KorvelEnum<T>) {
            // A stored name is matched on its bytes; anything else takes the generic reading.
            if (type == SqlCellType::text) {
                const QByteArrayView bytes = row.utf8(i);
                const auto &names = EnumInfo<T>::names;
                for (std::size_t k = 0; k < names.size(); ++k) {
                    if (bytes == QByteArrayView(names[k].data(), qsizetype(names[k].size())))
                        return enumAt<T>(k);
                }
            }
        } else if constexpr (std::is_same_v<T, qint64>) {
            if (type == SqlCellType::integer)
                return row.integer(i);
        } else if constexpr (std::is_same_v<T, double>) {
            if (type == SqlCellType::real)
                return row.real(i);
            if (type == SqlCellType::integer)
                return double(row.integer(i));
        } else if constexpr (std::is_same_v<T, bool>) {
            if (type == SqlCellType::integer)
                return row.integer(i) != 0;
        }
        return FieldTraits<T>::fromSql(row.value(i), EnumReadMode::FallbackFirst);
    }
}

// Keeps a copy of the bytes in `buffer`, reusing its storage.
inline void keepBytes(QByteArray &buffer, QByteArrayView bytes)
{
    buffer.resize(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(buffer.data(), bytes.data(), std::size_t(bytes.size()));
}

// The text each column of a statement read last: a run of rows repeating a text (a series of
// cheques with one description) shares one string instead of decoding a copy for every row.
class RepeatedTexts {
public:
    QString read(const SqlCursor &row, int i)
    {
        if (std::size_t(i) >= _last.size())
            _last.resize(std::size_t(i) + 1);
        Last &last = _last[std::size_t(i)];
        // A column that never repeats (an id) stops being compared after a run of misses.
        if (last.misses >= kGiveUpAfter)
            return row.text(i);
        const QByteArrayView bytes = row.utf8(i);
        if (last.valid && QByteArrayView(last.bytes) == bytes) {
            last.misses = 0;
            return last.text;
        }
        ++last.misses;
        last.text = QString::fromUtf8(bytes);
        keepBytes(last.bytes, bytes);
        last.valid = true;
        return last.text;
    }

private:
    static constexpr int kGiveUpAfter = 64;
    struct Last {
        QByteArray bytes;
        QString text;
        bool valid = false;
        int misses = 0;
    };
    std::vector<Last> _last;
};

// readRecordAt over a row read in place. The text column at `shared` (counted from `first`; -1 for
// none) takes `sharedText`, a string the caller knows to equal that cell, instead of a copy of it;
// with `repeated`, a text equal to the one the same column read last shares its string.
template <typename Table>
typename Table::Record readRecordAt(const SqlCursor &row, int first, int shared = -1, const QString *sharedText = nullptr,
                                    RepeatedTexts *repeated = nullptr)
{
    typename Table::Record r;
    int i = first;
    TableOps<Table>::forEachColumn([&](const auto &c) {
        using C = std::decay_t<decltype(c)>;
        const int at = i++;
        if constexpr (std::is_same_v<typename C::Field, QString>) {
            if (at - first == shared && sharedText) {
                r.*(c.field) = *sharedText;
                return;
            }
        }
        const SqlCellType type = row.type(at);
        if constexpr (!C::nullable) {
            if (type == SqlCellType::null)
                throw DataFormatError("Null value read from the NOT NULL column " + std::string(Table::sqlName) + "." +
                                      c.name);
        }
        if constexpr (std::is_same_v<typename C::Field, QString>) {
            if (repeated && type == SqlCellType::text) {
                r.*(c.field) = repeated->read(row, at);
                return;
            }
        }
        try {
            r.*(c.field) = readCell<typename C::Field>(row, at, type);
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
    return exact::exactSumOf(rows, [](const auto &row) { return row.price; });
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
    // The order applied in place, one cycle of places at a time: each item moves once, and no
    // second vector of them is made.
    std::vector<bool> placed(items.size(), false);
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (placed[start] || std::size_t(order[start]) == start) {
            placed[start] = true;
            continue;
        }
        T held = std::move(items[start]);
        std::size_t to = start;
        for (;;) {
            placed[to] = true;
            const std::size_t from = std::size_t(order[to]);
            if (from == start) {
                items[to] = std::move(held);
                break;
            }
            items[to] = std::move(items[from]);
            to = from;
        }
    }
}

} // namespace korvel::group_query
