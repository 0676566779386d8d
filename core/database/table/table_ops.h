/*
 * Gives each table class one static toolkit, TableOps<Table>, driven by the table's columns()
 * tuple and its sqlName, recordName and companionName. Every method walks that tuple with
 * forEachColumn, so descriptor order fixes the order of DDL columns, JSON keys, text parts, hash
 * mixing, insert placeholders and mask bits. A Record is a full row. A Companion is a partial row
 * whose slots are present or absent. Write statements check the partial row first and then return
 * SQL text with its arguments. The macro binds record and companion members to these helpers, and
 * TableBase gives a table object its alias.
 */
#pragma once
// The machinery every table shares, written once over the table's descriptor (its columns tuple):
// DDL, integrity check, write statements, JSON and text forms, hashing and reading result rows.
#include "database/sql/database_errors.h"
#include "database/table/column.h"
#include "model/records/record_support.h"

#include <QStringList>
#include <tuple>

namespace korvel {

template <typename Table>
struct TableOps {
    using Record = typename Table::Record;
    using Companion = typename Table::Companion;

    template <typename Fn>
    static void forEachColumn(Fn &&fn)
    {
        // The columns have different types, so fn must be generic (an auto parameter). The fold
        // calls it once per column, left to right in tuple order.
        std::apply([&](const auto &...c) { (fn(c), ...); }, Table::columns());
    }

    static QString tableName() { return QString::fromLatin1(Table::sqlName); }

    static QStringList columnNames()
    {
        QStringList names;
        forEachColumn([&](const auto &c) { names << c.sqlName(); });
        return names;
    }

    // --- DDL ----------------------------------------------------------------------------------
    template <typename C>
    static QString defaultLiteral(const C &c)
    {
        // Dereferences defaultValue unchecked, so callers must test hasDefault() first, as
        // columnDefinition does. Text, enum and reference defaults become quoted literals with
        // each single quote doubled, so it's is written 'it''s'. An integer default of a Real
        // column is turned into a double and written through doubleText.
        const SqlValue &v = *c.defaultValue;
        if (c.kind == ColumnKind::Text || c.kind == ColumnKind::Enum || c.kind == ColumnKind::Reference) {
            QString text = sqlValueText(v);
            text.replace(QLatin1Char('\''), QLatin1String("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        }
        if (c.kind == ColumnKind::Real) {
            if (const auto *i = std::get_if<qint64>(&v))
                return doubleText(double(*i));
        }
        return sqlValueText(v);
    }

    template <typename C>
    static QString columnDefinition(const C &c)
    {
        QString type;
        // Boolean is stored as INTEGER and held to 0 or 1 by a CHECK. Every kind not named here,
        // Text, Enum and Reference among them, is TEXT.
        switch (c.kind) {
        case ColumnKind::Integer:
        case ColumnKind::Boolean: type = QStringLiteral("INTEGER"); break;
        case ColumnKind::Real: type = QStringLiteral("REAL"); break;
        default: type = QStringLiteral("TEXT"); break;
        }
        QString def = quoteIdentifier(c.sqlName()) + QLatin1Char(' ') + type +
                      (C::nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
        if (c.hasDefault())
            def += QStringLiteral(" DEFAULT ") + defaultLiteral(c);
        if (c.kind == ColumnKind::Boolean)
            def += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoteIdentifier(c.sqlName()));
        // Every Reference column, in whichever table, points at Media (uuid). A changed media uuid
        // carries over into this column, and deleting the media sets it to NULL.
        if (c.kind == ColumnKind::Reference)
            def += QStringLiteral(" REFERENCES Media (uuid) ON UPDATE CASCADE ON DELETE SET NULL");
        return def;
    }

    static QString createTableStatement()
    {
        // The primary key is always uuid, so the columns must include one, as syncableColumns
        // supplies. IF NOT EXISTS leaves an existing table as it is, so a changed descriptor does
        // not reach a database that already has the table.
        QStringList defs;
        forEachColumn([&](const auto &c) { defs << columnDefinition(c); });
        return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, PRIMARY KEY (\"uuid\"));")
            .arg(quoteIdentifier(tableName()), defs.join(QStringLiteral(", ")));
    }

    // --- records ------------------------------------------------------------------------------
    static Companion toCompanion(const Record &r)
    {
        // A NULL-able field holding no value stays absent rather than being given as null, so such
        // a null counts as absent wherever the companion is used, the integrity check included.
        Companion comp;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            const auto &v = r.*(c.field);
            if constexpr (C::nullable) {
                if (v)
                    comp.*(c.slot) = v;
            } else {
                comp.*(c.slot) = v;
            }
        });
        return comp;
    }

    static QString recordText(const Record &r)
    {
        // Labels use the JSON key, not the SQL name, e.g. CheckDetailsModel(changedAt: ...,
        // isDeleted: ..., ...).
        QStringList parts;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            parts << c.jsonKey() + QStringLiteral(": ") + FieldTraits<typename C::Field>::toText(r.*(c.field));
        });
        return QString::fromLatin1(Table::recordName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    }

