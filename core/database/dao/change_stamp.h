#pragma once
// The change stamp every write of the data-access objects puts in changed_at, and the per-table
// stamp floor kept in the preference "SyncClientDate" (a JSON array of one-member objects, the
// lower-cased table name mapped to a text of decimal digits).
#include <QString>
#include <functional>

namespace korvel {

class ChangeStamp {
public:
    // Where the "SyncClientDate" text lives: the preference of that name unless another store is
    // set (tests).
    using Reader = std::function<QString()>;
    using Writer = std::function<void(const QString &)>;
    static void setStore(Reader read, Writer write);

    // The stamp floor of a table; appends an entry of "0" for a table that has none. A stored value
    // that is not a decimal integer throws, so the write that asked for it runs no statement.
    static qint64 syncDate(const QString &tableName);

    // max(now in ms, floor of the table) + 1.
    static qint64 next(const QString &tableName);
    // max(now in ms, floor) + 1, for a floor read once with syncDate: a batch stamps every row
    // without reading the preference again for each.
    static qint64 nextAbove(qint64 floor);

    // The clock, replaceable in tests.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);
    static qint64 nowMs();
};

} // namespace korvel
