/*
 * Turns SQLite values into text and finds the cells of a result row by column name. doubleText
 * picks fixed or scientific notation and trims the exponent, and sqlValueText dispatches on the
 * variant and uses doubleText for reals. Every SqlRow lookup goes through find, which scans the
 * shared name list, and the typed readers build on operator[], so a missing column throws while a
 * NULL cell reads as 0 or as empty text.
 */
#include "model/sql_value.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace korvel {

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    const double magnitude = std::fabs(value);
    // Fixed notation is used for zero and for magnitudes from 1e-6 up to but not including 1e21;
    // 5e-7 or 1e21 go scientific. to_chars with a format and no precision writes the shortest text
    // that round-trips.
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    auto res = std::to_chars(buf, buf + sizeof buf, value,
                             fixed ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    if (fixed) {
        // A whole number's fixed text has no point, so 1500000 becomes "1500000.0".
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    // "1e+21" and "1e-07" style: drop the leading zeros of the exponent.
    const int e = int(text.indexOf(QLatin1Char('e')));
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    const QChar sign = exponent.at(0);
    QString digits = exponent.mid(1);
    // to_chars writes at least two exponent digits. For example, "5e-07" splits into mantissa "5",
    // sign '-' and digits "07", which trims to "5e-7". The loop always keeps at least one digit.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // The sign is always written, "+" for a positive exponent.
    return mantissa + QLatin1Char('e') + (sign == QLatin1Char('-') ? QStringLiteral("-") : QStringLiteral("+")) + digits;
}

QString sqlValueText(const SqlValue &value)
{
    // There is one overload per SqlValue alternative, so std::visit stops compiling if an
    // alternative is added without a text form.
    struct V {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return doubleText(v); }
        QString operator()(const QString &v) const { return v; }
        QString operator()(const QByteArray &v) const
        {
            return QStringLiteral("<blob %1 bytes>").arg(v.size());
        }
    };
    return std::visit(V{}, value);
}

const QStringList &SqlRow::names() const
{
    // A default-constructed row has no name list; a static empty list gives a reference that
    // outlives the call.
    static const QStringList empty;
    return _names ? *_names : empty;
}

const SqlValue *SqlRow::find(QStringView name) const
{
    if (!_names)
        return nullptr;
    // Scans in column order and returns the first match, so with duplicate column names the
    // earlier column wins.
    for (qsizetype i = 0; i < _names->size(); ++i) {
        if (_names->at(i) == name)
            return &_values[std::size_t(i)];
    }
    return nullptr;
}

const SqlValue &SqlRow::operator[](QStringView name) const
{
    const SqlValue *v = find(name);
    if (!v)
        throw std::out_of_range("The result has no column named " + name.toString().toStdString());
    return *v;
}

// Reals truncate toward zero, so 2.9 becomes 2. Text goes through toLongLong, which gives 0 for
// non-numeric text. Blobs also read as 0.
qint64 SqlRow::integer(QStringView name) const
{
    const SqlValue &v = (*this)[name];
    if (const auto *i = std::get_if<qint64>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v))
        return qint64(*d);
    if (const auto *s = std::get_if<QString>(&v))
        return s->toLongLong();
    return 0;
}

QString SqlRow::text(QStringView name) const
{
    // Reals come out in doubleText form, so 2.0 reads as "2.0". A NULL cell gives an empty string,
    // not the "null" that sqlValueText would return.
    const SqlValue &v = (*this)[name];
    return isSqlNull(v) ? QString() : sqlValueText(v);
}

} // namespace korvel
