#pragma once
// The generic data-access object over one table of the mounted database. Every write stamps
// changed_at; deletes are soft (is_deleted and changed_at only, so nothing read earlier is written
// back over newer data); reads return live rows (is_deleted = 0). Built per task over
// AppDatabase::appDB() and dropped afterwards; operations throw on failure.
#include "database/app_database.h"
#include "database/dao/change_stamp.h"
#include "database/sql/database_errors.h"
#include "database/table/table_ops.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

template <typename Table>
class BaseDao {
public:
    using Record = typename Table::Record;
    using Companion = typename Table::Companion;
    using Ops = TableOps<Table>;

    BaseDao() : _db(AppDatabase::appDB()) {}
    explicit BaseDao(std::shared_ptr<AppDatabase> db) : _db(std::move(db)) {}

    AppDatabase &db() const { return *_db; }
    QString tableName() const { return Ops::tableName(); }

    // The next change stamp for this table.
    qint64 getSystemChangeAt2() const { return ChangeStamp::next(tableName()); }
    qint64 getSyncDate(const QString &table) const { return ChangeStamp::syncDate(table); }

    // Inserts the row with a fresh stamp; returns its uuid, which the partial row must give.
    QString insertOne(const Companion &row)
    {
        requireUuid(row);
        const Companion stamped = stamp(row);
        Ops::validateIntegrity(stamped, true);
        const SqlStatement st = Ops::insertStatement(stamped);
        _db->insert(st.sql, st.args);
        return row.uuid.value();
    }

    // Inserts every row, each with its own stamp, in one batch: all or none. The table's stamp
    // floor is read once (nothing in the batch moves it), and rows giving the same slots share
    // one statement text, built once.
    void insertMany(const std::vector<Companion> &rows)
    {
        if (rows.empty())
            return;
        const qint64 floor = getSyncDate(tableName());
        std::vector<BatchStatement> batch;
        quint64 mask = 0;
        for (const Companion &row : rows) {
            Companion stamped = row;
            stamped.changedAt = std::optional<qint64>(ChangeStamp::nextAbove(floor));
            Ops::validateIntegrity(stamped, true);
            const quint64 given = Ops::givenMask(stamped);
            if (batch.empty() || given != mask) {
                batch.push_back({Ops::insertSql(stamped), {}});
                batch.back().argSets.reserve(rows.size());
                mask = given;
            }
            batch.back().argSets.push_back(Ops::givenArgs(stamped));
        }
        _db->batch(batch);
    }

    // Replaces the stored row of the same uuid in full (nulls included); false when none is stored.
    bool updateOne(const Record &row)
    {
        const Record stamped = row.copyWith([&](Record &r) { r.changedAt = getSystemChangeAt2(); });
        Ops::validateIntegrity(stamped, true);
        const SqlStatement st = Ops::replaceStatement(stamped);
        return _db->update(st.sql, st.args) > 0;
    }

    // Replaces the stored row of the same uuid: absent columns with a default are reset to it,
    // absent columns without one keep their stored value.
    bool updateOne(const Companion &row)
    {
        const Companion stamped = stamp(row);
        Ops::validateIntegrity(stamped, true);
        const SqlStatement st = Ops::replaceStatement(stamped);
        return _db->update(st.sql, st.args) > 0;
    }

    // Inserts the row, or sets its given columns on the stored row of the same uuid.
    qint64 upsert(const Companion &row)
    {
        const Companion stamped = stamp(row);
        Ops::validateIntegrity(stamped, true);
        const SqlStatement st = Ops::upsertStatement(stamped);
        return _db->insert(st.sql, st.args);
    }

    // Marks the record's row deleted; true when a stored row was changed.
    bool deleteOne(const Record &row) { return softDelete(row.uuid) > 0; }

    // Marks the live row of that uuid deleted; throws when there is none.
    QString deleteById(const QString &uuid)
    {
        const auto row = getByIdInt(uuid);
        if (!row)
            throw DatabaseStateError(QStringLiteral("No live row of %1 has the uuid \"%2\".")
                                         .arg(tableName(), uuid)
                                         .toStdString());
        softDelete(row->uuid);
        return uuid;
    }

    // Marks every record's row deleted, each with its own stamp, in one batch.
    void deleteMany(const std::vector<Record> &rows)
    {
        std::vector<SqlStatement> statements;
        for (const Record &row : rows)
            statements.push_back(softDeleteStatement(row.uuid));
        runBatch(statements);
    }

    // deleteById for each uuid in order; the first failure ends it, earlier deletes stay.
    void deleteManyById(const QStringList &uuids)
    {
        for (const QString &uuid : uuids)
            deleteById(uuid);
    }

    // Removes every row for good, live or deleted; returns how many.
    qint64 deleteAll() { return _db->remove(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(tableName()))); }

    std::vector<Record> getAll()
    {
        return mapAll(_db->select(QStringLiteral("SELECT * FROM %1 WHERE \"is_deleted\" = ?").arg(quoteIdentifier(tableName())),
                                  {qint64(0)}));
    }

    std::optional<Record> getByIdInt(const QString &uuid) { return getLive(uuid); }
    std::optional<Record> getByIdString(const QString &uuid) { return getLive(uuid); }

protected:
    static std::vector<Record> mapAll(const SqlRows &rows, QStringView prefix = {})
    {
        std::vector<Record> out;
        out.reserve(rows.size());
        for (const SqlRow &row : rows)
            out.push_back(Ops::map(row, prefix));
        return out;
    }

    void runBatch(const std::vector<SqlStatement> &statements)
    {
        if (statements.empty())
            return;
        // Consecutive statements of the same text share one prepared statement.
        std::vector<BatchStatement> batch;
        for (const SqlStatement &st : statements) {
            if (batch.empty() || batch.back().sql != st.sql)
                batch.push_back({st.sql, {}});
            batch.back().argSets.push_back(st.args);
        }
        _db->batch(batch);
    }

    std::shared_ptr<AppDatabase> _db;

private:
    static void requireUuid(const Companion &row)
    {
        if (!row.uuid.present())
            throw InvalidDataException("Sorry, " + row.toString().toStdString() +
                                       " cannot be used for that because: \n• uuid: This value was required, but isn't present\n");
    }

    Companion stamp(const Companion &row) const
    {
        Companion c = row;
        c.changedAt = std::optional<qint64>(getSystemChangeAt2());
        return c;
    }

    SqlStatement softDeleteStatement(const QString &uuid) const
    {
        return {QStringLiteral("UPDATE %1 SET \"is_deleted\" = ?, \"changed_at\" = ? WHERE \"uuid\" = ?")
                    .arg(quoteIdentifier(tableName())),
                {qint64(1), getSystemChangeAt2(), uuid}};
    }

    qint64 softDelete(const QString &uuid)
    {
        const SqlStatement st = softDeleteStatement(uuid);
        return _db->update(st.sql, st.args);
    }

    std::optional<Record> getLive(const QString &uuid)
    {
        const SqlRows rows = _db->select(
            QStringLiteral("SELECT * FROM %1 WHERE \"uuid\" = ? AND \"is_deleted\" = ?").arg(quoteIdentifier(tableName())),
            {uuid, qint64(0)});
        if (rows.empty())
            return std::nullopt;
        return Ops::map(rows.front());
    }
};

} // namespace korvel
