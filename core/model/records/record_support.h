#pragma once
// What every stored record and partial row declares: the shared columns' fields and slots, and
// the methods whose definitions the table machinery provides (KORVEL_DEFINE_TABLE_METHODS). Only
// light headers here, so a record can be used without the machinery.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

#include "model/sql_value.h"
#include "model/records/value.h"

namespace korvel {
using OrderedJson = nlohmann::ordered_json;
} // namespace korvel

// The record fields of the shared columns, with their column defaults.
#define KORVEL_SYNCABLE_FIELDS                                                                              \
    std::optional<qint64> changedAt = 0;                                                                   \
    std::optional<bool> isDeleted = false;                                                                 \
    std::optional<qint64> syncVer = 0;

#define KORVEL_SYNCABLE_SLOTS                                                                               \
    ::korvel::Value<std::optional<qint64>> changedAt;                                                      \
    ::korvel::Value<std::optional<bool>> isDeleted;                                                        \
    ::korvel::Value<std::optional<qint64>> syncVer;

// Declarations every row record carries; the definitions come from KORVEL_DEFINE_TABLE_METHODS.
#define KORVEL_RECORD_METHODS(Rec, Comp)                                                                   \
    bool operator==(const Rec &) const = default;                                                          \
    QString toString() const;                                                                              \
    std::size_t hash() const;                                                                              \
    ::korvel::OrderedJson toJson() const;                                                                  \
    static Rec fromJson(const ::korvel::OrderedJson &json);                                                \
    /* Reads a result row; prefix is the table's alias in a joined query. */                              \
    static Rec fromRow(const ::korvel::SqlRow &row, QStringView prefix = {});                              \
    Comp toCompanion() const;                                                                              \
    ::korvel::SqlColumnValues toColumns(bool nullToAbsent = false) const;                                  \
    /* A copy with the fields that `change` sets replaced (an optional field may be set to null). */      \
    template <typename Fn>                                                                                 \
    Rec copyWith(Fn &&change) const                                                                        \
    {                                                                                                      \
        Rec copy = *this;                                                                                  \
        std::forward<Fn>(change)(copy);                                                                    \
        return copy;                                                                                       \
    }

// Declarations every partial row carries: SQLite's implicit rowid slot (never given by the
// application), equality, text form, the given columns and copyWith.
#define KORVEL_COMPANION_METHODS(Comp)                                                                     \
    ::korvel::Value<qint64> rowid;                                                                         \
    bool operator==(const Comp &) const = default;                                                         \
    QString toString() const;                                                                              \
    ::korvel::SqlColumnValues toColumns() const;                                                           \
    template <typename Fn>                                                                                 \
    Comp copyWith(Fn &&change) const                                                                       \
    {                                                                                                      \
        Comp copy = *this;                                                                                 \
        std::forward<Fn>(change)(copy);                                                                    \
        return copy;                                                                                       \
    }
