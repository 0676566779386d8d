/*
 * Gives each stored field type a traits struct with one static interface: SQL conversion both
 * ways, JSON conversion both ways, printing and hashing. Generic code selects the struct by the
 * field's type. The optional specialization wraps any other type, turning SQL NULL or JSON null
 * into nullopt and delegating everything else. Reads from SQL are lenient and convert between
 * storage classes, while reads from JSON throw DataFormatError on a wrong JSON type. Every fromSql
 * takes an EnumReadMode, though only enums use it, so the optional wrapper can pass it through.
 */
#pragma once
// How each kind of record field is written to SQL, read back, encoded as JSON and printed.
#include "database/sql/database_errors.h"
#include "model/sql_value.h"
#include "model/enum_names.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <functional>
#include <optional>
#include <type_traits>

namespace korvel {

using OrderedJson = nlohmann::ordered_json;

// Tells nullability from a field's type: only std::optional<T> is true, and Inner names its T.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};

// Only enums with an EnumInfo names list match, so other enums get no specialization.
template <typename T>
concept KorvelEnum = std::is_enum_v<T> && requires { EnumInfo<T>::names; };

// How a stored enum name that names no value is read.
enum class EnumReadMode {
    Strict,        // fails with "No enum value with that name"
    FallbackFirst, // reads as the enumeration's first value
};

template <typename T>
struct FieldTraits;

template <>
struct FieldTraits<QString> {
    static SqlValue toSql(const QString &v) { return v; }
    static QString fromSql(const SqlValue &v, EnumReadMode)
    {
        if (const auto *s = std::get_if<QString>(&v))
            return *s;
        // A number or blob is read through sqlValueText, so a text field does not fail on the
        // stored class.
        return sqlValueText(v);
    }
    static OrderedJson toJson(const QString &v) { return v.toStdString(); }
    static QString fromJson(const OrderedJson &j)
    {
        if (!j.is_string())
            throw DataFormatError("expected a text");
        return QString::fromStdString(j.get<std::string>());
    }
    static QString toText(const QString &v) { return v; }
    static std::size_t hash(const QString &v) { return qHash(v); }
};

template <>
struct FieldTraits<qint64> {
    static SqlValue toSql(qint64 v) { return v; }
    static qint64 fromSql(const SqlValue &v, EnumReadMode)
    {
        if (const auto *i = std::get_if<qint64>(&v))
            return *i;
        // A double truncates toward zero, so 2.9 reads as 2.
        if (const auto *d = std::get_if<double>(&v))
            return qint64(*d);
        // Text goes through QString::toLongLong, which gives 0 for text that is not a number, so
        // "12a" reads as 0; a blob or NULL throws.
        if (const auto *s = std::get_if<QString>(&v))
            return s->toLongLong();
        throw DataFormatError("expected an integer");
    }
    static OrderedJson toJson(qint64 v) { return v; }
    static qint64 fromJson(const OrderedJson &j)
    {
        // JSON stays strict: 3.0 or "3" throws rather than converting.
        if (!j.is_number_integer())
            throw DataFormatError("expected an integer");
        return j.get<qint64>();
    }
    static QString toText(qint64 v) { return QString::number(v); }
    static std::size_t hash(qint64 v) { return std::hash<qint64>{}(v); }
};

template <>
struct FieldTraits<double> {
    static SqlValue toSql(double v) { return v; }
    static double fromSql(const SqlValue &v, EnumReadMode)
    {
        if (const auto *d = std::get_if<double>(&v))
            return *d;
        if (const auto *i = std::get_if<qint64>(&v))
            return double(*i);
        if (const auto *s = std::get_if<QString>(&v))
            return s->toDouble();
        throw DataFormatError("expected a number");
    }
    static OrderedJson toJson(double v) { return v; }
    static double fromJson(const OrderedJson &j)
    {
        if (!j.is_number())
            throw DataFormatError("expected a number");
        return j.get<double>();
    }
    static QString toText(double v) { return doubleText(v); }
    // Maps -0.0 to 0.0, so the two values, which compare equal, also hash equal.
    static std::size_t hash(double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); }
};

template <>
struct FieldTraits<bool> {
    static SqlValue toSql(bool v) { return qint64(v ? 1 : 0); }
    // Reads through the integer rules: any nonzero value is true, and 0.5 truncates to 0 and reads
    // as false.
    static bool fromSql(const SqlValue &v, EnumReadMode m) { return FieldTraits<qint64>::fromSql(v, m) != 0; }
    static OrderedJson toJson(bool v) { return v; }
    static bool fromJson(const OrderedJson &j)
    {
        if (!j.is_boolean())
            throw DataFormatError("expected true or false");
        return j.get<bool>();
    }
    static QString toText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static std::size_t hash(bool v) { return v ? 1231 : 1237; }
};

template <KorvelEnum E>
struct FieldTraits<E> {
    // Stored by name, not by index.
    static SqlValue toSql(E v) { return enumName(v); }
    static E fromSql(const SqlValue &v, EnumReadMode mode)
    {
        // The stored value is first read as text, so a number in the column is looked up by its
        // text form.
        const QString name = FieldTraits<QString>::fromSql(v, mode);
        if (auto e = tryEnumByName<E>(name))
            return *e;
        // Used for stored defaults such as '' that name no value; Strict throws instead.
        if (mode == EnumReadMode::FallbackFirst)
            return enumAt<E>(0);
        throw DataFormatError("No enum value with that name: \"" + name.toStdString() + "\"");
    }
    static OrderedJson toJson(E v) { return enumName(v).toStdString(); }
    static E fromJson(const OrderedJson &j)
    {
        const QString name = FieldTraits<QString>::fromJson(j);
        // JSON has no fallback, so an unknown name throws.
        if (auto e = tryEnumByName<E>(name))
            return *e;
        throw DataFormatError("No enum value with that name: \"" + name.toStdString() + "\"");
    }
    static QString toText(E v) { return enumText(v); }
    // Index times 31 plus 7, so index 2 hashes to 69.
    static std::size_t hash(E v) { return std::size_t(enumIndex(v)) * 31u + 7u; }
};

template <typename T>
struct FieldTraits<std::optional<T>> {
    using Inner = FieldTraits<T>;
    static SqlValue toSql(const std::optional<T> &v) { return v ? Inner::toSql(*v) : SqlValue{}; }
    static std::optional<T> fromSql(const SqlValue &v, EnumReadMode m)
    {
        // NULL is checked before the inner read, so an optional enum reads NULL as nullopt rather
        // than falling back or throwing.
        if (isSqlNull(v))
            return std::nullopt;
        return Inner::fromSql(v, m);
    }
    static OrderedJson toJson(const std::optional<T> &v) { return v ? Inner::toJson(*v) : OrderedJson(nullptr); }
    static std::optional<T> fromJson(const OrderedJson &j)
    {
        if (j.is_null())
            return std::nullopt;
        return Inner::fromJson(j);
    }
    // nullopt prints as null, the same as an optional text that holds "null".
    static QString toText(const std::optional<T> &v) { return v ? Inner::toText(*v) : QStringLiteral("null"); }
    static std::size_t hash(const std::optional<T> &v) { return v ? Inner::hash(*v) : 0x9e37u; }
};

} // namespace korvel