    static std::size_t hash(const Record &r)
    {
        // The hash starts at 17 and, for each column in order, is multiplied by 31 before the
        // column's hash is added; size_t is unsigned, so overflow wraps. With two columns hashing
        // to 1 and 2 this gives (17·31+1)·31+2 = 16370, and with the columns swapped it gives
        // 16400.
        std::size_t h = 17;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            h = h * 31 + FieldTraits<typename C::Field>::hash(r.*(c.field));
        });
        return h;
    }

    static OrderedJson toJson(const Record &r)
    {
        OrderedJson j = OrderedJson::object();
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            j[c.key] = FieldTraits<typename C::Field>::toJson(r.*(c.field));
        });
        return j;
    }

    // Strict: a missing or null key of a field that is not NULL-able, a value of the wrong type or
    // a name that is no value of its enum fails the whole read.
    static Record fromJson(const OrderedJson &j)
    {
        // Only the column keys are looked up, so extra keys in the object are ignored. A missing
        // key reads as JSON null. A NOT NULL field then fails, e.g. CheckDetailsModel.fromJson:
        // "price" is missing or null, while a NULL-able field hands the null to FieldTraits.
        const std::string record = Table::recordName;
        if (!j.is_object())
            throw DataFormatError(record + ".fromJson: expected a JSON object");
        Record r;
        // Static, so that the conditional below binds its reference to a null that outlives the
        // call.
        static const OrderedJson null = nullptr;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            auto it = j.find(c.key);
            const OrderedJson &v = it == j.end() ? null : *it;
            if constexpr (!C::nullable) {
                if (v.is_null())
                    throw DataFormatError(record + ".fromJson: \"" + c.key + "\" is missing or null");
            }
            // Both the field parser's DataFormatError and nlohmann's errors are rethrown as one
            // DataFormatError naming the record and key, so callers need catch only that type.
            try {
                r.*(c.field) = FieldTraits<typename C::Field>::fromJson(v);
            } catch (const DataFormatError &e) {
                throw DataFormatError(record + ".fromJson: \"" + c.key + "\": " + e.what());
            } catch (const nlohmann::json::exception &e) {
                throw DataFormatError(record + ".fromJson: \"" + c.key + "\": " + e.what());
            }
        });
        return r;
    }

    // Reads a result row, each column by its SQL name, after "prefix." when a prefix is given.
    // A NOT NULL column read as NULL fails; a stored enum name that names no value reads as the
    // enumeration's first value unless Strict is asked for.
    static Record map(const SqlRow &row, QStringView prefix = {},
                      EnumReadMode enumMode = EnumReadMode::FallbackFirst)
    {
        Record r;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            // With prefix "cg", the price column is looked up as "cg.price", the alias that
            // selectColumns("cg") gives it.
            const QString name = prefix.isEmpty() ? c.sqlName() : prefix.toString() + QLatin1Char('.') + c.sqlName();
            const SqlValue *v = row.find(name);
            if (!v)
                throw DataFormatError("The result has no column " + name.toStdString());
            if constexpr (!C::nullable) {
                // Only NOT NULL columns are tested here; a NULL-able column passes the SQL null on
                // to FieldTraits.
                if (isSqlNull(*v))
                    throw DataFormatError("Null value read from the NOT NULL column " + tableName().toStdString() +
                                          "." + c.name);
            }
            try {
                r.*(c.field) = FieldTraits<typename C::Field>::fromSql(*v, enumMode);
            } catch (const DataFormatError &e) {
                // Field read errors get the table and column as a prefix; other exception types
                // pass through unwrapped.
                throw DataFormatError(tableName().toStdString() + "." + c.name + ": " + e.what());
            }
        });
        return r;
    }

    // "alias"."col" AS "alias.col", ... for a query that reads the table under a prefix.
    static QString selectColumns(const QString &alias)
    {
        QStringList parts;
        forEachColumn([&](const auto &c) {
            // Use this with map(row, alias): selectColumns("cd") yields "cd"."price" AS "cd.price"
            // and so on, which keeps the columns of joined tables apart.
            parts << quoteIdentifier(alias) + QLatin1Char('.') + quoteIdentifier(c.sqlName()) + QStringLiteral(" AS ") +
                         quoteIdentifier(alias + QLatin1Char('.') + c.sqlName());
        });
        return parts.join(QStringLiteral(", "));
    }

    // Every column's value; a null of a NULL-able column is left out when nullToAbsent.
    static SqlColumnValues recordColumns(const Record &r, bool nullToAbsent)
    {
        SqlColumnValues out;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            const auto &v = r.*(c.field);
            if constexpr (C::nullable) {
                // The return skips only this column. With nullToAbsent false, nulls are emitted
                // too, which lets replaceStatement(Record) overwrite stored values with NULL.
                if (!v && nullToAbsent)
                    return;
            }
            out.emplace_back(c.sqlName(), FieldTraits<typename C::Field>::toSql(v));
        });
        return out;
    }

    // --- partial rows -------------------------------------------------------------------------
    static QString companionText(const Companion &comp)
    {
        QStringList parts;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            const auto &slot = comp.*(c.slot);
            parts << c.jsonKey() + QStringLiteral(": ") +
                         (slot.present()
                              ? QStringLiteral("Value(") + FieldTraits<typename C::Field>::toText(slot.value()) + QLatin1Char(')')
                              : QStringLiteral("Value.absent()"));
        });
        // rowid lives on the companion itself, outside the descriptor tuple, so it is listed after
        // the columns.
        parts << QStringLiteral("rowid: ") + (comp.rowid.present() ? QStringLiteral("Value(%1)").arg(comp.rowid.value())
                                                                   : QStringLiteral("Value.absent()"));
        return QString::fromLatin1(Table::companionName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    }

    // The given slots only, keyed by SQL name; rowid is never written.
    static SqlColumnValues givenColumns(const Companion &comp)
    {
        SqlColumnValues out;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            const auto &slot = comp.*(c.slot);
            if (slot.present())
                out.emplace_back(c.sqlName(), FieldTraits<typename C::Field>::toSql(slot.value()));
        });
        return out;
    }

    // --- integrity check ----------------------------------------------------------------------
    // Refuses, before any SQL is built, a given null in a NOT NULL column, an over-long text in a
    // length-checked column and (for inserts and replacements) a missing required column.
    static void validateIntegrity(const Companion &comp, bool isInserting, const QString &textForm)
    {
        // For callers that already hold a text form of the row; that text is used only in the
        // refusal message.
        const QStringList failures = integrityFailures(comp, isInserting);
        if (!failures.isEmpty())
            refuse(textForm, failures);
    }

    // The text form in the refusal is only built when there is something to refuse: writing a
    // batch checks every row, and the text costs more than the check.
    static void validateIntegrity(const Companion &comp, bool isInserting)
    {
        const QStringList failures = integrityFailures(comp, isInserting);
        if (!failures.isEmpty())
            refuse(companionText(comp), failures);
    }
    // A NULL-able field holding no value counts as absent here, so when inserting, a required one
    // of them is reported missing.
    static void validateIntegrity(const Record &r, bool isInserting)
    {
        const QStringList failures = integrityFailures(toCompanion(r), isInserting);
        if (!failures.isEmpty())
            refuse(recordText(r), failures);
    }

    // --- write statements ---------------------------------------------------------------------
    // Every write statement runs the integrity check first, so no caller can skip it.
    static SqlStatement insertStatement(const Companion &comp)
    {
        // Checked as an insert, so every required column must be given. A refusal throws
        // InvalidDataException before any SQL exists.
        validateIntegrity(comp, true);
        return {insertSql(comp), givenArgs(comp)};
    }

    // The insert's text, which depends only on which slots are given (see givenMask).
    static QString insertSql(const Companion &comp)
    {
        // With uuid and price given, this builds INSERT INTO "CheckDetails" ("uuid", "price")
        // VALUES (?, ?).
        QStringList names, marks;
        forEachColumn([&](const auto &c) {
            if ((comp.*(c.slot)).present()) {
                names << quoteIdentifier(c.sqlName());
                marks << QStringLiteral("?");
            }
        });
        if (names.isEmpty())
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(tableName()));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoteIdentifier(tableName()), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    // The values of the given slots in column order: the insert's placeholders.
    static SqlArgs givenArgs(const Companion &comp)
    {
        SqlArgs args;
        args.reserve(std::tuple_size_v<std::decay_t<decltype(Table::columns())>>);
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            const auto &slot = comp.*(c.slot);
            if (slot.present())
                args.push_back(FieldTraits<typename C::Field>::toSql(slot.value()));
        });
        return args;
    }

    // One bit per column, set when its slot is given: rows of equal masks share one insert text.
    static quint64 givenMask(const Companion &comp)
    {
        // Each column needs its own bit, so a table may have at most 64 columns.
        static_assert(std::tuple_size_v<std::decay_t<decltype(Table::columns())>> <= 64);
        quint64 mask = 0;
        quint64 bit = 1;
        // Bits follow column order. In CheckDetails, with only changed_at and check_group_id
        // given, bits 0 and 4 are set and the mask is 17.
        forEachColumn([&](const auto &c) {
            if ((comp.*(c.slot)).present())
                mask |= bit;
            bit <<= 1;
        });
        return mask;
    }

    // Insert, or update the given columns of the stored row with the same uuid.
    static SqlStatement upsertStatement(const Companion &comp)
    {
        // The insert part is checked as an insert, so required columns must be given even when the
        // row already exists.
        SqlStatement st = insertStatement(comp);
        QStringList sets;
        for (const auto &[name, value] : givenColumns(comp)) {
            // uuid is the conflict target and is never overwritten. "excluded" is SQLite's name
            // for the proposed row, e.g. DO UPDATE SET "price" = "excluded"."price". With only
            // uuid given, a stored row is kept as is.
            if (name != QLatin1String("uuid"))
                sets << QStringLiteral("%1 = \"excluded\".%1").arg(quoteIdentifier(name));
        }
        st.sql += sets.isEmpty() ? QStringLiteral(" ON CONFLICT(\"uuid\") DO NOTHING")
                                 : QStringLiteral(" ON CONFLICT(\"uuid\") DO UPDATE SET ") + sets.join(QStringLiteral(", "));
        return st;
    }

    // Sets the given slots on the rows `where` selects; nothing given: no statement.
    static std::optional<SqlStatement> updateStatement(const Companion &comp, const QString &where, const SqlArgs &whereArgs)
    {
        // Checked as a non-insert, so absent required columns pass, while over-long texts still
        // fail.
        validateIntegrity(comp, false);
        const SqlColumnValues cols = givenColumns(comp);
        // An UPDATE with an empty SET list is not valid SQL, so the caller gets no statement and
        // must handle nullopt.
        if (cols.empty())
            return std::nullopt;
        // whereArgs come after the SET values, matching setStatement, which appends the WHERE
        // clause last.
        return setStatement(cols, where, whereArgs);
    }

    // Rewrites the row with the record's uuid in full, nulls included.
    static SqlStatement replaceStatement(const Record &r)
    {
        // This is an UPDATE keyed on uuid, so a uuid that is not stored changes no row. std::get
        // needs the uuid's SQL value to hold a QString, or it throws std::bad_variant_access.
        validateIntegrity(r, true);
        SqlColumnValues cols;
        QString uuid;
        for (auto &[name, value] : recordColumns(r, false)) {
            if (name == QLatin1String("uuid"))
                uuid = std::get<QString>(value);
            else
                cols.emplace_back(name, value);
        }
        return setStatement(cols, QStringLiteral("\"uuid\" = ?"), {uuid});
    }

    // Rewrites the row with the partial row's uuid: given slots take their values, absent slots
    // of columns with a default go back to that default, other absent slots keep what is stored.
    static SqlStatement replaceStatement(const Companion &comp)
    {
        // Checked as an insert. A column declared with a default but absent here is set back to
        // that default, while an absent column without a default keeps its stored value.
        validateIntegrity(comp, true);
        SqlColumnValues cols;
        std::optional<QString> uuid;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            const auto &slot = comp.*(c.slot);
            // uuid goes only into the WHERE argument, as the text sqlValueText gives for its SQL
            // value.
            if (c.sqlName() == QLatin1String("uuid")) {
                if (slot.present())
                    uuid = sqlValueText(FieldTraits<typename C::Field>::toSql(slot.value()));
                return;
            }
            if (slot.present())
                cols.emplace_back(c.sqlName(), FieldTraits<typename C::Field>::toSql(slot.value()));
            else if (c.hasDefault())
                cols.emplace_back(c.sqlName(), c.defaultSql());
        });
        // Without a uuid there is no row to target.
        if (!uuid)
            throw InvalidDataException("A row can only be replaced when its uuid is given: " +
                                       companionText(comp).toStdString());
        return setStatement(cols, QStringLiteral("\"uuid\" = ?"), {*uuid});
    }

