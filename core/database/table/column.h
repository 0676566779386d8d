#pragma once
// One column of a table descriptor: SQL name, JSON key, kind, nullability (from the field's type),
// default, length check, and the record field and partial-row slot it maps to.
#include "database/table/field_traits.h"
#include "model/records/value.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvel {

enum class ColumnKind { Text, Integer, Real, Boolean, Enum, Reference };

// The longest text a length-checked column accepts, in UTF-16 code units.
inline constexpr int maxCheckedTextLength = 8000;

template <typename T>
struct InnerOf {
    using type = T;
};
template <typename T>
struct InnerOf<std::optional<T>> {
    using type = T;
};
template <typename T>
using InnerOfT = typename InnerOf<T>::type;

template <typename Rec, typename Comp, typename T>
struct ColumnDef {
    using Field = T;
    using Base = InnerOfT<T>;
    static constexpr bool nullable = IsOptional<T>::value;

    const char *name; // SQL name
    const char *key;  // record field name and JSON key
    ColumnKind kind;
    std::optional<SqlValue> defaultValue; // as stored; may name no enum value (imported_from's '')
    bool lengthCheck;
    T Rec::*field;
    Value<T> Comp::*slot;

    QString sqlName() const { return QString::fromLatin1(name); }
    QString jsonKey() const { return QString::fromLatin1(key); }
    bool hasDefault() const { return defaultValue.has_value(); }
    // Must be given by an insert: neither a default nor NULL-able.
    bool required() const { return !nullable && !defaultValue.has_value(); }
    SqlValue defaultSql() const { return *defaultValue; }
};

// A column; T is deduced from the record field. The default is a value of the field's base type,
// or a raw SqlValue when the stored default is no value of that type.
template <typename Rec, typename Comp, typename T, typename D = std::nullopt_t>
ColumnDef<Rec, Comp, T> column(const char *name, const char *key, ColumnKind kind, T Rec::*field,
                               Value<T> Comp::*slot, D defaultValue = std::nullopt, bool lengthCheck = false)
{
    std::optional<SqlValue> stored;
    if constexpr (std::is_same_v<D, SqlValue>)
        stored = defaultValue;
    else if constexpr (!std::is_same_v<D, std::nullopt_t>)
        stored = FieldTraits<InnerOfT<T>>::toSql(InnerOfT<T>(defaultValue));
    return ColumnDef<Rec, Comp, T>{name, key, kind, std::move(stored), lengthCheck, field, slot};
}

// Column values keyed by SQL column name, in column order.

// A statement with its bound values in placeholder order.
struct SqlStatement {
    QString sql;
    SqlArgs args;
};

// Always quote identifiers: the schema has a column named "order".
inline QString quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace korvel
