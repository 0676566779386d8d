#pragma once
// The values that travel between the application and SQLite: bound arguments and result cells.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace korvel {

// NULL, INTEGER, REAL, TEXT or BLOB; a boolean is bound as the integer 1 or 0.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using SqlArgs = std::vector<SqlValue>;

inline bool isSqlNull(const SqlValue &v) { return std::holds_alternative<std::monostate>(v); }

// The shortest decimal text that reads back to the same double, always with a fractional part or
// an exponent ("0.0", "1500000.0", "2.5", "1e+21"), so a real never reads like an integer.
QString doubleText(double value);

// A value as plain text: integers in decimal, reals by doubleText, text unchanged, null as "null",
// blobs as "<blob N bytes>".
QString sqlValueText(const SqlValue &value);

// One result row; cells are found by their result column name.
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const QStringList> names, std::vector<SqlValue> values)
        : _names(std::move(names)), _values(std::move(values)) {}

    int size() const { return int(_values.size()); }
    const QStringList &names() const;
    const SqlValue &at(int index) const { return _values.at(std::size_t(index)); }
    // The cell of that column, or nullptr when the row has no such column.
    const SqlValue *find(QStringView name) const;
    // The cell of that column; throws std::out_of_range when the row has no such column.
    const SqlValue &operator[](QStringView name) const;

    qint64 integer(QStringView name) const;  // NULL reads as 0
    QString text(QStringView name) const;    // NULL reads as ""

private:
    std::shared_ptr<const QStringList> _names;
    std::vector<SqlValue> _values;
};

using SqlRows = std::vector<SqlRow>;

// Column name → value, in column order: what a record or partial row gives to a write.
using SqlColumnValues = std::vector<std::pair<QString, SqlValue>>;

} // namespace korvel