private:
    // Yields one bullet line per failing column. A given Enum value is never checked. A given text
    // is checked only when the column asks for a length check and, for a NULL-able column, only
    // when it is not null. An absent slot fails only when inserting and the column is required.
    static QStringList integrityFailures(const Companion &comp, bool isInserting)
    {
        QStringList failures;
        forEachColumn([&](const auto &c) {
            using C = std::decay_t<decltype(c)>;
            const auto &slot = comp.*(c.slot);
            if (slot.present()) {
                if (c.kind == ColumnKind::Enum)
                    return;
                if constexpr (std::is_same_v<typename C::Base, QString>) {
                    const QString *text = nullptr;
                    if constexpr (C::nullable) {
                        if (slot.value())
                            text = &*slot.value();
                    } else {
                        text = &slot.value();
                    }
                    // QString::size() counts UTF-16 code units, not characters.
                    if (c.lengthCheck && text && text->size() > maxCheckedTextLength)
                        failures << QStringLiteral("• %1: Must at most be 8000 characters long.\n").arg(c.jsonKey());
                }
            } else if (isInserting && c.required()) {
                failures << QStringLiteral("• %1: This value was required, but isn't present\n").arg(c.jsonKey());
            }
        });
        return failures;
    }

    [[noreturn]] static void refuse(const QString &textForm, const QStringList &failures)
    {
        // Each failure line already ends in a newline, so the lines are joined with nothing after
        // the "because:" line.
        throw InvalidDataException((QStringLiteral("Sorry, ") + textForm +
                                    QStringLiteral(" cannot be used for that because: \n") + failures.join(QString()))
                                       .toStdString());
    }

    // SET values bind first and the where arguments after them. An empty where updates every row
    // of the table.
    static SqlStatement setStatement(const SqlColumnValues &cols, const QString &where, const SqlArgs &whereArgs)
    {
        QStringList sets;
        SqlArgs args;
        for (const auto &[name, value] : cols) {
            sets << quoteIdentifier(name) + QStringLiteral(" = ?");
            args.push_back(value);
        }
        args.insert(args.end(), whereArgs.begin(), whereArgs.end());
        QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(tableName()), sets.join(QStringLiteral(", ")));
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return {sql, std::move(args)};
    }
};

// Expanded once per table in a .cpp file. It defines members that the record and companion types
// must already declare. fromRow reads enums in map's default FallbackFirst mode.
#define KORVEL_DEFINE_TABLE_METHODS(Table, Rec, Comp)                                                      \
    QString Rec::toString() const { return ::korvel::TableOps<Table>::recordText(*this); }                 \
    std::size_t Rec::hash() const { return ::korvel::TableOps<Table>::hash(*this); }                       \
    ::korvel::OrderedJson Rec::toJson() const { return ::korvel::TableOps<Table>::toJson(*this); }          \
    Rec Rec::fromJson(const ::korvel::OrderedJson &json) { return ::korvel::TableOps<Table>::fromJson(json); } \
    Rec Rec::fromRow(const ::korvel::SqlRow &row, QStringView prefix)                                      \
    {                                                                                                      \
        return ::korvel::TableOps<Table>::map(row, prefix);                                                \
    }                                                                                                      \
    Comp Rec::toCompanion() const { return ::korvel::TableOps<Table>::toCompanion(*this); }                \
    ::korvel::SqlColumnValues Rec::toColumns(bool nullToAbsent) const                                      \
    {                                                                                                      \
        return ::korvel::TableOps<Table>::recordColumns(*this, nullToAbsent);                              \
    }                                                                                                      \
    QString Comp::toString() const { return ::korvel::TableOps<Table>::companionText(*this); }             \
    ::korvel::SqlColumnValues Comp::toColumns() const { return ::korvel::TableOps<Table>::givenColumns(*this); }

// The table object: its SQL name and the alias it is used under in a query.
template <typename Derived>
class TableBase {
public:
    explicit TableBase(QString alias = {}) : _alias(std::move(alias)) {}
    static QString actualTableName() { return QString::fromLatin1(Derived::sqlName); }
    QString aliasedName() const { return _alias.isEmpty() ? actualTableName() : _alias; }
    // Needs Derived to be constructible from an alias, which tables get by inheriting this
    // constructor.
    Derived createAlias(const QString &alias) const { return Derived(alias); }
    // Matches the PRIMARY KEY that createTableStatement writes.
    static QStringList primaryKey() { return {QStringLiteral("uuid")}; }
    static QStringList columnNames() { return TableOps<Derived>::columnNames(); }
    static QString createTableStatement() { return TableOps<Derived>::createTableStatement(); }

private:
    QString _alias;
};

} // namespace korvel
